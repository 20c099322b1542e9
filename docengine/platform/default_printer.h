// The default printer that text is measured for: the [windows] Device= entry of the system
// profile when it is set ("name,driver,port"); otherwise the CUPS default destination;
// otherwise the built-in "Print to PDF", so preview and PDF always work.
#pragma once

#include <optional>
#include <string>

namespace vemo::platform {

inline constexpr const char* kBuiltInPrinter = "Print to PDF";
inline constexpr int kDefaultResolution = 600;

struct PrinterInfo {
  std::string name;
  int dpiX = kDefaultResolution;
  int dpiY = kDefaultResolution;
};

// nullopt when the profile names a printer that cannot be used: an entry shorter than five
// characters, one without a non-empty name, driver and port, or a name that is neither a CUPS
// destination nor the built-in printer.
std::optional<PrinterInfo> defaultPrinter();

}  // namespace vemo::platform
