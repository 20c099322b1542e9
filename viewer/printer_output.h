// Printing a document on a QPrinter: the job's own print options, then its pages.
#pragma once

#include <QString>

class QPrinter;

namespace vemo::jobfile {
struct JobHeader;
}

namespace vemo::viewer {

class PageRenderer;

// The job's print options: its copies (1..2000) and its two-sided bits (0x10000 long edge,
// 0x20000 short edge, in the start flags), which CUPS receives as "copies" and "sides".
void applyJobOptions(QPrinter& printer, const jobfile::JobHeader& header);
// Prints the pages in the printer's page range (all when none is chosen). Empty on success,
// else what failed.
QString printPages(const PageRenderer& renderer, QPrinter& printer);

}  // namespace vemo::viewer
