// vpSelfExtract: a program file with a finished job file joined to it, followed by the program's
// size and a marker, so that the program, started, finds the document it carries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>

#include "docengine/engine/utf8_text.h"
#include "docengine/engine/viewer_launch.h"
#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_records.h"
#include "docengine/platform/file_io.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;
using vemo::platform::readSome;
using vemo::platform::writeAll;

namespace {

constexpr std::string_view kMarker = "VEMO_SELF_EXTRACT";
// The viewer is a few megabytes; a program far larger is not one worth copying in full.
constexpr off_t kProgramLimit = 64 << 20;

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Copies everything left in `from` to `to`; the byte count, or -1 on an error.
int64_t copyRest(int from, int to) {
  std::array<uint8_t, std::size_t{64} * 1024> buffer;
  int64_t total = 0;
  for (;;) {
    const ssize_t n = readSome(from, buffer.data(), buffer.size());
    if (n < 0) return -1;
    if (n == 0) return total;
    if (!writeAll(to, buffer.data(), static_cast<std::size_t>(n))) return -1;
    total += n;
  }
}

int openRegular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The job's header; nullopt when the file does not start with the header of a finished job.
std::optional<jf::JobHeader> readJobHeader(int job) {
  std::array<uint8_t, jf::kHeaderSize> head{};
  if (readSome(job, head.data(), head.size()) != static_cast<ssize_t>(head.size()))
    return std::nullopt;
  const jf::JobHeader header = jf::decodeHeader(head);
  if (jf::fixedText(header.formatVersion) != jf::kFormatVersion || header.docState != jf::kDocEnded)
    return std::nullopt;
  return header;
}

// Writes program, header and the rest of the job into out; false on a read or write error.
bool join(int program, jf::JobHeader header, int job, int out) {
  const int64_t programSize = copyRest(program, out);
  if (programSize < 0 || programSize > std::numeric_limits<int32_t>::max()) return false;
  header.selfContained = 1;
  header.programSize = static_cast<int32_t>(programSize);
  const auto encoded = jf::encodeHeader(header);
  if (!writeAll(out, encoded.data(), encoded.size()) || copyRest(job, out) < 0) return false;
  jf::Bytes trailer;
  jf::putI32(trailer, static_cast<int32_t>(programSize));
  jf::putText(trailer, kMarker);
  return writeAll(out, trailer.data(), trailer.size()) && ::fsync(out) == 0;
}

}  // namespace

extern "C" {

int16_t vpSelfExtract(const char* jobFile, const char* program, const char* output,
                      const char* /*reserved*/) {
  const std::string jobPath(trimSpaces(textArg(jobFile)));
  const std::string outPath(trimSpaces(textArg(output)));
  std::string programPath(trimSpaces(textArg(program)));
  if (programPath.empty()) programPath = viewerProgram();
  struct stat st {};
  if (jobPath.empty() || ::stat(jobPath.c_str(), &st) != 0) return VP_EXTRACT_NO_JOB;
  if (::lstat(outPath.c_str(), &st) == 0) return VP_EXTRACT_OUTPUT_EXISTS;
  if (outPath.empty()) return VP_EXTRACT_CANNOT_CREATE;

  const FileHandle job(openRegular(jobPath));
  const std::optional<jf::JobHeader> header = job.ok() ? readJobHeader(job.get()) : std::nullopt;
  if (!header) return VP_EXTRACT_BAD_JOB;
  // Created here or not at all: an existing file is never overwritten.
  const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (outFd < 0) return errno == EEXIST ? VP_EXTRACT_OUTPUT_EXISTS : VP_EXTRACT_CANNOT_CREATE;
  const FileHandle out(outFd);
  const FileHandle prog(programPath.empty() ? -1 : openRegular(programPath));
  struct stat programStat {};
  int16_t result = VP_OK;
  if (!prog.ok() || ::fstat(prog.get(), &programStat) != 0 || programStat.st_size > kProgramLimit)
    result = VP_EXTRACT_NO_PROGRAM;
  else if (!join(prog.get(), *header, job.get(), out.get()))
    result = VP_EXTRACT_CANNOT_CREATE;
  // A half-made file would only stand in the way of the next attempt.
  if (result != VP_OK) ::unlink(outPath.c_str());
  return result;
}

}  // extern "C"
