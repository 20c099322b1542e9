// The installed printers, as CUPS lists its destinations (instances left out), in CUPS's order.
#pragma once

#include <string>
#include <vector>

namespace vemo::platform {

// Asks CUPS now; empty when it has none or cannot be reached.
std::vector<std::string> installedPrinters();

}  // namespace vemo::platform
