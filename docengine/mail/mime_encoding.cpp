#include "docengine/mail/mime_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/platform/folders.h"

namespace vemo::mail {

namespace {

constexpr std::size_t kBlockBytes = 57;  // one Base64 line of 76 characters
constexpr int kBlocksPerCheck = 20;

void base64Line(const unsigned char* in, std::size_t n, std::string& out) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.clear();
  for (std::size_t i = 0; i < n; i += 3) {
    const unsigned v = in[i] << 16 | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
}

// The name shown for a file without a display name: what follows its last "/".
std::string baseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// A new part file vms00001.mim ... in the temporary folder, created here so no other process
// can take the name in between; empty when none could be made.
std::string newPartFile() {
  const std::string folder = platform::temporaryFolder();
  for (int i = 1; i <= 99999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "vms%05d.mim", i);
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void appendLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
}

}  // namespace

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const auto end = list.find_first_of(";,", start);
    items.push_back(trimSpaces(list.substr(start, end - start)));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

bool encodeFileToMime(const std::string& input, const std::string& output,
                      const std::string& displayName, const std::string& boundaryLine,
                      int32_t progress) {
  std::ifstream in(input, std::ios::binary);
  if (!in || !isRegularFile(input)) return false;
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  zqProgressSetZ(progress, 0, ("Encoding " + input).c_str());
  in.seekg(0, std::ios::end);
  const auto size = static_cast<double>(in.tellg());
  in.seekg(0);
  const auto total = static_cast<long long>(std::llround(size / kBlockBytes));
  std::string name = trimSpaces(displayName);
  if (name.empty()) name = baseName(input);
  // A line break in the name would start headers of its own.
  if (name.find_first_of("\r\n") != std::string::npos) return false;
  out << "Content-Type: application/octet-stream; name=\"" << name << "\"\r\n"
      << "Content-Transfer-Encoding: base64\r\n"
      << "Content-Disposition: attachment; filename=\"" << name << "\"\r\n\r\n";
  unsigned char block[kBlockBytes];
  std::string line;
  for (long long b = 0; in.peek() != std::char_traits<char>::eof(); ++b) {
    if (b % kBlocksPerCheck == 0) {
      if (zqProgressIsCancelled(progress)) return false;
      if (total > 0)
        zqProgressSetZ(progress, static_cast<int32_t>(std::llround(100.0 * b / total)),
                       ("Encoding Block " + std::to_string(b) + " of " + std::to_string(total) +
                        " in " + input)
                           .c_str());
    }
    in.read(reinterpret_cast<char*>(block), kBlockBytes);
    base64Line(block, static_cast<std::size_t>(in.gcount()), line);
    out << line << "\r\n";
  }
  if (in.bad()) return false;
  out << "\r\n" << boundaryLine << "\r\n";
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> composeBody(const std::string& note, const std::string& files,
                                     const std::string& displayNames, int32_t progress) {
  const std::string separator = std::string("--") + kBoundary;
  std::vector<std::string> lines = {separator, "Content-Type: text/plain; charset=\"us-ascii\"",
                                    "Content-Transfer-Encoding: 7bit", ""};
  std::string text = trimSpaces(note);
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at + 1, 1);
  for (char& c : text)
    if (c == '\n') c = '\r';
  for (std::size_t start = 0;;) {
    const auto end = text.find('\r', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }

  const auto names = splitList(displayNames);
  std::vector<std::pair<std::string, std::string>> attached;
  const auto items = splitList(files);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty() && isRegularFile(items[i]))
      attached.emplace_back(items[i], i < names.size() ? names[i] : std::string());
  if (attached.empty()) {
    lines.push_back(separator + "--");
    return lines;
  }
  lines.push_back(separator);
  bool closed = false;
  for (std::size_t j = 0; j < attached.size(); ++j) {
    const bool last = j + 1 == attached.size();
    const std::string part = newPartFile();
    if (part.empty()) continue;
    if (encodeFileToMime(attached[j].first, part, attached[j].second,
                         last ? separator + "--" : separator, progress)) {
      appendLines(part, lines);
      closed = last;
    }
    ::unlink(part.c_str());
  }
  // A last attachment that failed would leave the message without its closing line.
  if (!closed) {
    if (lines.back() == separator)
      lines.back() += "--";
    else
      lines.push_back(separator + "--");
  }
  return lines;
}

}  // namespace vemo::mail
