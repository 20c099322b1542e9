#include "viewer/pdf_painter.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <numbers>
#include <tuple>

#include "viewer/text_line.h"

namespace vemo::viewer {
namespace {

// Glyph positions closer than this (in device dots, a 12,000th of an inch) to where the font's
// widths put them are left to the widths.
constexpr double kSlack = 0.1;

void appendColour(std::string& out, const QColor& c) {
  for (double v : {c.redF(), c.greenF(), c.blueF()}) {
    // Most components of a report's colours are none or full.
    if (v == 0 || v == 1)
      out += v == 0 ? "0 " : "1 ";
    else {
      appendNumber(out, v, 3);
      out += ' ';
    }
  }
}

// A glyph number as the two bytes of a literal string, escaped where the string's syntax needs.
void appendGlyph(std::string& out, quint32 glyph) {
  for (const char byte : {static_cast<char>(glyph >> 8 & 0xFF), static_cast<char>(glyph & 0xFF)}) {
    if (byte == '(' || byte == ')' || byte == '\\') {
      out += '\\';
      out += byte;
    } else if (byte == '\r') {
      out += "\\r";  // a reader would take a bare carriage return for a line end
    } else {
      out += byte;
    }
  }
}

// A text position in hundredths of a dot, the precision positions are written with, so that
// moves from one text to the next add up exactly.
std::int64_t hundredths(double v) { return std::isfinite(v) ? std::llround(v * 100) : 0; }

}  // namespace

PdfPainter::PdfPainter(QIODevice& device, const QString& title)
    : m_file(device), m_title(title), m_measure(&m_discard) {
  m_measure.setResolution(kResolution);
  m_catalog = m_file.reserve();
  m_pages = m_file.reserve();
  m_resources = m_file.reserve();
  m_info = m_file.reserve();
}

PdfPainter::~PdfPainter() = default;

void PdfPainter::newPage(const QPageLayout& layout) {
  endPage();
  m_layout = layout;
  m_open = true;
  m_state = State();
  m_written = Written();
  m_saved.clear();
  // Device dots, y downwards, as the renderer draws; every pen in a report is mitred.
  const double height = layout.fullRectPoints().height();
  m_content = "0.06 0 0 -0.06 0 ";
  appendNumber(m_content, height);
  m_content += " cm\n";
}

void PdfPainter::endPage() {
  if (!m_open) return;
  m_open = false;
  endText();
  const int contents = m_file.reserve(), page = m_file.reserve();
  m_file.writeStream(contents, "", m_content);
  const QRect box = m_layout.fullRectPoints();
  m_file.writeObject(page, "<</Type /Page /Parent " + std::to_string(m_pages) +
                               " 0 R /MediaBox [0 0 " + std::to_string(box.width()) + ' ' +
                               std::to_string(box.height()) + "] /Resources " +
                               std::to_string(m_resources) + " 0 R /Contents " +
                               std::to_string(contents) + " 0 R>>");
  m_pageIds.push_back(page);
  m_content.clear();
}

bool PdfPainter::finish() {
  endPage();
  std::string fonts, images;
  for (auto& [key, entry] : m_fonts) {
    if (!entry.font) continue;
    entry.font->write(m_file, entry.id);
    fonts += '/' + entry.name + ' ' + std::to_string(entry.id) + " 0 R ";
  }
  for (const auto& [key, image] : m_images)
    images += '/' + image.second + ' ' + std::to_string(image.first) + " 0 R ";
  m_file.writeObject(m_resources, "<</ProcSet [/PDF /Text /ImageB /ImageC] /Font <<" + fonts +
                                      ">> /XObject <<" + images + ">>>>");
  std::string kids;
  for (int id : m_pageIds) kids += std::to_string(id) + " 0 R ";
  m_file.writeObject(m_pages, "<</Type /Pages /Kids [" + kids + "] /Count " +
                                  std::to_string(m_pageIds.size()) + ">>");
  // OpenType fonts with CFF outlines came with PDF 1.6.
  m_file.writeObject(m_catalog, "<</Type /Catalog /Pages " + std::to_string(m_pages) + " 0 R" +
                                    (m_cff ? " /Version /1.6" : "") + ">>");
  const QString now = QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss");
  m_file.writeObject(m_info, "<</Title " + pdfTextString(m_title) + " /Creator (vemo) " +
                                 "/Producer (vemo) /CreationDate (D:" + now.toStdString() +
                                 "Z)>>");
  return m_file.finish(m_catalog, m_info);
}

void PdfPainter::save() {
  endText();
  m_saved.emplace_back(m_state, m_written);
  m_content += "q\n";
}

void PdfPainter::restore() {
  if (m_saved.empty()) return;
  endText();
  std::tie(m_state, m_written) = m_saved.back();
  m_saved.pop_back();
  m_content += "Q\n";
}

void PdfPainter::translate(double dx, double dy) {
  endText();
  m_content += "1 0 0 1 ";
  point(QPointF(dx, dy));
  m_content += "cm\n";
}

void PdfPainter::rotate(double degrees) {
  endText();
  const double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
  for (double v : {c, s, -s, c}) {
    appendNumber(m_content, v, 6);
    m_content += ' ';
  }
  m_content += "0 0 cm\n";
}

void PdfPainter::setRenderHint(QPainter::RenderHint hint, bool on) {
  if (hint == QPainter::SmoothPixmapTransform) m_state.smooth = on;
}

void PdfPainter::setClipRect(const QRectF& rect, Qt::ClipOperation) {
  // Clipping in PDF always intersects with the clip already set.
  endText();
  point(rect.topLeft());
  point(QPointF(rect.width(), rect.height()));
  m_content += "re W n\n";
}

void PdfPainter::point(const QPointF& p) {
  appendNumber(m_content, p.x());
  m_content += ' ';
  appendNumber(m_content, p.y());
  m_content += ' ';
}

void PdfPainter::useFill(const QColor& colour) {
  if (m_written.fill == colour) return;
  m_written.fill = colour;
  appendColour(m_content, colour);
  m_content += "rg\n";
}

void PdfPainter::useStroke(const QPen& pen) {
  if (m_written.stroke != pen.color()) {
    m_written.stroke = pen.color();
    appendColour(m_content, pen.color());
    m_content += "RG\n";
  }
  // A width of 0 is the thinnest line the output has, in Qt and in PDF alike.
  const double width = pen.widthF();
  if (m_written.width != width) {
    m_written.width = width;
    appendNumber(m_content, width, 3);
    m_content += " w\n";
  }
  const int cap = pen.capStyle() == Qt::FlatCap ? 0 : pen.capStyle() == Qt::RoundCap ? 1 : 2;
  const int join = pen.joinStyle() == Qt::RoundJoin   ? 1
                   : pen.joinStyle() == Qt::BevelJoin ? 2
                                                      : 0;
  if (m_written.cap != cap || m_written.join != join) {
    m_written.cap = cap;
    m_written.join = join;
    m_content += std::to_string(cap) + " J " + std::to_string(join) + " j 2 M\n";
  }
}

void PdfPainter::path(const QPainterPath& shape, bool fill, bool stroke) {
  if (!fill && !stroke) return;
  endText();
  if (fill) useFill(m_state.brush.color());
  if (stroke) useStroke(m_state.pen);
  for (int i = 0; i < shape.elementCount(); ++i) {
    const QPainterPath::Element e = shape.elementAt(i);
    point(e);
    if (e.isMoveTo()) {
      m_content += "m\n";
    } else if (e.isLineTo()) {
      m_content += "l\n";
    } else {
      point(shape.elementAt(i + 1));
      point(shape.elementAt(i + 2));
      m_content += "c\n";
      i += 2;
    }
  }
  m_content += fill && stroke ? "b\n" : fill ? "f\n" : "S\n";
}

void PdfPainter::drawLine(const QPointF& from, const QPointF& to) {
  if (m_state.pen.style() == Qt::NoPen) return;
  endText();
  useStroke(m_state.pen);
  point(from);
  m_content += "m ";
  point(to);
  m_content += "l S\n";
}

void PdfPainter::drawRect(const QRectF& rect) {
  const bool fill = m_state.brush.style() != Qt::NoBrush,
             stroke = m_state.pen.style() != Qt::NoPen;
  if (!fill && !stroke) return;
  endText();
  if (fill) useFill(m_state.brush.color());
  if (stroke) useStroke(m_state.pen);
  point(rect.topLeft());
  point(QPointF(rect.width(), rect.height()));
  m_content += fill && stroke ? "re B\n" : fill ? "re f\n" : "re S\n";
}

void PdfPainter::drawEllipse(const QRectF& rect) {
  QPainterPath shape;
  shape.addEllipse(rect);
  path(shape, m_state.brush.style() != Qt::NoBrush, m_state.pen.style() != Qt::NoPen);
}

void PdfPainter::drawPie(const QRectF& rect, int startSixteenths, int spanSixteenths) {
  QPainterPath shape;
  shape.moveTo(rect.center());
  shape.arcTo(rect, startSixteenths / 16.0, spanSixteenths / 16.0);
  shape.closeSubpath();
  path(shape, m_state.brush.style() != Qt::NoBrush, m_state.pen.style() != Qt::NoPen);
}

void PdfPainter::drawArc(const QRectF& rect, int startSixteenths, int spanSixteenths) {
  QPainterPath shape;
  shape.arcMoveTo(rect, startSixteenths / 16.0);
  shape.arcTo(rect, startSixteenths / 16.0, spanSixteenths / 16.0);
  path(shape, false, m_state.pen.style() != Qt::NoPen);
}

void PdfPainter::drawImage(const QRectF& target, const QImage& image) {
  if (image.isNull() || target.isEmpty()) return;
  const qint64 key = image.cacheKey() * 2 + (m_state.smooth ? 1 : 0);
  auto found = m_images.find(key);
  if (found == m_images.end()) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const bool alpha = image.hasAlphaChannel();
    std::string colours, coverage;
    colours.reserve(static_cast<std::size_t>(rgba.width()) *
                    static_cast<std::size_t>(rgba.height()) * 3);
    for (int y = 0; y < rgba.height(); ++y) {
      const uchar* line = rgba.constScanLine(y);
      for (int x = 0; x < rgba.width(); ++x) {
        colours.append(reinterpret_cast<const char*>(line + 4 * qsizetype(x)), 3);
        if (alpha) coverage += static_cast<char>(line[4 * qsizetype(x) + 3]);
      }
    }
    const std::string size = " /Width " + std::to_string(rgba.width()) + " /Height " +
                             std::to_string(rgba.height()) + " /BitsPerComponent 8" +
                             (m_state.smooth ? " /Interpolate true" : "");
    const int id = m_file.reserve();
    std::string mask;
    if (alpha) {
      const int maskId = m_file.reserve();
      m_file.writeStream(maskId, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size,
                         coverage);
      mask = " /SMask " + std::to_string(maskId) + " 0 R";
    }
    m_file.writeStream(id, "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask,
                       colours);
    found = m_images.emplace(key, std::pair(id, "Im" + std::to_string(m_images.size()))).first;
  }
  // The picture's unit square, upright on a page whose y runs downwards.
  endText();
  m_content += "q ";
  appendNumber(m_content, target.width());
  m_content += " 0 0 ";
  appendNumber(m_content, -target.height());
  m_content += ' ';
  point(target.bottomLeft());
  m_content += "cm /" + found->second.second + " Do Q\n";
}

