// Pictures: by file name, embedded per placement, or stored once and placed by number. The
// engine never decodes a picture; it copies bytes and records rectangles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <limits>
#include <optional>
#include <vector>

#include "docengine/engine/document_table.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;

namespace {

struct StoredPicture {
  uint64_t document = 0;  // serial of the document whose job file holds the bytes
  int32_t position = 0;   // where its bytes start in that job file
  int32_t length = 0;
};

// Process-wide, shared by all documents, never reset.
std::vector<StoredPicture>& pictureTable() {
  static std::vector<StoredPicture> table;
  return table;
}

// The whole picture file, or nullopt when it is missing, not a regular file, unreadable, or too
// large for the record's 32-bit length. Reading a device or a pipe could block for ever.
std::optional<jf::Bytes> readPictureFile(const char* name) {
  const std::string path(trimSpaces(textArg(name)));
  if (path.empty()) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<jf::Bytes> result;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size <= std::numeric_limits<int32_t>::max() / 2) {
    jf::Bytes bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == bytes.size()) result = std::move(bytes);
  }
  ::close(fd);
  return result;
}

}  // namespace

extern "C" {

void vpGraphic(int16_t doc, float x1, float y1, float x2, float y2, const char* file) {
  Document* d = findDocument(doc);
  const std::string_view name = trimSpaces(textArg(file));
  if (!d || name.empty()) return;
  // The viewer runs elsewhere: a name without a full path is kept as the caller meant it, in
  // the caller's working folder.
  std::string full(name);
  if (full.front() != '/') {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) full = (here / full).string();
  }
  d->write([&](jf::Bytes& out) { jf::appendGraphic(out, x1, y1, x2, y2, full); });
}

int16_t vpEmbedGraphic(int16_t doc, float x1, float y1, float x2, float y2, const char* file) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  const auto bytes = readPictureFile(file);
  if (!bytes) return 0;
  // Dropped, with the document cut, when the bytes would carry the file past its limit.
  const bool written = d->write([&](jf::Bytes& out) {
    jf::appendEmbedGraphicHead(out, x1, y1, x2, y2, static_cast<int32_t>(bytes->size()));
    out.insert(out.end(), bytes->begin(), bytes->end());
  });
  return written ? 1 : 0;
}

int32_t vpAddGraphic(int16_t doc, const char* file) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  const auto bytes = readPictureFile(file);
  if (!bytes) return 0;
  const auto length = static_cast<int32_t>(bytes->size());
  // One record, head and bytes, so a document cut at its size limit never ends inside it.
  const int32_t start = d->position();
  int32_t position = 0;
  const bool written = d->write([&](jf::Bytes& out) {
    const std::size_t before = out.size();
    jf::appendAddGraphicHead(out, length);
    position = start + static_cast<int32_t>(out.size() - before);
    out.insert(out.end(), bytes->begin(), bytes->end());
  });
  if (!written) return 0;
  pictureTable().push_back({d->serial, position, length});
  return static_cast<int32_t>(pictureTable().size());
}

int32_t vpDrawGraphic(int16_t doc, int32_t picture, float x1, float y1, float x2, float y2) {
  Document* d = findDocument(doc);
  const auto& table = pictureTable();
  if (!d || picture < 1 || static_cast<std::size_t>(picture) > table.size()) return 0;
  const StoredPicture& stored = table[static_cast<std::size_t>(picture - 1)];
  // The position means nothing in another document's job file.
  if (stored.document != d->serial) return 0;
  d->write([&](jf::Bytes& out) {
    jf::appendDrawGraphic(out, stored.position, stored.length, x1, y1, x2, y2);
  });
  return 1;
}

void vpStretchMode(int16_t doc, int32_t mode) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) { jf::appendStretchMode(out, mode); });
}

}  // extern "C"
