#include "planner/controls/edit_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace controls {

namespace {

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
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Another window in front (a message box, a menu) does not take the focus from the box.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  m_hasFocus = false;
  emit focusLost();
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
  QLineEdit::keyPressEvent(event);
}

}  // namespace controls