PdfPainter::FontEntry& PdfPainter::fontFor(const QRawFont& font) {
  // A page sets its texts in one or two fonts, run after run.
  if (m_lastEntry && font == m_lastFont) return *m_lastEntry;
  m_lastFont = font;
  for (const auto& [engine, entry] : m_fontsByEngine)
    if (engine == font) return *(m_lastEntry = entry);
  m_lastEntry = &fontEntry(font);
  m_fontsByEngine.emplace_back(font, m_lastEntry);
  return *m_lastEntry;
}

// One entry per font file, whatever the sizes it is drawn at: the font is known by its own
// header and names. A font without tables (the boxes Qt draws where no font has the
// character, a Type 1 or bitmap face) carries no program and is known by its engine alone.
PdfPainter::FontEntry& PdfPainter::fontEntry(const QRawFont& font) {
  const QByteArray head = font.fontTable("head");
  const QByteArray key = head.isEmpty() ? "engine " + QByteArray::number(m_fontsByEngine.size())
                                        : head + font.fontTable("name");
  auto found = m_fonts.find(key);
  if (found != m_fonts.end()) return found->second;
  FontEntry entry;
  if (!head.isEmpty()) entry.font = PdfFont::load(font);
  if (entry.font) {
    entry.id = m_file.reserve();
    entry.name = "F" + std::to_string(m_fonts.size());
    m_cff = m_cff || entry.font->cff();
  }
  return m_fonts.emplace(key, std::move(entry)).first->second;
}

