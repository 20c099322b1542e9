#include "viewer/text_line.h"

#include <QTextLayout>
#include <QTextOption>

namespace vemo::viewer {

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
  for (QGlyphRun run : layout.glyphRuns()) {
    QList<QPointF> positions = run.positions();
    for (QPointF& position : positions) position.ry() -= line.ascent();
    run.setPositions(positions);
    result.runs.append(run);
  }
  return result;
}

}  // namespace vemo::viewer
