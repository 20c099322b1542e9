#include "viewer/page_renderer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <variant>
#include <vector>

#include "viewer/job_text.h"
#include "viewer/pdf_painter.h"
#include "viewer/text_line.h"

namespace vemo::viewer {
namespace {

using namespace vemo::jobfile;

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Values beyond these are treated as damage: they would only make the painter slow or useless.
constexpr double kMaxCoordinate = 1000;  // document units
constexpr double kMaxFontPoints = 1000;
constexpr double kMaxLinePoints = 720;
constexpr double kMaxImagePixels = 64.0 * 1024 * 1024;
// StretchMode values (the engine's VP_STRETCH_*); any other value fills smoothly.
constexpr int32_t kStretchFit = 1;     // keep the aspect ratio, centred inside the rectangle
constexpr int32_t kStretchCrop = 2;    // keep the aspect ratio, cover the rectangle, cut to it
constexpr int32_t kStretchFast = 3;    // fill without smoothing
constexpr int32_t kStretchActual = 4;  // natural size at the top left corner, cut to the rectangle
// Decoded pictures kept for reuse; one Qt may decode is at most its allocation limit beside it.
constexpr qsizetype kPictureBudgetBytes = qsizetype{128} * 1024 * 1024;
// A picture file named by a Graphic record is read whole before decoding.
constexpr int64_t kMaxPictureFileBytes = int64_t{64} * 1024 * 1024;
// Shaped texts kept for reuse: a few megabytes, far more than the distinct texts of a report.
constexpr std::size_t kMaxShapedTexts = 20000;
// Fonts kept for reuse; a report has a handful.
constexpr std::size_t kMaxFonts = 256;

bool usable(double v) {
  return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}
template <class... T>
bool usable(double first, T... rest) {
  return usable(first) && usable(rest...);
}

// Windows colour value: red in the low byte, then green, then blue.
QColor colourOf(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

double pointsToPixels(double points, double dpi) {
  if (!std::isfinite(points) || points <= 0) return 0;
  return std::min(points, kMaxLinePoints) * dpi / 72.0;
}

// What the page's records have set so far.
struct DrawState {
  QFont font;
  QColor colour;
  double spacingPoints = 0;
  int32_t stretchMode = 0;
};

QFont makeFont(const QString& face, double points, int16_t style) {
  QFont font(face);
  font.setPointSizeF(points);
  font.setBold(style & 1);
  font.setItalic(style & 2);
  font.setUnderline(style & 4);
  font.setStrikeOut(style & 8);
  return font;
}

// A PDF also carries the characters each run was shaped from.
void drawRun(QPainter& p, const QPointF& origin, const QGlyphRun& run, const RunText&) {
  p.drawGlyphRun(origin, run);
}
void drawRun(PdfPainter& p, const QPointF& origin, const QGlyphRun& run, const RunText& text) {
  p.drawGlyphRun(origin, run, &text);
}

// Painter: a QPainter, or a PdfPainter, which offers the same calls.
template <class Painter>
class PagePainter {
 public:
  PagePainter(Painter& p, const JobDocument& doc, int index, int32_t stretchMode,
              const std::function<QImage(const PictureDataRecord&)>& dataPicture,
              const std::function<QImage(const QString&)>& filePicture, ShapedTexts& texts,
              FontsByRecord& fonts)
      : m_p(p),
        m_doc(doc),
        m_index(index),
        m_dataPicture(dataPicture),
        m_filePicture(filePicture),
        m_texts(texts),
        m_fonts(fonts) {
    m_dpiX = p.device()->logicalDpiX();
    m_dpiY = p.device()->logicalDpiY();
    m_inchesPerUnit = doc.header.units == 1 ? 1 / 2.54 : 1.0;
    m_state.font = makeFont("Arial", 10, 0);
    m_state.colour = Qt::black;
    m_state.stretchMode = stretchMode;
  }

  void draw(const DrawRecord& record) {
    std::visit(
        Overloaded{
            [&](const TextRecord& r) {
              if (usable(r.x, r.y)) text(x(r.x), y(r.y), r.alignment, r.text);
            },
            [&](const AngleTextRecord& r) {
              if (!usable(r.x, r.y)) return;
              m_p.save();
              m_p.translate(x(r.x), y(r.y));
              m_p.rotate(-r.angle);  // counter-clockwise on the page
              text(0, 0, kAlignLeft, r.text);
              m_p.restore();
            },
            [&](const ClipTextRecord& r) { clipText(r); },
            [&](const PageFieldRecord& r) {
              if (!usable(r.x, r.y)) return;
              const int64_t base =
                  r.isCount ? static_cast<int64_t>(m_doc.pages.size()) : m_index + 1;
              text(x(r.x), y(r.y), r.alignment, std::to_string(base + r.fourth));
            },
            [&](const LineRecord& r) {
              if (!usable(r.x1, r.y1, r.x2, r.y2)) return;
              m_p.setPen(pen(r.width, r.colour));
              m_p.drawLine(QPointF(x(r.x1), y(r.y1)), QPointF(x(r.x2), y(r.y2)));
            },
            [&](const ShapeRecord& r) {
              if (!usable(r.x1, r.y1, r.x2, r.y2)) return;
              m_p.setPen(pen(r.width, r.colour2));
              m_p.setBrush(brush(r.colour1));
              const QRectF box = rect(r.x1, r.y1, r.x2, r.y2);
              r.isEllipse ? m_p.drawEllipse(box) : m_p.drawRect(box);
            },
            [&](const FontRecord& r) {
              if (!std::isfinite(r.size) || r.size <= 0 || r.size > kMaxFontPoints) return;
              m_state.font = font(r);
              m_state.colour = colourOf(r.colour);
            },
            [&](const FontSpacingRecord& r) {
              m_state.spacingPoints =
                  std::isfinite(r.spacing) && std::abs(r.spacing) <= kMaxFontPoints ? r.spacing : 0;
            },
            [&](const PictureFileRecord& r) {
              if (!usable(r.x1, r.y1, r.x2, r.y2)) return;
              const QString name = jobText(r.fileName);
              picture(m_filePicture(name), r.x1, r.y1, r.x2, r.y2, name);
            },
            [&](const PictureDataRecord& r) {
              if (usable(r.x1, r.y1, r.x2, r.y2))
                picture(m_dataPicture(r), r.x1, r.y1, r.x2, r.y2, QString());
            },
            [&](const StretchModeRecord& r) { m_state.stretchMode = r.mode; },
            [&](const ArcRecord& r) { arc(r); },
        },
        record);
  }

 private:
  double x(double units) const { return units * m_inchesPerUnit * m_dpiX; }
  double y(double units) const { return units * m_inchesPerUnit * m_dpiY; }
  QRectF rect(double x1, double y1, double x2, double y2) const {
    return QRectF(QPointF(x(x1), y(y1)), QPointF(x(x2), y(y2))).normalized();
  }
  // Pens and brushes are made again only when they change: a page draws hundreds of lines and
  // texts in a few colours, and each new QPen or QBrush is an allocation.
  // Widths are in points; 0 draws the thinnest line the device has.
  const QPen& pen(float widthPoints, int32_t colour) {
    if (!m_penKey || m_penKey->first != widthPoints || m_penKey->second != colour) {
      m_pen = QPen(colourOf(colour), pointsToPixels(widthPoints, m_dpiX));
      m_pen.setCapStyle(Qt::SquareCap);
      m_pen.setJoinStyle(Qt::MiterJoin);
      m_penKey = std::pair(widthPoints, colour);
    }
    return m_pen;
  }
  const QPen& textPen() {
    if (m_textPen.color() != m_state.colour) m_textPen = QPen(m_state.colour);
    return m_textPen;
  }
  // A report sets the same font before text after text: the one set last is at hand.
  const QFont& font(const FontRecord& r) {
    if (m_lastFont != m_fonts.end() && std::get<0>(m_lastFont->first) == r.face &&
        std::get<1>(m_lastFont->first) == r.size && std::get<2>(m_lastFont->first) == r.style)
      return m_lastFont->second;
    auto key = std::tuple(r.face, r.size, r.style);
    m_lastFont = m_fonts.find(key);
    if (m_lastFont == m_fonts.end()) {
      if (m_fonts.size() >= kMaxFonts) m_fonts.clear();
      m_lastFont =
          m_fonts.emplace(std::move(key), makeFont(jobText(r.face), r.size, r.style)).first;
    }
    return m_lastFont->second;
  }
  const QBrush& brush(int32_t colour) {
    if (!m_brushColour || *m_brushColour != colour) {
      m_brush = QBrush(colourOf(colour));
      m_brushColour = colour;
    }
    return m_brush;
  }
  // Extra spacing is drawn character by character: Qt's own letter spacing is not scaled alike
  // on every device (PDF output spreads it far wider than an image does).
  static QStringList characters(const QString& s) {
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() > 0) {
      parts << s.mid(start, finder.position() - start);
      start = finder.position();
    }
    return parts;
  }

  static double leftEnd(double px, double width, int16_t alignment) {
    return alignment == kAlignCentre ? px - width / 2 : alignment == kAlignRight ? px - width : px;
  }

  // Text drawn from its shaped glyphs: a plain line, without the lines that underline and
  // strike-out add, and without control characters, which drawText handles on its own.
  // Control characters are the bytes below 0x20, whichever way the text is decoded.
  bool drawnFromShape(const std::string& bytes) const {
    return m_state.spacingPoints == 0 && !m_state.font.underline() && !m_state.font.strikeOut() &&
           std::none_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  }

  // bytes: the text as the job holds it. y is the top of the text line; alignment 0 left end at
  // x, 1 centred on x, 2 right end at x.
  void text(double px, double py, int16_t alignment, const std::string& bytes) {
    if (bytes.empty()) return;
    m_p.setPen(textPen());
    if (drawnFromShape(bytes)) {
      const ShapedTexts::Shape& shape = m_texts.shape(m_state.font, m_p.device(), bytes);
      const QPointF baseline(leftEnd(px, shape.width, alignment), py + shape.ascent);
      for (qsizetype i = 0; i < shape.runs.size(); ++i)
        drawRun(m_p, baseline, shape.runs[i], shape.texts[i]);
      return;
    }
    const QString s = jobText(bytes);
    m_p.setFont(m_state.font);
    const QFontMetricsF fm(m_state.font, m_p.device());
    const double spacing = m_state.spacingPoints * m_dpiX / 72.0;
    const QStringList parts = spacing == 0 ? QStringList{s} : characters(s);
    double width = spacing * static_cast<double>(parts.size() - 1);
    for (const QString& part : parts) width += fm.horizontalAdvance(part);
    double left = leftEnd(px, width, alignment);
    for (const QString& part : parts) {
      m_p.drawText(QPointF(left, py + fm.ascent()), part);
      left += fm.horizontalAdvance(part) + spacing;
    }
  }

  // The text is laid out as an ordinary text and cut to its column: [x, x + width] for left
  // alignment, centred on x, or ending at x.
  void clipText(const ClipTextRecord& r) {
    if (!usable(r.x, r.y, r.width) || r.width <= 0) return;
    const double px = x(r.x), w = x(r.width);
    const double left = r.alignment == kAlignCentre  ? px - w / 2
                        : r.alignment == kAlignRight ? px - w
                                                     : px;
    const QFontMetricsF fm(m_state.font, m_p.device());
    m_p.save();
    m_p.setClipRect(QRectF(left, y(r.y), w, fm.height()), Qt::IntersectClip);
    text(px, y(r.y), r.alignment, r.text);
    m_p.restore();
  }

  // A picture that cannot be read leaves its rectangle outlined, with a note saying so in it.
  void picture(const QImage& image, double x1, double y1, double x2, double y2,
               const QString& fileName) {
    const QRectF box = rect(x1, y1, x2, y2);
    if (box.isEmpty()) return;
    m_p.save();
    if (image.isNull()) {
      m_p.setPen(QPen(Qt::darkGray, 0.75 * m_dpiX / 72));
      m_p.setBrush(Qt::NoBrush);
      m_p.drawRect(box);
      QFont small("Arial");
      small.setPointSizeF(7);
      m_p.setFont(small);
      m_p.setClipRect(box, Qt::IntersectClip);
      const QString note =
          fileName.isEmpty()
              ? QCoreApplication::translate("PageRenderer", "Picture cannot be read")
              : QCoreApplication::translate("PageRenderer", "Picture cannot be read: %1")
                    .arg(QFileInfo(fileName).fileName());
      const QFontMetricsF fm(small, m_p.device());
      m_p.drawText(box.topLeft() + QPointF(fm.averageCharWidth() / 2, fm.ascent() + fm.leading()),
                   note);
      m_p.restore();
      return;
    }
    m_p.setClipRect(box, Qt::IntersectClip);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, m_state.stretchMode != kStretchFast);
    m_p.drawImage(pictureTarget(image, box), image);
    m_p.restore();
  }

