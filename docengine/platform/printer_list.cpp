/*
 * Lists CUPS destinations by name, skipping entries that carry an instance so each printer appears
 * once, and frees the CUPS list before returning.
 */
#include "docengine/platform/printer_list.h"

#include <cups/cups.h>

namespace vemo::platform {

std::vector<std::string> installedPrinters() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (!dests[i].instance) names.emplace_back(dests[i].name);
  cupsFreeDests(count, dests);
  return names;
}

}  // namespace vemo::platform
