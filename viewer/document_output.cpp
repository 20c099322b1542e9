#include "viewer/document_output.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "docengine/jobfile/job_records.h"
#include "viewer/page_renderer.h"
#include "viewer/pdf_painter.h"
#include "viewer/staged_files.h"

namespace vemo::viewer {

QPageSize defaultPaper() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (!printer.isNull() && printer.defaultPageSize().isValid()) return printer.defaultPageSize();
  // The C locale stands for en_US here.
  const QLocale locale = QLocale::system();
  const bool us =
      locale.language() == QLocale::C || locale.measurementSystem() == QLocale::ImperialUSSystem;
  return QPageSize(us ? QPageSize::Letter : QPageSize::A4);
}

QString writePdf(const PageRenderer& renderer, const QString& title, const QString& outPath) {
  StagedFiles output;
  const QString error = output.write(outPath, [&](QIODevice& device) -> QString {
    PdfPainter pdf(device, title);
    for (int i = 0; i < renderer.pageCount(); ++i) {
      pdf.newPage(renderer.pageLayout(i));
      renderer.render(pdf, i);
    }
    return pdf.finish() ? QString() : outPath + ": cannot write the PDF file";
  });
  return error.isEmpty() ? output.commit() : error;
}

QString writePngs(const PageRenderer& renderer, const QString& folder, double dpi) {
  const bool created = !QFileInfo::exists(folder);
  if (!QDir().mkpath(folder)) return folder + ": cannot create the folder";
  QString error;
  {
    StagedFiles output;
    for (int i = 0; i < renderer.pageCount() && error.isEmpty(); ++i) {
      const QString path =
          QDir(folder).filePath(QString("page-%1.png").arg(i + 1, 3, 10, QChar('0')));
      error = output.write(path, [&](QIODevice& device) -> QString {
        return renderer.renderImage(i, dpi).save(&device, "PNG")
                   ? QString()
                   : path + ": cannot write the picture";
      });
    }
    if (error.isEmpty()) error = output.commit();
  }
  if (!error.isEmpty() && created) QDir().rmdir(folder);  // only when nothing is left in it
  return error;
}

void applyJobOptions(QPrinter& printer, const jobfile::JobHeader& header) {
  constexpr int32_t kLongEdge = 0x10000, kShortEdge = 0x20000;
  printer.setCopyCount(std::clamp(header.copies, 1, 2000));
  if (header.startFlags & kLongEdge)
    printer.setDuplex(QPrinter::DuplexLongSide);
  else if (header.startFlags & kShortEdge)
    printer.setDuplex(QPrinter::DuplexShortSide);
}

QString printPages(const PageRenderer& renderer, QPrinter& printer) {
  int first = 1, last = renderer.pageCount();
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(first, printer.fromPage());
    last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
  }
  if (first > last) return "No pages in the chosen range.";
  printer.setFullPage(true);  // the page's coordinates start at the paper's corner
  printer.setPageLayout(renderer.pageLayout(first - 1));
  QPainter painter;
  if (!painter.begin(&printer)) return "Cannot start printing on " + printer.printerName() + ".";
  for (int i = first - 1; i < last; ++i) {
    if (i > first - 1) {
      printer.setPageLayout(renderer.pageLayout(i));
      printer.newPage();
    }
    renderer.render(painter, i);
  }
  if (!painter.end()) return "Printing on " + printer.printerName() + " failed.";
  return {};
}

}  // namespace vemo::viewer