  // Where the whole picture goes for the stretch mode; the caller cuts it to the box.
  QRectF pictureTarget(const QImage& image, const QRectF& box) const {
    const QSizeF natural(image.width(), image.height());
    switch (m_state.stretchMode) {
      case kStretchFit:
      case kStretchCrop: {
        const QSizeF size = natural.scaled(box.size(), m_state.stretchMode == kStretchFit
                                                           ? Qt::KeepAspectRatio
                                                           : Qt::KeepAspectRatioByExpanding);
        return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
      }
      case kStretchActual: {
        // The picture's own resolution, else the screen's 96 dpi.
        auto inches = [](int pixels, int dotsPerMeter) {
          return pixels / (dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0);
        };
        return QRectF(box.topLeft(),
                      QSizeF(inches(image.width(), image.dotsPerMeterX()) * m_dpiX,
                             inches(image.height(), image.dotsPerMeterY()) * m_dpiY));
      }
      default:
        return box;
    }
  }

  // Box x1 y1 x2 y2; drawn counter-clockwise from the ray through the start point to the ray
  // through the end point. A pie is closed to the centre and filled with its colour.
  void arc(const ArcRecord& r) {
    const auto& v = r.values;
    for (float value : v)
      if (!usable(value)) return;
    const QRectF box = rect(v[0], v[1], v[2], v[3]);
    const QPointF centre = box.center();
    auto angleOf = [&](double ux, double uy) {
      return std::atan2(centre.y() - y(uy), x(ux) - centre.x()) * 180 / std::numbers::pi;
    };
    const double start = angleOf(v[4], v[5]);
    double span = angleOf(v[6], v[7]) - start;
    if (span <= 0) span += 360;
    m_p.setPen(pen(1, 0));
    const int a = static_cast<int>(std::lround(start * 16));
    const int s = static_cast<int>(std::lround(span * 16));
    if (r.isPie) {
      m_p.setBrush(brush(r.colour));
      m_p.drawPie(box, a, s);
    } else {
      m_p.drawArc(box, a, s);
    }
  }

