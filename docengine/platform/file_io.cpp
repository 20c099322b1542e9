/*
 * Loops over read and write so that short transfers and EINTR are retried; readSome stops early
 * only at the end of the file, and writeAll gives up on an error.
 */
#include "docengine/platform/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace vemo::platform {

ssize_t readSome(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, at + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero counts as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace vemo::platform
