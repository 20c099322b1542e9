#include "planner/controls/fit_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace torvane::controls {

qreal fittingPointSize(const QFont& type, const QString& text, qreal room) {
  const qreal design = type.pointSizeF();
  const qreal width = QFontMetricsF(type).horizontalAdvance(text);
  if (width <= room || room <= 0) return design;
  // Start from the proportional size, then step down: hinting makes widths not quite linear.
  QFont smaller = type;
  qreal size = std::max(kSmallestPointSize, std::floor(design * room / width * 4) / 4);
  smaller.setPointSizeF(size);
  while (size > kSmallestPointSize && QFontMetricsF(smaller).horizontalAdvance(text) > room) {
    size -= 0.25;
    smaller.setPointSizeF(size);
  }
  return size;
}

}  // namespace torvane::controls
