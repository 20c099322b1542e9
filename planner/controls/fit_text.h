#pragma once

#include <QFont>
#include <QString>

namespace torvane::controls {

// Boxes and grid cells draw a text wider than themselves in a smaller type rather than cut it,
// so a long amount keeps its sign and leading digits in view.

// Below this the text is no longer readable; a wider text is then cut after all (a box then
// shows the text's start and the whole text in its tooltip).
inline constexpr qreal kSmallestPointSize = 7;

// The size, in quarter points, at which `text` set in `type` fits `room` pixels; the type's own
// size when it fits already, and never less than kSmallestPointSize.
qreal fittingPointSize(const QFont& type, const QString& text, qreal room);

}  // namespace torvane::controls
