// A text laid out as one line, as QPainter::drawText lays it out: no wrapping, left to right.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

class QPaintDevice;

namespace vemo::viewer {

struct TextLine {
  QList<QGlyphRun> runs;  // positions relative to the left end of the baseline
  qreal naturalWidth = 0;  // the ink's extent, without trailing spaces
  qreal advance = 0;       // to where a text after it would start, as QFontMetricsF measures
};

TextLine layOutLine(const QString& text, const QFont& font, const QPaintDevice* device);

}  // namespace vemo::viewer
