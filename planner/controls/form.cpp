/*
 * Form (a dialog) and ChildWindow (a pane or free-standing window) share the same setup. Each
 * calls guardValueControls and takes the 8.25-point design font at construction, links captions to
 * entry boxes each time it is shown, and sends Enter to its DefaultButton. Form also takes F1 for
 * help and Escape for its cancel button. The first ChildWindow built installs an accessibility
 * factory, so any ChildWindow that is a top-level window reports itself with the Window role.
 */
#include "planner/controls/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>

#include "planner/controls/captions.h"
#include "planner/controls/help_page.h"
#include "planner/controls/twips.h"
#include "planner/controls/value_guard.h"

namespace torvane::controls {
namespace {

// A child window shown on its own rather than inside the main window is a window to a screen
// reader, not a pane of another.
QAccessibleInterface* ownWindowAccessible(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Returning null for any other object leaves it to Qt's other factories.
  if (className != QLatin1String(ChildWindow::staticMetaObject.className()) || !widget ||
      !widget->isWindow())
    return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

QFont designFont() {
  // The layouts are measured for an 8-point sans serif; larger type would not fit them.
  QFont design(QStringLiteral("Arial"));
  // The hint lets font matching fall back to some sans serif where Arial is absent.
  design.setStyleHint(QFont::SansSerif);
  design.setPointSizeF(8.25);
  return design;
}

void DefaultButton::set(QPushButton* button) {
  // Setting the same button again changes nothing; otherwise the old button gives up the default
  // before the new one takes it.
  if (m_button == button) return;
  if (m_button) m_button->setDefault(false);
  m_button = button;
  if (button) {
    // Without autoDefault off, Qt would make whichever button gains focus act as default.
    button->setAutoDefault(false);
    button->setDefault(true);
  }
}

bool DefaultButton::handleEnter(QKeyEvent* event, QWidget* focused) const {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Keypad Enter carries KeypadModifier and is allowed; Shift, Ctrl or Alt with Enter is left to
  // the widget.
  if (!enter || event->modifiers() & ~Qt::KeypadModifier) return false;
  // Only reached when the focused widget left Enter alone.
  auto* target = qobject_cast<QPushButton*>(focused);
  if (!target) target = m_button;
  // Enter is accepted even when the target is missing or disabled, so it never reaches the parent.
  if (target && target->isEnabled()) target->click();
  event->accept();
  return true;
}

void DefaultButton::keepToChosen(QWidget* window) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) button->setAutoDefault(false);
}

Form::Form(QWidget* parent) : QDialog(parent) {
  guardValueControls();
  // Children inherit this font; EditBox returns to it after shrinking its text.
  setFont(designFont());
}

void Form::setDefaultButton(QPushButton* button) {
  m_defaultButton.set(button);
}

QPushButton* Form::defaultButton() const {
  return m_defaultButton.get();
}

void Form::setCancelButton(QPushButton* button) {
  m_cancelButton = button;
}

void Form::setDesignSize(int widthTwips, int heightTwips) {
  setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void Form::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier &&
      openHelp(focusWidget())) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Escape is always accepted here, so QDialog's own Escape handling never runs, even without a
    // cancel button.
    if (m_cancelButton && m_cancelButton->isEnabled()) m_cancelButton->click();
    event->accept();
    return;
  }
  if (!m_defaultButton.handleEnter(event, focusWidget())) QDialog::keyPressEvent(event);
}

void Form::showEvent(QShowEvent* event) {
  // Before QDialog hands out the first focus, which would make a focused button the default.
  DefaultButton::keepToChosen(this);
  // Linking runs at every show and leaves existing links alone, so later-added boxes get captions
  // too.
  linkCaptions(this);
  QDialog::showEvent(event);
}

ChildWindow::ChildWindow(QWidget* parent) : QWidget(parent) {
  // The static local runs its initialiser once per process, so the factory is installed only once.
  static const bool roleKnown = [] {
    QAccessible::installFactory(ownWindowAccessible);
    return true;
  }();
  (void)roleKnown;
  guardValueControls();
  setFont(designFont());
}

void ChildWindow::setDefaultButton(QPushButton* button) {
  m_defaultButton.set(button);
}

QPushButton* ChildWindow::defaultButton() const {
  return m_defaultButton.get();
}

void ChildWindow::showEvent(QShowEvent* event) {
  linkCaptions(this);
  QWidget::showEvent(event);
}

void ChildWindow::keyPressEvent(QKeyEvent* event) {
  // Enter goes to the default button only when the focused child left it unhandled.
  if (!m_defaultButton.handleEnter(event, focusWidget())) QWidget::keyPressEvent(event);
}

}  // namespace torvane::controls
