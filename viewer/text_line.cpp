#include "viewer/text_line.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <map>
#include <tuple>

namespace vemo::viewer {
namespace {

// Each glyph's cluster, from the glyphs the layout draws for each grapheme of the text: the
// graphemes that share a glyph (a ligature) form one cluster, and the glyphs drawn for one
// cluster (a conjunct and its vowel sign) stand for it together.
QList<RunText> clustersOf(const QTextLayout& layout, const QString& text,
                          const QList<QGlyphRun>& runs) {
  using Key = std::tuple<qsizetype, quint32, qint64, qint64>;  // run font, glyph, place
  auto place = [](double v) { return static_cast<qint64>(std::llround(v * 64)); };
  auto fontOf = [&](const QRawFont& font) {
    for (qsizetype k = 0; k < runs.size(); ++k)
      if (runs[k].rawFont() == font) return k;
    return qsizetype{-1};
  };
  std::map<Key, std::pair<qsizetype, qsizetype>> ranges;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype from = 0; graphemes.toNextBoundary() > 0;) {
    const qsizetype to = graphemes.position();
    for (const QGlyphRun& piece : layout.glyphRuns(static_cast<int>(from), static_cast<int>(to - from))) {
      const qsizetype font = fontOf(piece.rawFont());
      const QList<quint32> glyphs = piece.glyphIndexes();
      const QList<QPointF> positions = piece.positions();
      for (qsizetype j = 0; j < glyphs.size() && j < positions.size(); ++j) {
        const Key key{font, glyphs[j], place(positions[j].x()), place(positions[j].y())};
        auto [at, added] = ranges.try_emplace(key, from, to);
        at->second = {std::min(at->second.first, from), std::max(at->second.second, to)};
      }
    }
    from = to;
  }
  QList<RunText> texts;
  for (qsizetype k = 0; k < runs.size(); ++k) {
    const QList<quint32> glyphs = runs[k].glyphIndexes();
    const QList<QPointF> positions = runs[k].positions();
    RunText run;
    std::map<std::pair<qsizetype, qsizetype>, bool> seen;
    qsizetype first = text.size(), last = 0;
    bool shared = false;
    for (qsizetype j = 0; j < glyphs.size(); ++j) {
      const auto found =
          ranges.find(Key{k, glyphs[j], place(positions[j].x()), place(positions[j].y())});
      if (found == ranges.end() || !seen.emplace(found->second, true).second) {
        run.clusters.append(QString());
        shared = true;
        continue;
      }
      const auto [from, to] = found->second;
      run.clusters.append(text.mid(from, to - from));
      first = std::min(first, from);
      last = std::max(last, to);
    }
    if (shared && first < last) run.spelledOut = text.mid(first, last - first);
    texts.append(run);
  }
  return texts;
}

}  // namespace

TextLine layOutLine(const QString& text, const QFont& font, const QPaintDevice* device) {
  QTextLayout layout(text, font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  TextLine result;
  result.naturalWidth = line.naturalTextWidth();
  result.advance = line.horizontalAdvance();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // Most texts are drawn a glyph per character, in the font's own mapping of each: then each
  // glyph stands for its character, without asking the layout character by character.
  const QList<quint32> glyphs = runs.size() == 1 ? runs[0].glyphIndexes() : QList<quint32>();
  if (runs.size() == 1 && glyphs.size() == text.size() &&
      runs[0].rawFont().glyphIndexesForString(text) == glyphs) {
    RunText run;
    run.clusters.reserve(text.size());
    for (QChar c : text) run.clusters.append(QString(c));
    result.texts.append(run);
  } else {
    result.texts = clustersOf(layout, text, runs);
  }
  for (QGlyphRun run : runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& position : positions) position.ry() -= line.ascent();
    run.setPositions(positions);
    result.runs.append(run);
  }
  return result;
}

}  // namespace vemo::viewer
