// What paper 0 ("the printer's default") means.
#pragma once

#include <QPageSize>

namespace vemo::viewer {

// The default printer's default paper as CUPS gives it, else Letter where US measures are used
// (and in the C locale) and A4 elsewhere.
QPageSize defaultPaper();

}  // namespace vemo::viewer