  Painter& m_p;
  const JobDocument& m_doc;
  int m_index;
  const std::function<QImage(const PictureDataRecord&)>& m_dataPicture;
  const std::function<QImage(const QString&)>& m_filePicture;
  ShapedTexts& m_texts;
  FontsByRecord& m_fonts;
  FontsByRecord::iterator m_lastFont = m_fonts.end();
  double m_dpiX = 96, m_dpiY = 96, m_inchesPerUnit = 1;
  DrawState m_state;
  QPen m_pen, m_textPen{QColor(Qt::black)};
  std::optional<std::pair<float, int32_t>> m_penKey;
  QBrush m_brush;
  std::optional<int32_t> m_brushColour;
};

}  // namespace

PageRenderer::PageRenderer(std::shared_ptr<const JobDocument> doc, QString jobFolder,
                           const QPageSize& defaultPaper)
    : m_doc(std::move(doc)),
      m_jobFolder(std::move(jobFolder)),
      m_defaultPaper(defaultPaper),
      m_pictures(kPictureBudgetBytes) {}

QPageLayout PageRenderer::pageLayout(int index) const {
  // A value of -1 (as label runs start their pages) keeps the page before's.
  auto inherited = [&](int16_t NewPageRecord::*field) {
    for (int i = index; i >= 0; --i) {
      const int16_t value = m_doc->pages.at(static_cast<std::size_t>(i)).setup.*field;
      if (value != -1) return value;
    }
    return int16_t{0};
  };
  const int16_t paper = inherited(&NewPageRecord::paper);
  QPageSize size = m_defaultPaper;
  if (paper != 0) {
    const QPageSize::PageSizeId id = QPageSize::id(paper);
    if (id != QPageSize::Custom) size = QPageSize(id);
  }
  return QPageLayout(
      size,
      inherited(&NewPageRecord::orientation) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(0, 0, 0, 0));
}

