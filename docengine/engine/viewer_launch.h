// Starting the viewer `vemo` on a job file: detached, with its arguments as separate argv
// entries (no shell ever sees the path or the printer name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::engine {

// The viewer's arguments for a vpEndDoc mode: "-P" path, "-PA" path, "-F" path, "-E" path,
// "-S" printer,path, or the path alone.
std::vector<std::string> viewerArguments(int16_t mode, const std::string& path,
                                         const std::string& printer);

// The viewer program: $VEMO_VIEWER when set, else `vemo` in this library's folder when it is
// there, else `vemo` found on PATH; empty when there is none.
std::string viewerProgram();

// Starts program with args, not waited for and not a child of the caller (so it leaves no
// zombie behind), its standard streams on /dev/null. False when it could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace vemo::engine
