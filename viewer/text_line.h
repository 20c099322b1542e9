// A text laid out as one line, as QPainter::drawText lays it out: no wrapping, left to right.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

class QPaintDevice;

namespace vemo::viewer {

// The characters a glyph run was shaped from, for those who search or copy the text.
struct RunText {
  // By glyph: the characters of the cluster the glyph begins; empty for the further glyphs of
  // a cluster.
  QList<QString> clusters;
  // The run's characters when a cluster has several glyphs (a vowel sign drawn before its
  // consonant): no single glyph stands for them, so the text is stated with the run.
  QString spelledOut;
};

struct TextLine {
  QList<QGlyphRun> runs;  // positions relative to the left end of the baseline
  QList<RunText> texts;   // by run
  qreal naturalWidth = 0;  // the ink's extent, without trailing spaces
  qreal advance = 0;       // to where a text after it would start, as QFontMetricsF measures
};

TextLine layOutLine(const QString& text, const QFont& font, const QPaintDevice* device);

}  // namespace vemo::viewer
