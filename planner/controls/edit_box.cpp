#include "planner/controls/edit_box.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QValidator>

#include "planner/controls/fit_text.h"

namespace torvane::controls {

namespace {

// QLineEdit keeps this many pixels free on each side of its text, and one more for the cursor.
constexpr int kTextMargin = 2;

// Refuses a user edit that makes the text longer than the box's limit. Text the program sets is
// never validated, and an edit that shortens a text already too long is let through.
class LengthLimit : public QValidator {
 public:
  explicit LengthLimit(EditBox* box) : QValidator(box), m_box(box) {
    // Validation runs before textChanged, so this holds the length before each edit.
    connect(box, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_lengthBefore = text.size(); });
  }

  State validate(QString& input, int&) const override {
    const int limit = m_box->maxLength();
    const bool grows = input.size() > m_lengthBefore;
    return limit > 0 && grows && input.size() > limit ? Invalid : Acceptable;
  }

 private:
  const EditBox* m_box;
  qsizetype m_lengthBefore = 0;
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setValidator(new LengthLimit(this));
  connect(this, &QLineEdit::textChanged, this, &EditBox::fitText);
}

void EditBox::setMaxLength(int characters) {
  m_maxLength = characters;
}

int EditBox::maxLength() const {
  return m_maxLength;
}

void EditBox::setPasswordChar(QChar character) {
  if (character.isNull()) {
    setEchoMode(QLineEdit::Normal);
    return;
  }
  setEchoMode(QLineEdit::Password);
  setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(character.unicode()));
}

void EditBox::setHandlesEnter(bool handles) {
  m_handlesEnter = handles;
}

void EditBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The window came back to the front: the focus never left this box.
  const bool returning =
      event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
  if (m_hasFocus && returning) return;
  m_hasFocus = true;
  emit focusGained();
  selectAll();
  // The click that brought the focus places the cursor after this; select again once it is done.
  m_selectAfterClick = event->reason() == Qt::MouseFocusReason;
  m_clicksKeepingSelection = m_selectAfterClick ? 2 : 1;
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Another window in front (a message box, a menu) does not take the focus from the box.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  m_hasFocus = false;
  m_selectAfterClick = false;
  emit focusLost();
}

void EditBox::mousePressEvent(QMouseEvent* event) {
  // A click into the box while it holds its whole text as the focus selected it keeps the
  // selection for overtyping, rather than dropping it so that typing appends.
  const bool whole = !text().isEmpty() && selectedText() == text();
  if (m_clicksKeepingSelection > 0 && event->button() == Qt::LeftButton && whole) {
    --m_clicksKeepingSelection;
    m_selectAfterClick = true;
  } else {
    m_clicksKeepingSelection = 0;
  }
  QLineEdit::mousePressEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (!m_selectAfterClick) return;
  m_selectAfterClick = false;
  selectAll();
}

void EditBox::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  fitText();
}

void EditBox::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() != QEvent::FontChange || m_fitting) return;
  // The window changed the type: measure again from its new size.
  if (m_designPointSize > 0) {
    m_fitting = true;
    setFont(QFont());
    m_fitting = false;
    m_designPointSize = 0;
  }
  fitText();
}

void EditBox::fitText() {
  if (m_fitting) return;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect inside = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins());
  const qreal room = inside.width() - 2 * kTextMargin - 1;
  if (room <= 0) return;

  const qreal design = m_designPointSize > 0 ? m_designPointSize : font().pointSizeF();
  QFont type = font();
  type.setPointSizeF(design);
  const qreal size = fittingPointSize(type, displayText(), room);
  type.setPointSizeF(size);
  m_cut = QFontMetricsF(type).horizontalAdvance(displayText()) > room;
  if (m_cut && !hasFocus()) setCursorPosition(0);  // its start, sign and leading digits
  if (size == design && m_designPointSize == 0) return;

  m_fitting = true;
  if (size == design) {
    setFont(QFont());  // back to the window's type
    m_designPointSize = 0;
  } else {
    // Only the size is set, so family and weight still come from the window.
    QFont smaller;
    smaller.setPointSizeF(size);
    setFont(smaller);
    m_designPointSize = design;
  }
  m_fitting = false;
}

bool EditBox::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !m_cut) return QLineEdit::event(event);
  const QString own = toolTip();
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                     own.isEmpty() ? text() : text() + QStringLiteral("\n\n") + own, this);
  return true;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter) {
    if (m_handlesEnter) {
      emit enterPressed();
      event->accept();
    } else {
      event->ignore();  // on to the window, which presses its default button
    }
    return;
  }
  m_clicksKeepingSelection = 0;
  QLineEdit::keyPressEvent(event);
}

}  // namespace torvane::controls
