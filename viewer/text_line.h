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
  qreal naturalWidth = 0;
};

TextLine layOutLine(const QString& text, const QFont& font, const QPaintDevice* device);

}  // namespace vemo::viewer