void PageRenderer::render(QPainter& painter, int index) const { renderWith(painter, index); }

void PageRenderer::render(PdfPainter& painter, int index) const { renderWith(painter, index); }

template <class Painter>
void PageRenderer::renderWith(Painter& painter, int index) const {
  const std::function<QImage(const PictureDataRecord&)> data = [this](const PictureDataRecord& r) {
    return pictureFromData(r.offset, r.length);
  };
  const std::function<QImage(const QString&)> file = [this](const QString& name) {
    return pictureFromFile(name);
  };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const JobPage& page = m_doc->pages.at(static_cast<std::size_t>(index));
  PagePainter pagePainter(painter, *m_doc, index, page.stretchModeAtStart, data, file, m_texts,
                          m_fonts);
  forEachDrawRecord(*m_doc, page, [&](const DrawRecord& record) { pagePainter.draw(record); });
  painter.restore();
}

QString PageRenderer::pageText(int index) const {
  struct Piece {
    float y, x;
    QString text;
  };
  std::vector<Piece> pieces;
  forEachDrawRecord(*m_doc, m_doc->pages.at(index), [&](const DrawRecord& record) {
    std::visit(Overloaded{[&](const TextRecord& r) { pieces.push_back({r.y, r.x, jobText(r.text)}); },
                          [&](const AngleTextRecord& r) {
                            pieces.push_back({r.y, r.x, jobText(r.text)});
                          },
                          [&](const ClipTextRecord& r) {
                            pieces.push_back({r.y, r.x, jobText(r.text)});
                          },
                          [](const auto&) {}},
               record);
  });
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  QString text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += pieces[i].y == pieces[i - 1].y ? QLatin1Char('\t') : QLatin1Char('\n');
    text += pieces[i].text.trimmed();
  }
  return text;
}

