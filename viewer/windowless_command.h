// --pdf and --png: the document read, opened with the password given when it is locked, and
// written to files, all without a window.
#pragma once

#include <QString>
#include <functional>

#include "viewer/command_line.h"

namespace vemo::viewer {

// Says what fails through `complain`; returns the program's exit code.
int writeFiles(const ViewerCommand& command, const std::function<void(const QString&)>& complain);

}  // namespace vemo::viewer