// Glyphs of a font the file cannot carry: their outlines, filled in the text's colour ('f'
// fills nonzero, as Qt fills glyphs); glyphs without outlines as a picture drawn by Qt, as the
// preview draws them.
void PdfPainter::drawWithoutProgram(const QPointF& origin, const QGlyphRun& run) {
  const QRawFont font = run.rawFont();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  if (font.pixelSize() <= 0) {
    // Qt's boxes for characters no font has: its outlines are frames a device pixel wide,
    // too thin to see at the PDF's resolution, so each is drawn with a pen of a point or so.
    const QPen keptPen = m_state.pen;
    const QBrush keptBrush = m_state.brush;
    m_state.brush = Qt::NoBrush;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const QRectF frame = font.pathForGlyph(glyphs[i]).boundingRect();
      if (frame.isEmpty()) continue;
      const double width = frame.height() / 16;
      m_state.pen = QPen(keptPen.color(), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
      drawRect(frame.adjusted(width, width, -width, -width).translated(origin + positions[i]));
    }
    m_state.pen = keptPen;
    m_state.brush = keptBrush;
    return;
  }
  const QBrush kept = m_state.brush;
  m_state.brush = m_state.pen.color();
  // A glyph without an outline that Qt draws ink for; its place spans the line's height.
  QRectF box;
  QList<quint32> pictured;
  QList<QPointF> places;
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPainterPath outline = font.pathForGlyph(glyphs[i]);
    if (!outline.isEmpty()) {
      path(outline.translated(origin + positions[i]), true, false);
    } else if (!font.alphaMapForGlyph(glyphs[i]).isNull()) {
      pictured.append(glyphs[i]);
      places.append(positions[i]);
      box |= font.boundingRect(glyphs[i]).translated(positions[i]);
      box |= QRectF(positions[i].x(), positions[i].y() - font.ascent(),
                    i < advances.size() ? advances[i].x() : 0, font.ascent() + font.descent());
    }
  }
  m_state.brush = kept;
  if (box.isEmpty()) return;
  const auto key = std::pair(glyphs.constData(), m_state.pen.color().rgba());
  auto found = m_glyphPictures.find(key);
  if (found == m_glyphPictures.end()) {
    if (m_glyphPictures.size() >= kMaxGlyphPictures) m_glyphPictures.clear();
    GlyphPicture picture;
    picture.run = run;
    // At a quarter of the page's resolution (300 dpi), at most a few million pixels.
    const double scale = std::min(0.25, 2048 / std::max({box.width(), box.height(), 1.0}));
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(box.width() * scale))),
                       std::max(1, static_cast<int>(std::ceil(box.height() * scale))));
    picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    {
      // Drawn at the picture's size, not scaled: Qt draws no colour glyph through a scaling.
      QRawFont small = font;
      small.setPixelSize(font.pixelSize() * scale);
      for (QPointF& place : places) place = (place - box.topLeft()) * scale;
      QGlyphRun part = run;
      part.setRawFont(small);
      part.setGlyphIndexes(pictured);
      part.setPositions(places);
      QPainter painter(&picture.image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(m_state.pen.color());
      painter.drawGlyphRun(QPointF(), part);
    }
    picture.box = box;
    found = m_glyphPictures.emplace(key, std::move(picture)).first;
  }
  const bool smooth = m_state.smooth;
  m_state.smooth = true;
  drawImage(found->second.box.translated(origin), found->second.image);
  m_state.smooth = smooth;
}

