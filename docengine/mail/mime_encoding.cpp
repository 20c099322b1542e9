/*
 * Builds the MIME body of an outgoing message, and writes single attachment parts to named files.
 * composeBody adds the text part's lines to a MessageBody, then runs encodePart on each attachment
 * into an anonymous temporary part file that the body takes over and reads back line by line when
 * the message goes out. encodeFileToMime runs the same encodePart into a named output file. Output
 * goes through PartWriter, which buffers lines ended by CR LF and counts lines and bytes so the
 * body knows its size without rereading its files.
 */
#include "docengine/mail/mime_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_headers.h"
#include "docengine/platform/file_io.h"
#include "docengine/platform/folders.h"

namespace vemo::mail {

using platform::readSome;
using platform::writeAll;

namespace {

constexpr std::size_t kBlockBytes = 57;  // one Base64 line of 76 characters
constexpr int kBlocksPerCheck = 20;
// 57 × 1152 = 65664 bytes, a whole number of blocks: with full reads only the file's last block
// can be short and padded.
constexpr std::size_t kIoBytes = kBlockBytes * 1152;  // about 64 KiB, whole blocks

// The name shown for a file without a display name: what follows its last "/".
std::string baseName(const std::string& path) {
  // Without a "/", rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A readable regular file opened for reading, or -1. O_NONBLOCK keeps a FIFO from waiting for
// a writer before it can be refused.
int openRegular(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Closes a file descriptor when it goes.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Lines out to a file through one buffer, counted.
class PartWriter {
 public:
  explicit PartWriter(int fd) : m_fd(fd) {}
  void line(std::string_view text) {
    m_buffer.append(text);
    m_buffer.append("\r\n");
    ++lines;
    // Writing waits until the buffer reaches kIoBytes, so the caller must flush at the end.
    if (m_buffer.size() >= kIoBytes) flush();
  }
  bool flush() {
    // Once a write fails m_ok stays false and later buffers are dropped unwritten, though bytes
    // still counts them.
    m_ok = m_ok && writeAll(m_fd, m_buffer.data(), m_buffer.size());
    bytes += m_buffer.size();
    m_buffer.clear();
    return m_ok;
  }
  bool ok() const { return m_ok; }
  std::size_t lines = 0;
  uint64_t bytes = 0;

 private:
  int m_fd;
  std::string m_buffer;
  bool m_ok = true;
};

enum class Encoded { Done, ReadFailed, WriteFailed, Cancelled };

// The part of the open regular file `in` (shown as path, `size` bytes) written to out.
Encoded encodePart(int in, uint64_t size, const std::string& path, const std::string& name,
                   const std::string& boundaryLine, int32_t progress, PartWriter& out) {
  zqProgressSetZ(progress, 0, ("Encoding " + path).c_str());
  // Blocks rounded to nearest for progress: 100 bytes is 1.75 and shows as 2, while 20 bytes
  // rounds to 0 and no percent is shown.
  const auto total = static_cast<long long>(std::llround(static_cast<double>(size) / kBlockBytes));
  for (const auto& header : attachmentHeaders(name)) out.line(header);
  out.line("");
  std::string buffer(kIoBytes, '\0');
  std::string line;
  long long b = 0;
  int shown = -1;
  for (;;) {
    const ssize_t got = readSome(in, buffer.data(), buffer.size());
    if (got < 0) return Encoded::ReadFailed;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += kBlockBytes, ++b) {
      // Every 20 blocks (1140 input bytes), block 0 included, so a cancel is seen before the first
      // line is encoded.
      if (b % kBlocksPerCheck == 0) {
        // Handle 0 is no window at all: nothing to cancel it.
        if (progress != 0 && zqProgressIsCancelled(progress)) return Encoded::Cancelled;
        if (!out.ok()) return Encoded::WriteFailed;
        // The window follows whole percents; redrawing it more often costs more than encoding.
        const int percent = total > 0 ? static_cast<int>(std::llround(100.0 * b / total)) : 0;
        if (total > 0 && percent != shown) {
          shown = percent;
          zqProgressSetZ(progress, percent,
                         ("Encoding Block " + std::to_string(b) + " of " + std::to_string(total) +
                          " in " + path)
                             .c_str());
        }
      }
      const std::size_t n = std::min(kBlockBytes, static_cast<std::size_t>(got) - at);
      base64Into(reinterpret_cast<const unsigned char*>(buffer.data() + at), n, line);
      out.line(line);
    }
    // A read shorter than the buffer ends the file; a file whose size is a multiple of the buffer
    // ends on a read of 0 bytes.
    if (static_cast<std::size_t>(got) < buffer.size()) break;
  }
  out.line("");
  out.line(boundaryLine);
  return out.flush() ? Encoded::Done : Encoded::WriteFailed;
}

// A new part file vms00001.mim ... in the temporary folder, taken with O_EXCL so no other
// process can have the name, then unlinked at once; -1 when none could be made.
int newPartFile() {
  const std::string folder = platform::temporaryFolder();
  for (int i = 1; i <= 99999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "vms%05d.mim", i);
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::unlink(path.c_str());
      return fd;
    }
    // Any error other than an existing name ends the search at once.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Reads a part file back line by line from its start.
bool forEachPartLine(int fd, const std::function<bool(std::string_view)>& visit) {
  // Reading always restarts at offset 0, so a part can be read again on a later pass.
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  std::string buffer, pending;
  buffer.resize(kIoBytes);
  for (;;) {
    const ssize_t got = readSome(fd, buffer.data(), buffer.size());
    if (got < 0) return false;
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
      std::string_view line = chunk.substr(0, end);
      // pending holds the start of a line cut off at the end of the previous read; both halves are
      // joined before visit sees them.
      if (!pending.empty()) {
        pending.append(line);
        line = pending;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!visit(line)) return false;
      pending.clear();
      chunk.remove_prefix(end + 1);
    }
    pending.append(chunk);
    // Leftover text without a LF at the end fails the read; PartWriter ends every line in CR LF,
    // so a complete part leaves none.
    if (static_cast<std::size_t>(got) < buffer.size()) return pending.empty();
  }
}

}  // namespace

PartFile::~PartFile() {
  if (m_fd >= 0) ::close(m_fd);
}

PartFile::PartFile(PartFile&& other) noexcept
    : lines(other.lines), bytes(other.bytes), m_fd(std::exchange(other.m_fd, -1)) {}

PartFile& PartFile::operator=(PartFile&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    lines = other.lines;
    bytes = other.bytes;
  }
  return *this;
}

