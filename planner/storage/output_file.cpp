#include "planner/storage/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace torvane {

bool mayWriteOutput(const std::filesystem::path& file, std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // Absent (or a link to nothing): writing creates it.
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  why = "not a regular file";
  return false;
}

}  // namespace torvane