void PdfPainter::drawGlyphRun(const QPointF& origin, const QGlyphRun& run, const RunText* text) {
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  if (glyphs.isEmpty() || glyphs.size() != positions.size()) return;
  const QRawFont font = run.rawFont();
  FontEntry& entry = fontFor(font);
  if (!entry.font) {
    drawWithoutProgram(origin, run);
    return;
  }
  useFill(m_state.pen.color());

  const double size = font.pixelSize();
  if (size <= 0) return;
  beginText();
  if (m_written.font != entry.name || m_written.fontSize != size) {
    m_written.font = entry.name;
    m_written.fontSize = size;
    m_content += '/' + entry.name + ' ';
    appendNumber(m_content, size);
    m_content += " Tf ";
  }
  // One TJ per baseline.
  qsizetype next = 1;
  while (next < glyphs.size() && std::abs(positions[next].y() - positions[0].y()) <= kSlack) ++next;
  if (next == glyphs.size()) {
    moveText(origin + positions[0]);
    m_content += writtenRun(run, glyphs, positions, *entry.font, size, text);
    return;
  }
  const QString spelled = mapRun(*entry.font, glyphs, text);
  if (!spelled.isEmpty()) m_content += "/Span <</ActualText " + pdfTextString(spelled) + ">> BDC ";
  for (qsizetype first = 0; first < glyphs.size(); first = next) {
    next = first + 1;
    while (next < glyphs.size() && std::abs(positions[next].y() - positions[first].y()) <= kSlack)
      ++next;
    moveText(origin + positions[first]);
    appendTextArray(m_content, glyphs, positions, first, next, *entry.font, size);
  }
  if (!spelled.isEmpty()) m_content += "EMC\n";
}

