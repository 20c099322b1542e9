/*
 * A two-arrow stepper whose value stays within 0 to maximum. The left arrow steps down and the
 * right steps up; both auto-repeat and never take focus. Only a step that changes the value emits
 * changed, and setValue and setMaximum clamp without emitting.
 */
#include "planner/controls/up_down.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace torvane::controls {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), m_down(new QToolButton(this)), m_up(new QToolButton(this)) {
  m_down->setArrowType(Qt::LeftArrow);
  m_up->setArrowType(Qt::RightArrow);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* arrow : {m_down, m_up}) {
    arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    // Keeping the size of a hidden arrow holds the other arrow in place after hideCoveredArrow.
    QSizePolicy keepsRoom = arrow->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    arrow->setSizePolicy(keepsRoom);
    layout->addWidget(arrow);
  }
  connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
  connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
}

int UpDown::value() const {
  return m_value;
}

void UpDown::setValue(int value) {
  m_value = qBound(0, value, m_maximum);
}

int UpDown::maximum() const {
  return m_maximum;
}

void UpDown::setMaximum(int maximum) {
  m_maximum = qMax(0, maximum);
  // Lowering the maximum pulls the value down with it, e.g. value 8 with maximum 5 becomes 5.
  m_value = qMin(m_value, m_maximum);
}

void UpDown::setArrowNames(const QString& left, const QString& right) {
  m_down->setAccessibleName(left);
  m_up->setAccessibleName(right);
}

void UpDown::hideCoveredArrow(Qt::ArrowType covered) {
  (covered == Qt::LeftArrow ? m_down : m_up)->hide();
}

void UpDown::step(int by) {
  const int next = qBound(0, m_value + by, m_maximum);
  // At a bound the step changes nothing, so no signal fires.
  if (next == m_value) return;
  m_value = next;
  emit changed(m_value);
}

}  // namespace torvane::controls
