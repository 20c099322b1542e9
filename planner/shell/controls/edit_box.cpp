#include "planner/shell/controls/edit_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>

namespace controls {

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {}

void EditBox::setMaxLength(int characters)
{
    m_maxLength = characters;
    // Dropped text would bypass the limit.
    setAcceptDrops(characters == 0);
}

int EditBox::maxLength() const
{
    return m_maxLength;
}

void EditBox::setPasswordChar(QChar character)
{
    if (character.isNull()) {
        setEchoMode(QLineEdit::Normal);
        return;
    }
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(character.unicode()));
}

void EditBox::setHandlesEnter(bool handles)
{
    m_handlesEnter = handles;
}

void EditBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The window came back to the front: the focus never left this box.
    const bool returning =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (m_hasFocus && returning)
        return;
    m_hasFocus = true;
    emit focusGained();
}

void EditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window in front (a message box, a menu) does not take the focus from the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_hasFocus = false;
    emit focusLost();
}

bool EditBox::fits(const QString& inserted) const
{
    if (m_maxLength == 0)
        return true;
    const qsizetype after = text().size() - selectedText().size() + inserted.size();
    return after <= m_maxLength;
}

void EditBox::keyPressEvent(QKeyEvent* event)
{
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
    if (event->matches(QKeySequence::Paste) && m_maxLength > 0) {
        QString pasted = QApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
        const qsizetype room = m_maxLength - (text().size() - selectedText().size());
        insert(pasted.left(qMax<qsizetype>(room, 0)));
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !fits(typed)) {
        event->accept();  // typing beyond the limit does nothing
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace controls
