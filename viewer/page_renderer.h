// Draws the pages of a job document with QPainter, so the preview window, the printer, PDF and
// PNG output all show the same page. Coordinates are the document's units (inches, or
// centimetres when the header says units 1) from the paper's top left corner; the painter's
// device decides the resolution.
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "docengine/jobfile/job_reader.h"

class QPainter;

namespace vemo::viewer {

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

 private:
  QImage pictureFromData(std::size_t offset, std::size_t length) const;
  QImage pictureFromFile(const QString& name) const;

  std::shared_ptr<const jobfile::JobDocument> doc_;
  QString jobFolder_;
  QPageSize defaultPaper_;
  std::vector<int32_t> stretchModeAtStart_;  // StretchMode in force when each page begins
  mutable std::map<std::pair<std::size_t, std::size_t>, QImage> dataPictures_;
  mutable std::map<QString, QImage> filePictures_;
};

}  // namespace vemo::viewer