// Tells the font what each glyph of the run stands for. The run's text when glyphs alone
// cannot say it: a cluster of several glyphs, or a glyph that stands for other characters
// elsewhere; else nothing.
QString PdfPainter::mapRun(PdfFont& font, const QList<quint32>& glyphs, const RunText* text) {
  if (!text) return {};
  bool spell = !text->spelledOut.isEmpty();
  QString all;
  for (qsizetype i = 0; i < glyphs.size() && i < text->clusters.size(); ++i) {
    const QString& cluster = text->clusters[i];
    if (cluster.isEmpty()) continue;
    all += cluster;
    if (!font.mapText(glyphs[i], cluster)) spell = true;
  }
  if (!spell) return {};
  return text->spelledOut.isEmpty() ? all : text->spelledOut;
}

// The run's TJ from the glyphs' places relative to one another, so it holds wherever the run is
// drawn: a report draws the same amounts, dates and headings many times over.
const std::string& PdfPainter::writtenRun(const QGlyphRun& run, const QList<quint32>& glyphs,
                                          const QList<QPointF>& positions, PdfFont& font,
                                          double size, const RunText* text) {
  // The entry keeps its run, so the glyph and position lists it is known by stay allocated and
  // their addresses cannot come back for another run; the widths it was written with are the
  // font's at that size.
  WrittenRun& written = m_writtenRuns[glyphs.constData()];
  if (written.font != &font || written.size != size ||
      written.run.positions().constData() != positions.constData() ||
      written.run.glyphIndexes().constData() != glyphs.constData()) {
    if (m_writtenRuns.size() > kMaxWrittenRuns) {
      m_writtenRuns.clear();
      return writtenRun(run, glyphs, positions, font, size, text);
    }
    written.run = run;
    written.font = &font;
    written.size = size;
    written.operators.clear();
    const QString spelled = mapRun(font, glyphs, text);
    if (!spelled.isEmpty())
      written.operators = "/Span <</ActualText " + pdfTextString(spelled) + ">> BDC ";
    appendTextArray(written.operators, glyphs, positions, 0, glyphs.size(), font, size);
    if (!spelled.isEmpty()) written.operators += "EMC\n";
  }
  return written.operators;
}

