// Folders the library works in, each given with a trailing "/".
#pragma once

#include <string>

namespace vemo::platform {

// $TMPDIR when set, else /tmp.
std::string temporaryFolder();

// The folder of the system profile (win.ini): $XDG_CONFIG_HOME/vemo/, else ~/.config/vemo/.
std::string systemProfileFolder();

// The folder of the loaded library (or program) this code is linked into; empty when unknown.
std::string libraryFolder();

}  // namespace vemo::platform
