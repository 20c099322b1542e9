// Draws the pages of a job document with QPainter, so the preview window, the printer, PDF and
// PNG output all show the same page. Coordinates are the document's units (inches, or
// centimetres when the header says units 1) from the paper's top left corner; the painter's
// device decides the resolution.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "docengine/jobfile/job_reader.h"

class QPainter;

namespace vemo::viewer {

// Decoded pictures keyed by a digest of their bytes, kept within a memory budget and dropped
// least recently used first: a picture placed on many pages is decoded once, and a document of
// any length holds at most the budget in pictures.
class PictureCache {
 public:
  explicit PictureCache(qsizetype budgetBytes) : budget_(budgetBytes) {}
  QImage picture(std::span<const uint8_t> bytes);
  qsizetype heldBytes() const { return held_; }

 private:
  struct Entry {
    QByteArray key;
    QImage image;
  };
  qsizetype budget_;
  qsizetype held_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::map<QByteArray, std::list<Entry>::iterator> byKey_;
};

class PageRenderer {
 public:
  // jobFolder: where picture file names without a folder are looked up. defaultPaper: what
  // paper 0 ("the printer's default") stands for on this output.
  PageRenderer(std::shared_ptr<const jobfile::JobDocument> doc, QString jobFolder,
               QPageSize defaultPaper);

  const jobfile::JobDocument& document() const { return *doc_; }
  int pageCount() const { return static_cast<int>(doc_->pages.size()); }
  // The page's paper and orientation, without margins.
  QPageLayout pageLayout(int index) const;
  // Draws page `index` (0-based). The device's origin must be the paper's top left corner.
  void render(QPainter& painter, int index) const;
  // The page on white paper at `dpi`, lowered when the image would be unreasonably large.
  QImage renderImage(int index, double dpi) const;
  // The page's texts from top to bottom, a line per row and a tab between the texts of a row,
  // for those who hear the page rather than see it.
  QString pageText(int index) const;

 private:
  QImage pictureFromData(std::size_t offset, std::size_t length) const;
  QImage pictureFromFile(const QString& name) const;

  std::shared_ptr<const jobfile::JobDocument> doc_;
  QString jobFolder_;
  QPageSize defaultPaper_;
  mutable PictureCache pictures_;
};

}  // namespace vemo::viewer
