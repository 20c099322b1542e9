// Writes pages straight into a PDF file, with the few QPainter calls the page renderer makes:
// texts as real, searchable text in embedded fonts, lines and shapes as vector paths, pictures
// as images. Coordinates are device dots at 1200 per inch from the page's top left corner, as on
// a QPdfWriter, and texts are shaped for a QPdfWriter, so glyphs sit where Qt's writer puts
// them; the file is written far faster and smaller (a text run is one operator, not one per
// glyph).
#pragma once

#include <QBrush>
#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "viewer/pdf_file.h"
#include "viewer/pdf_font.h"
#include "viewer/text_line.h"

namespace vemo::viewer {

class PdfPainter {
 public:
  static constexpr int kResolution = 1200;

  PdfPainter(QIODevice& device, const QString& title);
  ~PdfPainter();

  // Starts a page of this paper and orientation; the first call starts the first page.
  void newPage(const QPageLayout& layout);
  // Ends the last page and completes the file. False when writing failed.
  bool finish();

  // What texts are shaped and measured for.
  QPaintDevice* device() { return &m_measure; }

  void save();
  void restore();
  void translate(double dx, double dy);
  void rotate(double degrees);
  void setRenderHint(QPainter::RenderHint hint, bool on = true);
  void setPen(const QPen& pen) { m_state.pen = pen; }
  void setPen(const QColor& colour) { m_state.pen = QPen(colour); }
  void setBrush(const QBrush& brush) { m_state.brush = brush; }
  void setFont(const QFont& font) { m_state.font = font; }
  void setClipRect(const QRectF& rect, Qt::ClipOperation);

  void drawLine(const QPointF& from, const QPointF& to);
  void drawRect(const QRectF& rect);
  void drawEllipse(const QRectF& rect);
  void drawPie(const QRectF& rect, int startSixteenths, int spanSixteenths);
  void drawArc(const QRectF& rect, int startSixteenths, int spanSixteenths);
  void drawImage(const QRectF& target, const QImage& image);
  // text: the characters the run was shaped from, for search and copy.
  void drawGlyphRun(const QPointF& origin, const QGlyphRun& run, const RunText* text = nullptr);
  // The current font's text with its left end at the baseline point, as QPainter::drawText.
  void drawText(const QPointF& baseline, const QString& text);

 private:
  struct State {
    QPen pen;
    QBrush brush;
    QFont font;
    bool smooth = false;
  };
  // What the PDF graphics state holds now, so unchanged settings are not written again.
  struct Written {
    QColor fill, stroke;
    double width = -1;
    int cap = -1, join = -1;
    std::string font;  // the text font and size, which BT ... ET keeps
    double fontSize = -1;
    // A text object (BT) stays open from text to text until something else is drawn.
    bool inText = false;
    bool lineSet = false;  // its line start, in hundredths of a dot
    std::int64_t lineX = 0, lineY = 0;
  };
  struct WrittenRun {
    QGlyphRun run;
    const PdfFont* font = nullptr;
    double size = 0;
    std::string operators;
  };
  // Runs written so far, by their glyph list; emptied past this many.
  static constexpr std::size_t kMaxWrittenRuns = 20000;
  struct FontEntry {
    std::optional<PdfFont> font;  // nothing: drawn as outlines, or as pictures
    int id = 0;
    std::string name;
  };
  // Glyphs without outlines (bitmap faces, colour emoji, the boxes drawn where no font has the
  // character) drawn as a picture, by the run's glyph list and colour. The entry keeps its run,
  // so the list's address cannot come back for another run.
  struct GlyphPicture {
    QGlyphRun run;
    QImage image;
    QRectF box;  // relative to the run's origin
  };
  static constexpr std::size_t kMaxGlyphPictures = 256;

  void endPage();
  void beginText();
  void endText();
  void moveText(const QPointF& p);
  void point(const QPointF& p);
  void path(const QPainterPath& path, bool fill, bool stroke);
  void useFill(const QColor& colour);
  void useStroke(const QPen& pen);
  const std::string& writtenRun(const QGlyphRun& run, const QList<quint32>& glyphs,
                                const QList<QPointF>& positions, PdfFont& font, double size,
                                const RunText* text);
  static QString mapRun(PdfFont& font, const QList<quint32>& glyphs, const RunText* text);
  void drawWithoutProgram(const QPointF& origin, const QGlyphRun& run);
  static void appendTextArray(std::string& out, const QList<quint32>& glyphs,
                              const QList<QPointF>& positions, qsizetype first, qsizetype end,
                              PdfFont& font, double size);
  FontEntry& fontFor(const QRawFont& font);
  FontEntry& fontEntry(const QRawFont& font);

  PdfFile m_file;
  QString m_title;
  QBuffer m_discard;
  QPdfWriter m_measure;
  int m_catalog, m_pages, m_resources, m_info;
  std::vector<int> m_pageIds;
  QPageLayout m_layout;
  bool m_open = false;
  std::string m_content;
  State m_state;
  Written m_written;
  std::vector<std::pair<State, Written>> m_saved;
  std::map<QByteArray, FontEntry> m_fonts;  // map nodes stay put: m_lastEntry stays valid
  std::vector<std::pair<QRawFont, FontEntry*>> m_fontsByEngine;
  QRawFont m_lastFont;
  FontEntry* m_lastEntry = nullptr;
  std::unordered_map<const quint32*, WrittenRun> m_writtenRuns;
  std::map<qint64, std::pair<int, std::string>> m_images;  // by QImage::cacheKey
  std::map<std::pair<const quint32*, QRgb>, GlyphPicture> m_glyphPictures;
  bool m_cff = false;
};

}  // namespace vemo::viewer
