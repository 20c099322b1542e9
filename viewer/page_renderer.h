// Draws the pages of a job document with QPainter, or with the PDF writer's painter, which takes
// the same calls, so the preview window, the printer, PDF and PNG output all show the same page. Coordinates are the document's units (inches, or
// centimetres when the header says units 1) from the paper's top left corner; the painter's
// device decides the resolution.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "docengine/jobfile/job_reader.h"
#include "viewer/text_line.h"

class QPaintDevice;
class QPainter;

namespace vemo::viewer {

class PdfPainter;

// Decoded pictures keyed by a digest of their bytes, kept within a memory budget and dropped
// least recently used first: a picture placed on many pages is decoded once, and a document of
// any length holds at most the budget in pictures.
class PictureCache {
 public:
  explicit PictureCache(qsizetype budgetBytes) : m_budget(budgetBytes) {}
  QImage picture(std::span<const uint8_t> bytes);
  qsizetype heldBytes() const { return m_held; }

 private:
  struct Entry {
    QByteArray key;
    QImage image;
  };
  qsizetype m_budget;
  qsizetype m_held = 0;
  std::list<Entry> m_entries;  // most recently used first
  std::map<QByteArray, std::list<Entry>::iterator> m_byKey;
};

// Texts shaped once per font, resolution and text. A report repeats its names, months and amounts
// on every page, and shaping is most of what drawing a text costs; the glyphs drawn are the ones
// QPainter::drawText would place. Texts are known by the job's bytes, decoded only to be shaped.
// Emptied when it grows past a bound, so memory stays small.
class ShapedTexts {
 public:
  struct Shape {
    QList<QGlyphRun> runs;  // positions relative to the left end of the baseline
    QList<RunText> texts;   // by run
    qreal width = 0;
    qreal ascent = 0;
  };
  const Shape& shape(const QFont& font, const QPaintDevice* device, const std::string& text);

 private:
  using Texts = std::unordered_map<std::string, Shape>;
  // Keyed by the font and device the texts were shaped for; m_current is the one last asked.
  std::unordered_map<QString, Texts> m_byFont;
  std::size_t m_count = 0;
  QFont m_font, m_resolved;
  const QPaintDevice* m_device = nullptr;
  Texts* m_current = nullptr;
};

// Fonts by the face, size and style a Font record names: a report sets the same few fonts
// thousands of times, and making a QFont from a family name looks the family up each time.
using FontsByRecord = std::map<std::tuple<std::string, float, int16_t>, QFont>;

class PageRenderer {
 public:
  // jobFolder: where picture file names without a folder are looked up. defaultPaper: what
  // paper 0 ("the printer's default") stands for on this output.
  PageRenderer(std::shared_ptr<const jobfile::JobDocument> doc, QString jobFolder,
               const QPageSize& defaultPaper);

  const jobfile::JobDocument& document() const { return *m_doc; }
  int pageCount() const { return static_cast<int>(m_doc->pages.size()); }
  // The page's paper and orientation, without margins.
  QPageLayout pageLayout(int index) const;
  // Draws page `index` (0-based). The device's origin must be the paper's top left corner.
  void render(QPainter& painter, int index) const;
  void render(PdfPainter& painter, int index) const;
  // The page on white paper at `dpi`, lowered when the image would be unreasonably large.
  QImage renderImage(int index, double dpi) const;
  // The page's texts from top to bottom, a line per row and a tab between the texts of a row,
  // for those who hear the page rather than see it.
  QString pageText(int index) const;

 private:
  template <class Painter>
  void renderWith(Painter& painter, int index) const;
  QImage pictureFromData(std::size_t offset, std::size_t length) const;
  QImage pictureFromFile(const QString& name) const;

  std::shared_ptr<const jobfile::JobDocument> m_doc;
  QString m_jobFolder;
  QPageSize m_defaultPaper;
  mutable PictureCache m_pictures;
  mutable ShapedTexts m_texts;
  mutable FontsByRecord m_fonts;
};

}  // namespace vemo::viewer
