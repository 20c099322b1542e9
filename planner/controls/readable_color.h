#pragma once

#include <QColor>

namespace torvane::controls {

// Text colours the layouts fix (blue captions, white on red rows) stay only where a reader can
// make them out against the colour really behind them, whatever the desktop's theme.

// The contrast ratio of two colours, 1 to 21 (WCAG 2).
double contrastRatio(const QColor& a, const QColor& b);

// `wanted` when it stands out from `background` by the 4.5:1 the WCAG AA level asks of text;
// else the nearest colour of the same hue, lighter or darker, that does; else black or white.
QColor readableOn(const QColor& background, const QColor& wanted);

}  // namespace torvane::controls
