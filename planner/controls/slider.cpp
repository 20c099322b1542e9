/*
 * Turns QSlider's signals into two: scrolled while the thumb is dragged, with the value shown as a
 * tooltip under the handle, and changed once for each settled change.
 */
#include "planner/controls/slider.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "planner/controls/value_guard.h"

namespace torvane::controls {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  guardValueControls();
  setTickPosition(QSlider::TicksBelow);
  setPageStep(1);
  // The value at press time lets the release emit changed only when the drag really moved it.
  connect(this, &QSlider::sliderPressed, this, [this] { m_valueBeforeDrag = value(); });
  connect(this, &QSlider::sliderMoved, this, [this](int v) {
    showDragText(v);
    emit scrolled(v);
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    QToolTip::hideText();
    if (value() != m_valueBeforeDrag) emit changed(value());
  });
  connect(this, &QSlider::valueChanged, this, [this](int v) {
    // Changes during a drag are held back here and reported once on release.
    if (!isSliderDown()) emit changed(v);
  });
}

void Slider::setDragPrefix(const QString& prefix) {
  m_dragPrefix = prefix;
}

void Slider::showDragText(int value) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  QToolTip::showText(mapToGlobal(handle.bottomLeft()), m_dragPrefix + QString::number(value), this);
}

}  // namespace torvane::controls
