#include "planner/controls/value_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace torvane::controls {
namespace {

constexpr const char* kUserFocus = "torvaneUserFocus";

bool isValueControl(const QWidget* widget) {
  // A scroll bar moves the view, not a value: the wheel keeps scrolling it.
  return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

// The value control an event for `receiver` belongs to: the control itself or its text box.
QWidget* valueControlOf(QObject* receiver) {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) return nullptr;
  if (isValueControl(widget)) return widget;
  QWidget* parent = widget->parentWidget();
  return !widget->isWindow() && parent && isValueControl(parent) ? parent : nullptr;
}

bool isSteppingKey(const QWidget* control, int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      // In a spin or date box these move the text cursor.
      return !qobject_cast<const QAbstractSpinBox*>(control);
    case Qt::Key_Left:
    case Qt::Key_Right:
      return qobject_cast<const QAbstractSlider*>(control) != nullptr;
    default:
      return false;
  }
}

class ValueGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Polish:
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && isValueControl(widget) &&
            (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
          widget->setFocusPolicy(Qt::StrongFocus);
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        if (QWidget* control = valueControlOf(watched)) noteFocus(control, event);
        break;
      case QEvent::MouseButtonPress:
        // A click into a control the program had focused makes it the user's too.
        if (QWidget* control = valueControlOf(watched)) control->setProperty(kUserFocus, true);
        break;
      case QEvent::Wheel:
        if (QWidget* control = valueControlOf(watched); control && !hasUserFocus(control))
          return true;
        break;
      case QEvent::KeyPress:
        if (QWidget* control = valueControlOf(watched);
            control && !hasUserFocus(control) &&
            isSteppingKey(control, static_cast<QKeyEvent*>(event)->key()))
          return true;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void noteFocus(QWidget* control, QEvent* event) {
    switch (static_cast<QFocusEvent*>(event)->reason()) {
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason:
      case Qt::MenuBarFocusReason:
        // Back from another window, a popup or the menus: the focus is what it was.
        return;
      case Qt::MouseFocusReason:
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        control->setProperty(kUserFocus, event->type() == QEvent::FocusIn);
        return;
      default:
        // Put there by the program.
        control->setProperty(kUserFocus, false);
        return;
    }
  }
};

}  // namespace

void guardValueControls() {
  static QPointer<ValueGuard> guard;
  if (guard || !qApp) return;
  guard = new ValueGuard(qApp);
  qApp->installEventFilter(guard);
}

bool hasUserFocus(const QWidget* control) {
  return control->hasFocus() && control->property(kUserFocus).toBool();
}

}  // namespace torvane::controls
