/*
 * Converts twip coordinates to pixels, rounding to the nearest pixel (22 twips gives 1). moveTwips
 * sizes the widget to its content before moving it.
 */
#include "planner/controls/twips.h"

#include <QWidget>

namespace torvane::controls {

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                      twipsToPixels(height));
}

void moveTwips(QWidget* widget, int left, int top) {
  widget->adjustSize();
  widget->move(twipsToPixels(left), twipsToPixels(top));
}

}  // namespace torvane::controls
