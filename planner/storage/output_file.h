#pragma once
// Files the user names as outputs (plans, exports, reports, images).
#include <filesystem>
#include <string>

namespace torvane {

// True when `file` may be written: it is absent or a regular file (a link counts as what it
// points at). A device, FIFO, socket or folder is never replaced: false, with "not a regular
// file" in `why`, or the system's reason when the name cannot even be looked at.
bool mayWriteOutput(const std::filesystem::path& file, std::string& why);

}  // namespace torvane
