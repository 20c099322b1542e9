#pragma once
// Plan-file text is UTF-8; lines written by older versions may be in Windows-1252.
#include <string>

namespace torvane {

// The line itself when it is valid UTF-8, otherwise the whole line read as Windows-1252.
std::string utf8OrWindows1252(std::string bytes);

}  // namespace torvane
