// Output of a whole document without a window: PDF (with real, searchable text), PNG pictures
// of the pages, and printing on a QPrinter that is already set up.
#pragma once

#include <QPageSize>
#include <QString>

class QPrinter;

namespace vemo::jobfile {
struct JobHeader;
}

namespace vemo::viewer {

class PageRenderer;

// What paper 0 ("the printer's default") means away from a printer: the default printer's
// paper, else Letter where US measures are used (and in the C locale) and A4 elsewhere.
QPageSize defaultPaper();

// Each returns an empty text on success, else a message naming what failed.
QString writePdf(const PageRenderer& renderer, const QString& title, const QString& outPath);
// Writes page-001.png, page-002.png, ... into folder (created when missing).
QString writePngs(const PageRenderer& renderer, const QString& folder, double dpi);
// The job's print options: its copies (1..2000) and its two-sided bits (0x10000 long edge,
// 0x20000 short edge, in the start flags), which CUPS receives as "copies" and "sides".
void applyJobOptions(QPrinter& printer, const jobfile::JobHeader& header);
// Prints the pages in the printer's page range (all when none is chosen).
QString printPages(const PageRenderer& renderer, QPrinter& printer);

}  // namespace vemo::viewer
