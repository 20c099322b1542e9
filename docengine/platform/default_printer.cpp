/*
 * Picks the printer that text is measured for, and its resolution. defaultPrinter reads the Device
 * entry of the system profile, splits it into name, driver and port, and maps the name to the
 * built-in printer or to a CUPS destination. With no entry it falls back to the CUPS default
 * destination, then to the built-in printer. cupsDestination asks CUPS and remembers each answer,
 * a missing one included, in a map shared by the whole process. readResolution fills in the
 * resolution and leaves 600 by 600 when CUPS reports nothing usable.
 */
#include "docengine/platform/default_printer.h"

#include <cups/cups.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "docengine/platform/profile_file.h"

namespace vemo::platform {

namespace {

// Only spaces are trimmed, not tabs, so "HP , drv, port" yields "HP". An all-space part becomes
// empty, which defaultPrinter rejects.
std::string_view trimSpaces(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The printer's default resolution as CUPS reports it, else a resolution among the
// destination's options ("600dpi", "1200x600dpi"), else the default.
void readResolution(cups_dest_t* dest, PrinterInfo& info) {
  if (cups_dinfo_t* dinfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    ipp_attribute_t* attr =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "printer-resolution");
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = attr ? ippGetResolution(attr, 0, &y, &units) : 0;
    cupsFreeDestInfo(dinfo);
    if (x > 0 && y > 0) {
      // Resolutions per centimetre are turned into dots per inch: 236 dpcm times 2.54 rounds to
      // 599.
      const double scale = units == IPP_RES_PER_CM ? 2.54 : 1.0;
      info.dpiX = static_cast<int>(std::lround(x * scale));
      info.dpiY = static_cast<int>(std::lround(y * scale));
      return;
    }
  }
  for (const char* option : {"printer-resolution", "Resolution"}) {
    const char* value = cupsGetOption(option, dest->num_options, dest->options);
    int x = 0, y = 0;
    if (!value) continue;
    // sscanf reads "1200x600dpi" as 1200 and 600. "600dpi" matches only x, so the height copies
    // the width.
    const int n = std::sscanf(value, "%dx%d", &x, &y);
    if (n >= 1 && x > 0) {
      info.dpiX = x;
      info.dpiY = n == 2 && y > 0 ? y : x;
      return;
    }
  }
}

// CUPS answers are asked once per process: every measurement needs the printer, and asking the
// scheduler each time would cost far more than the measuring.
std::optional<PrinterInfo> cupsDestination(const std::string& name) {
  // An empty name stands for the CUPS default destination and is cached apart from any named one.
  // A failed lookup is cached too, so a destination added later is not found by this process.
  static std::map<std::string, std::optional<PrinterInfo>> known;
  if (auto it = known.find(name); it != known.end()) return it->second;
  std::optional<PrinterInfo> result;
  cups_dest_t* dest =
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr);
  if (dest) {
    PrinterInfo info;
    info.name = dest->name;
    readResolution(dest, info);
    result = info;
    cupsFreeDests(1, dest);
  }
  known.emplace(name, result);
  return result;
}

}  // namespace

std::optional<PrinterInfo> defaultPrinter() {
  const auto device = readProfileString(systemProfilePath(), "windows", "Device");
  if (!device || device->empty()) {
    if (auto cups = cupsDestination("")) return cups;
    return PrinterInfo{kBuiltInPrinter};
  }
  // An entry of three non-empty parts needs at least five characters: "a,b,c" is exactly five.
  if (device->size() < 5) return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest = *device;
  // Only the first three comma-separated parts are taken. With "a,b" the third part is empty and
  // the entry is refused.
  for (int i = 0; i < 3; ++i) {
    const auto comma = rest.find(',');
    parts.push_back(trimSpaces(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  for (auto part : parts)
    if (part.empty()) return std::nullopt;
  if (sameNameIgnoringCase(parts[0], kBuiltInPrinter)) return PrinterInfo{kBuiltInPrinter};
  return cupsDestination(std::string(parts[0]));
}

}  // namespace vemo::platform
