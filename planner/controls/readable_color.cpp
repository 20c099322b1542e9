/*
 * Computes WCAG relative luminance and contrast, and searches lightness of the wanted hue until
 * the text reaches 4.5:1 against its background.
 */
#include "planner/controls/readable_color.h"

#include <algorithm>
#include <cmath>

namespace torvane::controls {
namespace {

constexpr double kLeastContrast = 4.5;

double channel(double value) {
  // Turns one sRGB channel in 0 to 1 into linear light before weighting.
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
         0.0722 * channel(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter luminance goes on top, so the ratio is at least 1: white against black gives (1 +
  // 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& background, const QColor& wanted) {
  if (contrastRatio(background, wanted) >= kLeastContrast) return wanted;
  const QColor hsl = wanted.toHsl();
  // Step the lightness away from the wanted colour both ways; the smaller change wins.
  for (int step = 1; step <= 255; ++step) {
    // At each step the lighter candidate is tried before the darker one, so a tie goes lighter;
    // values outside 0 to 255 are skipped.
    for (int lightness : {hsl.lightness() + step, hsl.lightness() - step}) {
      if (lightness < 0 || lightness > 255) continue;
      const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
      if (contrastRatio(background, candidate) >= kLeastContrast) return candidate.toRgb();
    }
  }
  // Reached only when no lightness of that hue reaches 4.5:1.
  return contrastRatio(background, Qt::black) > contrastRatio(background, Qt::white)
             ? QColor(Qt::black)
             : QColor(Qt::white);
}

}  // namespace torvane::controls
