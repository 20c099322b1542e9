/*
 * Filters one window's events to give Enter and Escape fixed meanings: Escape clicks the cancel
 * button, and Enter clicks the focused push button or else the stored default. On show it strips
 * autoDefault from every push button. setDefaultButton unmarks the previous default before marking
 * the new one. designFont supplies the type the layouts expect.
 */
#include "planner/controls/window_keys.h"

#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace controls {

WindowKeys::WindowKeys(QWidget* window) : QObject(window), m_window(window) {
  window->installEventFilter(this);
}

void WindowKeys::setDefaultButton(QPushButton* button) {
  if (m_defaultButton == button) return;
  if (m_defaultButton) m_defaultButton->setDefault(false);
  m_defaultButton = button;
  if (button) {
    button->setAutoDefault(false);
    button->setDefault(true);
  }
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window) return false;
  if (event->type() == QEvent::Show) {
    // Before a dialog hands out its first focus, which would make a focused button the default.
    for (QPushButton* button : m_window->findChildren<QPushButton*>()) button->setAutoDefault(false);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  // Only reached when the focused widget left the key alone.
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
    if (m_cancelButton && m_cancelButton->isEnabled()) m_cancelButton->click();
    // Escape is consumed even with no usable cancel button, so it goes no further.
    return true;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Only the keypad modifier is tolerated; Shift+Enter or Ctrl+Enter pass through.
  if (!enter || key->modifiers() & ~Qt::KeypadModifier) return false;
  auto* target = qobject_cast<QPushButton*>(m_window->focusWidget());
  if (!target) target = m_defaultButton;
  if (target && target->isEnabled()) target->click();
  // Enter is consumed even when no enabled button is found.
  return true;
}

QFont designFont() {
  QFont design(QStringLiteral("Arial"));
  design.setStyleHint(QFont::SansSerif);
  design.setPointSizeF(8.25);
  return design;
}

void useHouseFont(QWidget* window) {
  window->setFont(designFont());
}

}  // namespace controls
