// Whole reads and writes on a file descriptor, across short transfers and signals.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vemo::platform {

// Reads up to size bytes, fewer only at the end of the file; the count read, or -1 on an error.
ssize_t readSome(int fd, void* data, std::size_t size);

// Writes all size bytes; false on an error.
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace vemo::platform