void MessageBody::addLine(std::string line) {
  ++m_lines;
  // The 2 counts the CR LF each line gets, matching PartWriter's byte count for part files.
  m_bytes += line.size() + 2;
  m_pieces.emplace_back(std::move(line));
}

void MessageBody::addPart(PartFile part) {
  m_lines += part.lines;
  m_bytes += part.bytes;
  m_pieces.emplace_back(std::move(part));
}

bool MessageBody::forEachLine(const std::function<bool(std::string_view)>& visit) const {
  for (const auto& piece : m_pieces) {
    if (const auto* line = std::get_if<std::string>(&piece)) {
      if (!visit(*line)) return false;
    } else if (!forEachPartLine(std::get<PartFile>(piece).fd(), visit)) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const auto end = list.find_first_of(";,", start);
    // Adjacent separators give empty items: "a;,b" is "a", "", "b", and "" is one empty item.
    items.push_back(trimSpaces(list.substr(start, end - start)));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

void base64Into(const unsigned char* in, std::size_t n, std::string& out) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.clear();
  for (std::size_t i = 0; i < n; i += 3) {
    // Bytes past n read as zero and their characters become "=": one byte "M" gives "TQ==".
    const unsigned v = in[i] << 16 | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
}

std::string quotedParameter(std::string_view value) {
  std::string quoted = "\"";
  for (const char c : value) {
    // For example, a"b becomes "a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool encodeFileToMime(const std::string& input, const std::string& output,
                      const std::string& displayName, const std::string& boundaryLine,
                      int32_t progress) {
  std::string name = trimSpaces(displayName);
  if (name.empty()) name = baseName(input);
  // A line break in the name or the boundary would start headers of their own.
  if (hasLineBreak(name) || hasLineBreak(boundaryLine)) return false;
  struct stat in {};
  const int inFd = openRegular(input, in);
  if (inFd < 0) return false;
  const OpenFile inFile{inFd};
  bool created = true;
  // O_EXCL tells a new file apart from one already there, which is checked before it is truncated.
  int outFd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
  if (outFd < 0 && errno == EEXIST) {
    created = false;
    outFd = ::open(output.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (outFd < 0) return false;
  const OpenFile outFile{outFd};
  struct stat out {};
  // Written over only when it is a regular file and not the input itself.
  if (!created && (::fstat(outFd, &out) != 0 || !S_ISREG(out.st_mode) ||
                   (out.st_dev == in.st_dev && out.st_ino == in.st_ino)))
    return false;
  PartWriter writer(outFd);
  // Truncating comes after every check, so a refused output is left as it was.
  const bool done = ::ftruncate(outFd, 0) == 0 &&
                    encodePart(inFd, static_cast<uint64_t>(in.st_size), input, name, boundaryLine,
                               progress, writer) == Encoded::Done;
  // The output is removed on failure even when it existed before, since it may already be
  // truncated.
  if (!done) ::unlink(output.c_str());
  return done;
}

int32_t checkAttachments(const std::string& files) {
  for (const std::string& item : splitList(files)) {
    if (item.empty()) continue;
    struct stat st {};
    const int fd = openRegular(item, st);
    if (fd < 0) return VM_BAD_ATTACHMENT;
    ::close(fd);
  }
  return 0;
}

int32_t composeBody(const std::string& note, const std::string& files,
                    const std::string& displayNames, int32_t progress, MessageBody& body) {
  const std::string separator = std::string("--") + kBoundary;
  for (const char* line : {separator.c_str(), "Content-Type: text/plain; charset=utf-8",
                           "Content-Transfer-Encoding: quoted-printable", ""})
    body.addLine(line);
  // Line ends (CR LF, CR, LF) become CR in one pass, so "\r\n\n" stays two of them.
  const std::string trimmed = trimSpaces(note);
  std::string text;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    // For example "a\r\n\nb" becomes "a\r\rb", giving the lines "a", "" and "b".
    if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
    text += trimmed[i] == '\n' ? '\r' : trimmed[i];
  }
  std::vector<std::string> encoded;
  // Text ending in a line end yields a final empty piece after the last CR.
  for (std::size_t start = 0;;) {
    const auto end = text.find('\r', start);
    appendQuotedPrintable(std::string_view(text).substr(start, end - start), encoded);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (auto& line : encoded) body.addLine(std::move(line));

  const auto names = splitList(displayNames);
  std::vector<std::pair<std::string, std::string>> attached;
  const auto items = splitList(files);
  // Names pair with items by position, empty items included: files "a;;b" with names "x;y;z" name
  // b as "z".
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty())
      attached.emplace_back(items[i], i < names.size() ? names[i] : std::string());
  // Without attachments the closing boundary follows the note directly.
  if (attached.empty()) {
    body.addLine(separator + "--");
    return 0;
  }
  body.addLine(separator);
  for (std::size_t j = 0; j < attached.size(); ++j) {
    const auto& [path, displayName] = attached[j];
    std::string name = displayName.empty() ? baseName(path) : displayName;
    if (hasLineBreak(name)) return VM_LINE_BREAK;
    struct stat st {};
    const int inFd = openRegular(path, st);
    if (inFd < 0) return VM_BAD_ATTACHMENT;
    const OpenFile in{inFd};
    PartFile part(newPartFile());
    if (part.fd() < 0) return VM_PART_FILE;
    PartWriter writer(part.fd());
    // Each part ends with the boundary opening the next, the last with the closing one ending in
    // "--". An error returns at once: parts already added stay in body, and the unfinished part
    // file closes with part.
    switch (encodePart(inFd, static_cast<uint64_t>(st.st_size), path, name,
                       j + 1 < attached.size() ? separator : separator + "--", progress, writer)) {
      case Encoded::Cancelled:
        return VM_CANCELLED;
      case Encoded::ReadFailed:
        return VM_BAD_ATTACHMENT;
      case Encoded::WriteFailed:
        return VM_PART_FILE;
      case Encoded::Done:
        break;
    }
    // The writer's counts go to the part so MessageBody can total lines and bytes without reading
    // the file.
    part.lines = writer.lines;
    part.bytes = writer.bytes;
    body.addPart(std::move(part));
  }
  return 0;
}

}  // namespace vemo::mail
