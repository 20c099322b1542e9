/*
 * Wraps a non-movable toolbar in a margin-free widget and keeps each button's QAction in a hash
 * under a caller-chosen key. Clicks come back as buttonClicked(key). Enabling or querying a button
 * goes through the same key lookup in action(), which refuses unknown keys.
 */
#include "planner/controls/toolbar_band.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QVBoxLayout>
#include <cassert>
#include <stdexcept>

namespace torvane::controls {

ToolbarBand::ToolbarBand(QWidget* parent) : QWidget(parent), m_toolbar(new QToolBar(this)) {
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_toolbar->setMovable(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_toolbar);
}

void ToolbarBand::addButton(const QString& key, const QString& caption, const QString& tooltip,
                            const QIcon& picture) {
  QAction* button = m_toolbar->addAction(picture, caption);
  button->setToolTip(tooltip);
  button->setObjectName(key);
  // The key is captured by value, so each button reports its own key.
  connect(button, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
  // A repeated key replaces the hash entry, so later lookups find the newest button.
  m_buttons.insert(key, button);
}

QAction* ToolbarBand::action(const QString& key) const {
  QAction* button = m_buttons.value(key);
  assert(button);
  // In debug builds the assert stops first; otherwise an unknown key throws instead of returning
  // null.
  if (!button) throw std::out_of_range("no toolbar button " + key.toStdString());
  return button;
}

void ToolbarBand::setButtonEnabled(const QString& key, bool enabled) {
  action(key)->setEnabled(enabled);
}

bool ToolbarBand::isButtonEnabled(const QString& key) const {
  return action(key)->isEnabled();
}

int ToolbarBand::bandHeight() const {
  return sizeHint().height();
}

}  // namespace torvane::controls
