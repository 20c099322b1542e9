/*
 * Reads the descriptor number the engine passes in VEMO_READY_FD and keeps it in a file-level
 * variable once it is checked. tellEngineReady writes the single byte, closes the descriptor and
 * forgets both the number and the variable, so later calls do nothing.
 */
#include "viewer/engine_ready.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vemo::viewer {

namespace {

constexpr const char* kVariable = "VEMO_READY_FD";
int readyFd = -1;

// Only 3 to 65535 are accepted, so standard input, output and error are never used. The descriptor
// must be a FIFO that is not open read-only.
bool isInheritedWritablePipe(long fd) {
  if (fd < 3 || fd > 65535) return false;
  struct stat st {};
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace

void claimEngineReadyPipe() {
  const char* named = std::getenv(kVariable);
  if (!named) return;
  char* end = nullptr;
  // end must have moved and reached the terminator, so an empty text, "5x" or " 5 " is refused.
  const long fd = std::strtol(named, &end, 10);
  // The variable stays while the pipe does, so the window program this one may become finds it.
  if (end != named && *end == '\0' && isInheritedWritablePipe(fd)) {
    readyFd = static_cast<int>(fd);
  } else {
    ::unsetenv(kVariable);
  }
}

void tellEngineReady() {
  if (readyFd < 0) return;
  ::unsetenv(kVariable);
  // The result of the write is ignored; the descriptor is closed either way.
  const char ready = 1;
  (void)!::write(readyFd, &ready, 1);
  ::close(readyFd);
  // Reset so that a second call does nothing.
  readyFd = -1;
}

}  // namespace vemo::viewer
