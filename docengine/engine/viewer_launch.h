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

// How a start of the viewer went: the VP_VIEWER_* results of vemo32.h.
enum class ViewerStart : int16_t { Started = 0, NotFound = -1, NotStarted = -2, Failed = -3 };

// The environment variable naming the file descriptor on which a starting viewer writes one
// byte once it runs and reports its own failures from there on.
inline constexpr const char* kReadyFdVariable = "VEMO_READY_FD";

// Starts program with args, not a child of the caller (so it leaves no zombie behind), its
// standard streams on /dev/null. Waits, at most kReadyWaitMs, until the program says it runs
// (see kReadyFdVariable) or ends: one that ends with a failure before that counts as Failed.
// A program that ends successfully, or is still running without a word, counts as started.
inline constexpr int kReadyWaitMs = 3000;
ViewerStart startDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace vemo::engine