QImage PageRenderer::renderImage(int index, double dpi) const {
  const QSizeF inches = pageLayout(index).fullRect(QPageLayout::Inch).size();
  const double pixels = inches.width() * inches.height() * dpi * dpi;
  if (pixels > kMaxImagePixels) dpi *= std::sqrt(kMaxImagePixels / pixels);
  QImage image(static_cast<int>(std::lround(inches.width() * dpi)),
               static_cast<int>(std::lround(inches.height() * dpi)), QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  render(painter, index);
  return image;
}

QImage PageRenderer::pictureFromData(std::size_t offset, std::size_t length) const {
  // The reader has checked that the range lies inside the bytes.
  QImage image = m_pictures.picture(std::span(m_doc->bytes).subspan(offset, length));
  if (image.isNull())
    std::fprintf(stderr, "vemo: the picture stored at position %zu (%zu bytes) cannot be read\n",
                 offset + 1, length);
  return image;
}

// Only regular files, and not too large ones: a FIFO or a device named here would stall the
// viewer or fill its memory.
QImage PageRenderer::pictureFromFile(const QString& name) const {
  const QString path = QFileInfo(name).isRelative() ? QDir(m_jobFolder).filePath(name) : name;
  std::string error;
  const auto bytes = readRegularFile(path.toStdString(), kMaxPictureFileBytes, error);
  QImage image = bytes ? m_pictures.picture(*bytes) : QImage();
  if (image.isNull())
    std::fprintf(stderr, "vemo: %s: the picture cannot be read\n", qPrintable(path));
  return image;
}

const ShapedTexts::Shape& ShapedTexts::shape(const QFont& font, const QPaintDevice* device,
                                             const std::string& text) {
  if (!m_current || device != m_device || font != m_font) {
    // The device's kind and resolution decide the metrics (a PDF measures unhinted).
    const QString key = font.key() + QChar(0) + QString::number(device->devType()) + QChar(0) +
                        QString::number(device->logicalDpiX()) + QChar(0) +
                        QString::number(device->logicalDpiY());
    m_current = &m_byFont[key];
    m_font = font;
    m_device = device;
    // Resolved for the device once: metrics and layouts made from it share its font engine
    // instead of looking the font up again for every text.
    m_resolved = QFont(font, device);
  }
  if (const auto found = m_current->find(text); found != m_current->end()) return found->second;
  if (m_count >= kMaxShapedTexts) {
    for (auto& entry : m_byFont) entry.second.clear();
    m_count = 0;
  }

  // The line's own advance: measuring the text apart would shape it a second time.
  TextLine line = layOutLine(jobText(text), m_resolved, device);
  Shape shape;
  shape.width = line.advance;
  shape.ascent = QFontMetricsF(m_resolved, device).ascent();
  shape.runs = std::move(line.runs);
  shape.texts = std::move(line.texts);
  ++m_count;
  return m_current->emplace(text, std::move(shape)).first->second;
}

QImage PictureCache::picture(std::span<const uint8_t> bytes) {
  const QByteArray key =
      QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256);
  if (const auto found = m_byKey.find(key); found != m_byKey.end()) {
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->image;
  }
  QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
  const qsizetype cost = image.sizeInBytes();
  if (cost > m_budget) return image;  // drawn, but not kept
  while (m_held + cost > m_budget) {
    m_held -= m_entries.back().image.sizeInBytes();
    m_byKey.erase(m_entries.back().key);
    m_entries.pop_back();
  }
  m_entries.push_front(Entry{key, image});
  m_byKey.emplace(key, m_entries.begin());
  m_held += cost;
  return image;
}

}  // namespace vemo::viewer
