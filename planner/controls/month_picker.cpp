#include "planner/controls/month_picker.h"

#include <QLineEdit>
#include <QMouseEvent>

#include "planner/controls/value_guard.h"

namespace torvane::controls {

MonthPicker::MonthPicker(const QString& customFormat, QWidget* parent) : QDateEdit(parent) {
  guardValueControls();
  // The wheel passing over it never takes the focus (nor the date) from where the user works.
  setFocusPolicy(Qt::StrongFocus);
  setDisplayFormat(customFormat);
  setCalendarPopup(true);
  lineEdit()->installEventFilter(this);
}

bool MonthPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lineEdit() || event->type() != QEvent::MouseButtonRelease ||
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
    return QDateEdit::eventFilter(watched, event);
  // The click places a cursor in the text, where typed digits are refused; a click (not a drag
  // that selected something) selects the month instead.
  static_cast<QObject*>(lineEdit())->event(event);
  if (!lineEdit()->hasSelectedText()) setSelectedSection(sectionAt(0));
  return true;
}

}  // namespace torvane::controls
