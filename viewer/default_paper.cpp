#include "viewer/default_paper.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <QLocale>
#include <QSize>
#include <algorithm>

namespace vemo::viewer {
namespace {

// The page size marked in a printer's PPD once the user's own options for it are applied: the
// paper its print dialog starts with. CUPS marks the PPD calls deprecated in favour of the
// printer's IPP "media-default", but for a queue with a PPD that follows the server's locale,
// not the PPD.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QPageSize markedPaper(const cups_dest_t& dest) {
  const char* file = cupsGetPPD(dest.name);
  if (!file) return {};
  QPageSize paper;
  if (ppd_file_t* ppd = ppdOpenFile(file)) {
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, dest.num_options, dest.options);
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, "PageSize"))
      if (const ppd_size_t* size = ppdPageSize(ppd, choice->choice))
        paper = QPageSize(QSize(qRound(size->width), qRound(size->length)));
    ppdClose(ppd);
  }
  ::unlink(file);  // a copy CUPS made for this call
  return paper;
}
#pragma GCC diagnostic pop

// The default printer's paper, asked of CUPS directly, so that vemo --pdf needs no printer
// support; invalid when there is no default printer.
QPageSize cupsDefaultPaper() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests(&dests);
  const cups_dest_t* found =
      std::find_if(dests, dests + count, [](const cups_dest_t& d) { return d.is_default != 0; });
  const QPageSize paper = found != dests + count ? markedPaper(*found) : QPageSize();
  cupsFreeDests(count, dests);
  return paper;
}

}  // namespace

QPageSize defaultPaper() {
  if (const QPageSize paper = cupsDefaultPaper(); paper.isValid()) return paper;
  // The C locale stands for en_US here.
  const QLocale locale = QLocale::system();
  const bool us =
      locale.language() == QLocale::C || locale.measurementSystem() == QLocale::ImperialUSSystem;
  return QPageSize(us ? QPageSize::Letter : QPageSize::A4);
}

}  // namespace vemo::viewer
