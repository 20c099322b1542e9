#pragma once

#include <QString>
#include <QWidget>

namespace torvane::controls {

// Window layouts are drawn in twips; the screen works in logical pixels.
inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) {
  return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr int pixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// Places a child at (left, top) with the given size, all in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// Moves a child to (left, top) in twips and lets it take its natural size (labels).
void moveTwips(QWidget* widget, int left, int top);

// Names a new child, so that code and tests find it by its name, and places it in twips.
template <class Widget>
Widget* placeNamed(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QLatin1String(name));
  placeTwips(widget, left, top, width, height);
  return widget;
}

}  // namespace torvane::controls
