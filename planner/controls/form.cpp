#include "planner/controls/form.h"

#include <QFont>
#include <QKeyEvent>
#include <QPushButton>

#include "planner/controls/twips.h"

namespace controls {

Form::Form(QWidget* parent) : QDialog(parent) {
  // The layouts are measured for an 8-point sans serif; larger type would not fit them.
  QFont design(QStringLiteral("Arial"));
  design.setStyleHint(QFont::SansSerif);
  design.setPointSizeF(8.25);
  setFont(design);
}

void Form::setDefaultButton(QPushButton* button) {
  if (m_defaultButton == button) return;
  if (m_defaultButton) m_defaultButton->setDefault(false);
  m_defaultButton = button;
  if (button) button->setDefault(true);
}

QPushButton* Form::defaultButton() const {
  return m_defaultButton;
}

void Form::setCancelButton(QPushButton* button) {
  m_cancelButton = button;
}

void Form::setDesignSize(int widthTwips, int heightTwips) {
  setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void Form::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (m_cancelButton && m_cancelButton->isEnabled()) m_cancelButton->click();
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Only reached when the focused widget left Enter alone.
  auto* target = qobject_cast<QPushButton*>(focusWidget());
  if (!target) target = m_defaultButton;
  if (target && target->isEnabled()) target->click();
  event->accept();
}

}  // namespace controls
