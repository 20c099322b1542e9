/*
 * Sets a QPrinter from a job's header and then paints a PageRenderer's pages onto it.
 * applyJobOptions belongs before printPages, which reads the printer's page range, opens the
 * painter and gives each page its own layout.
 */
#include "viewer/printer_output.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "docengine/jobfile/job_records.h"
#include "viewer/page_renderer.h"

namespace vemo::viewer {

void applyJobOptions(QPrinter& printer, const jobfile::JobHeader& header) {
  constexpr int32_t kLongEdge = 0x10000, kShortEdge = 0x20000;
  // A header asking for 0 copies prints 1, and one asking for 5000 prints 2000.
  printer.setCopyCount(std::clamp(header.copies, 1, 2000));
  // The long-edge bit wins when both are set; with neither, the printer's duplex is left as it
  // was.
  if (header.startFlags & kLongEdge)
    printer.setDuplex(QPrinter::DuplexLongSide);
  else if (header.startFlags & kShortEdge)
    printer.setDuplex(QPrinter::DuplexShortSide);
}

QString printPages(const PageRenderer& renderer, QPrinter& printer) {
  int first = 1, last = renderer.pageCount();
  // Printer pages count from 1 and fromPage 0 means no range: from 3 to 0 on 12 pages prints
  // 3..12, and to 20 stops at 12.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(first, printer.fromPage());
    last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
  }
  if (first > last) return "No pages in the chosen range.";
  printer.setFullPage(true);  // the page's coordinates start at the paper's corner
  // The first page's layout is set before begin, which opens that page.
  printer.setPageLayout(renderer.pageLayout(first - 1));
  QPainter painter;
  if (!painter.begin(&printer)) return "Cannot start printing on " + printer.printerName() + ".";
  for (int i = first - 1; i < last; ++i) {
    // Each later page gets its own layout before newPage, so mixed sizes print as drawn.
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