// A TJ array from glyph `first` to before `end`, all on one baseline: the font's widths move
// from glyph to glyph, and a number between two glyphs corrects the distance where kerning or
// rounding moved one.
void PdfPainter::appendTextArray(std::string& out, const QList<quint32>& glyphs,
                                 const QList<QPointF>& positions, qsizetype first, qsizetype end,
                                 PdfFont& font, double size) {
  out += '[';
  double x = positions[first].x();
  bool inString = false;
  for (qsizetype i = first; i < end; ++i) {
    if (const double px = positions[i].x(); std::abs(px - x) > kSlack) {
      if (inString) out += ") ";
      inString = false;
      appendNumber(out, -(px - x) * 1000 / size, 3);
      out += ' ';
      x = px;
    }
    if (!inString) out += '(';
    inString = true;
    appendGlyph(out, font.code(glyphs[i]));
    font.use(glyphs[i]);
    x += font.width(glyphs[i]) * size / 1000;
  }
  out += inString ? ")] TJ\n" : "] TJ\n";
}

void PdfPainter::beginText() {
  if (m_written.inText) return;
  m_content += "BT ";
  m_written.inText = true;
  m_written.lineSet = false;
}

void PdfPainter::endText() {
  if (!m_written.inText) return;
  m_content += "ET\n";
  m_written.inText = false;
}

// The first text of a text object sets the matrix (y upwards again, for upright glyphs); the
// next ones move from the line before.
void PdfPainter::moveText(const QPointF& p) {
  const std::int64_t px = hundredths(p.x()), py = hundredths(p.y());
  if (!m_written.lineSet) {
    m_content += "1 0 0 -1 ";
    appendNumber(m_content, static_cast<double>(px) / 100);
    m_content += ' ';
    appendNumber(m_content, static_cast<double>(py) / 100);
    m_content += " Tm ";
  } else {
    appendNumber(m_content, static_cast<double>(px - m_written.lineX) / 100);
    m_content += ' ';
    appendNumber(m_content, static_cast<double>(m_written.lineY - py) / 100);
    m_content += " Td ";
  }
  m_written.lineSet = true;
  m_written.lineX = px;
  m_written.lineY = py;
}

void PdfPainter::drawText(const QPointF& baseline, const QString& text) {
  const TextLine line = layOutLine(text, m_state.font, &m_measure);
  for (qsizetype i = 0; i < line.runs.size(); ++i) drawGlyphRun(baseline, line.runs[i], &line.texts[i]);
  if (!m_state.font.underline() && !m_state.font.strikeOut()) return;
  // The lines QPainter adds: under the baseline, and through the lower case letters.
  const QFontMetricsF metrics(m_state.font, &m_measure);
  QPen pen(m_state.pen.color(), metrics.lineWidth());
  pen.setCapStyle(Qt::FlatCap);
  const QPen kept = m_state.pen;
  m_state.pen = pen;
  const double width = line.naturalWidth;
  if (m_state.font.underline())
    drawLine(baseline + QPointF(0, metrics.underlinePos()),
             baseline + QPointF(width, metrics.underlinePos()));
  if (m_state.font.strikeOut())
    drawLine(baseline - QPointF(0, metrics.ascent() / 3),
             baseline + QPointF(width, -metrics.ascent() / 3));
  m_state.pen = kept;
}

}  // namespace vemo::viewer
