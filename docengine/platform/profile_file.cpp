#include "docengine/platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "docengine/platform/folders.h"

namespace vemo::platform {

namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

namespace {

std::optional<std::string_view> sectionName(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

std::optional<std::string_view> keyName(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() == ';') return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return trim(line.substr(0, eq));
}

// Creates every missing folder of path's parent, private to the owner.
bool makeParentFolders(const std::string& path) {
  for (auto slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return true;
}

std::vector<std::string> withEntries(std::vector<std::string> lines, std::string_view section,
                                     const ProfileEntries& entries) {
  std::size_t begin = lines.size(), end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = sectionName(lines[i]);
    if (!name) continue;
    if (begin != lines.size()) {
      end = i;
      break;
    }
    if (sameNameIgnoringCase(*name, section)) begin = i + 1;
  }
  if (begin == lines.size()) {
    lines.push_back("[" + std::string(section) + "]");
    begin = end = lines.size();
  }
  for (const auto& [key, value] : entries) {
    std::size_t i = begin;
    while (i < end && !(keyName(lines[i]) && sameNameIgnoringCase(*keyName(lines[i]), key))) ++i;
    if (i < end) {
      lines[i] = key + "=" + value;
      continue;
    }
    // New keys go after the section's last non-blank line.
    std::size_t at = end;
    while (at > begin && trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
    ++end;
  }
  return lines;
}

}  // namespace

std::string systemProfilePath() {
  return systemProfileFolder() + "win.ini";
}

std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string raw;
  bool inSection = false;
  while (std::getline(in, raw)) {
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      inSection = close != std::string_view::npos &&
                  sameNameIgnoringCase(trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const auto eq = line.find('=');
    if (eq != std::string_view::npos && sameNameIgnoringCase(trim(line.substr(0, eq)), key))
      return std::string(trim(line.substr(eq + 1)));
  }
  return std::nullopt;
}

std::string profilePath(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  if (sameNameIgnoringCase(name, "win.ini")) return systemProfilePath();
  return systemProfileFolder() + std::string(name);
}

bool writeProfileStrings(const std::string& path, std::string_view section,
                         const ProfileEntries& entries, bool ownerOnly, std::string& error) {
  std::vector<std::string> lines;
  mode_t mode = 0600;
  if (std::ifstream in(path); in) {
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777 & (ownerOnly ? 0700 : 07777);
  }
  lines = withEntries(std::move(lines), section, entries);

  const auto fail = [&](const char* what) {
    error = std::string(what) + " " + path + ": " + std::strerror(errno);
    return false;
  };
  if (!makeParentFolders(path)) return fail("cannot create the folder of");
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot write");
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  bool ok = ::fchmod(fd, mode) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  const int saved = errno;
  ::unlink(temp.c_str());
  errno = saved;
  return fail("cannot write");
}

}  // namespace vemo::platform
