/*
 * Reads and rewrites INI-style profiles. parseLine classifies each line as a section header, a
 * key=value line or something else. profileValue and profileHasSection scan those lines, matching
 * names without regard to ASCII case. Writing first checks that names and values can be stored.
 * withEntries then replaces or inserts keys in the first matching section, or appends the section.
 * writeProfileStrings writes the result to a temporary file beside the target and renames it over
 * the target, following a symbolic link so the link survives. Files are read only when they are
 * regular files within kProfileByteLimit.
 */
#include "docengine/platform/profile_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "docengine/platform/folders.h"

namespace vemo::platform {

namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// What one line of a profile is, by the grammar the header describes.
struct Line {
  enum class Kind { Other, Section, Key } kind = Kind::Other;
  std::string_view name;   // the section or key name, trimmed
  std::string_view value;  // a key's value, trimmed
};

Line parseLine(std::string_view raw) {
  const std::string_view line = trim(raw);
  // Blank lines and lines starting with ';' are comments and yield Kind::Other.
  if (line.empty() || line.front() == ';') return {};
  if (line.front() == '[') {
    const auto close = line.find(']');
    // A header without ']' takes the rest of the line as its name, so "[fonts" names fonts. Any
    // text after ']' is ignored.
    return {Line::Kind::Section, trim(line.substr(1, close == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : close - 1)),
            {}};
  }
  const auto eq = line.find('=');
  // Only the first '=' splits the line: "a=b=c" has key a and value "b=c".
  if (eq == std::string_view::npos) return {};
  return {Line::Kind::Key, trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

enum class Read { Done, Missing, Refused };

// The whole profile, from a regular file of bounded size only. O_NONBLOCK keeps a FIFO from
// waiting for a writer before it is refused.
Read readProfile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // Only a file that does not exist counts as Missing. Any other open failure, such as missing
  // permission, is Refused.
  if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Refused;
  struct stat st {};
  Read result = Read::Refused;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) <= kProfileByteLimit) {
    // One byte more than the file holds shows whether it grew while being read.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    // EINTR is retried by counting it as zero bytes read; reaching the end of the file ends the
    // loop.
    for (ssize_t n; got < text.size(); got += static_cast<std::size_t>(n)) {
      n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) n = 0;
      else if (n <= 0) break;
    }
    // A file that grew while being read is refused rather than read without bound.
    if (got <= static_cast<std::size_t>(st.st_size)) {
      text.resize(got);
      result = Read::Done;
    }
  }
  ::close(fd);
  return result;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // A final newline adds no empty last line: "a\nb\n" gives two lines.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Creates every missing folder of path's parent, private to the owner.
bool makeParentFolders(const std::string& path) {
  // The search starts at index 1, which skips the root slash of an absolute path, and the last
  // component, the file itself, is not created. For /h/u/vemo/win.ini it makes /h, /h/u and
  // /h/u/vemo, accepting each one that already exists.
  for (auto slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return true;
}

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Why section, key and value cannot be written so that they read back; empty when they can.
std::string unstorable(std::string_view section, std::string_view key, std::string_view value) {
  // These rules mirror parseLine. A ']' would end the header early, and a key starting with '[' or
  // ';' or holding '=' would read back as a header, a comment or a different key.
  if (section.empty() || section.find(']') != std::string_view::npos || hasLineBreak(section))
    return "a profile cannot hold the section name";
  if (key.empty() || key.front() == '[' || key.front() == ';' ||
      key.find('=') != std::string_view::npos || hasLineBreak(key))
    return "a profile cannot hold the key name";
  // A value may hold '=' or ';', because parseLine splits at the first '=' only. Surrounding
  // blanks are trimmed when written.
  if (hasLineBreak(value)) return "a profile cannot hold a value with a line break";
  return {};
}

std::vector<std::string> withEntries(const std::vector<std::string_view>& old,
                                     std::string_view section, const ProfileEntries& entries) {
  std::vector<std::string> lines(old.begin(), old.end());
  // The section's lines are [begin, end); found tells a section that ends the file from none.
  bool found = false;
  std::size_t begin = lines.size(), end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = parseLine(lines[i]);
    if (line.kind != Line::Kind::Section) continue;
    // Only the first matching section is edited. It ends at the next header of any name.
    if (found) {
      end = i;
      break;
    }
    if (sameNameIgnoringCase(line.name, section)) {
      found = true;
      begin = i + 1;
    }
  }
  if (!found) {
    // A missing section is appended at the end of the file, and its range starts empty right after
    // the new header.
    lines.push_back("[" + std::string(section) + "]");
    begin = end = lines.size();
  }
  for (const auto& [rawKey, rawValue] : entries) {
    const std::string entry = std::string(trim(rawKey)) + "=" + std::string(trim(rawValue));
    const std::string_view key = trim(rawKey);
    std::size_t i = begin;
    // Keys are looked up only within the section, ignoring case. An existing key is replaced in
    // place by the trimmed "key=value" line.
    while (i < end && !(parseLine(lines[i]).kind == Line::Kind::Key &&
                        sameNameIgnoringCase(parseLine(lines[i]).name, key)))
      ++i;
    if (i < end) {
      lines[i] = entry;
      continue;
    }
    // New keys go after the section's last non-blank line.
    std::size_t at = end;
    while (at > begin && trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    // end grows, so later entries in the same call see this line and insert after it.
    ++end;
  }
  return lines;
}

// The file a write lands in: a symbolic link's target, so the link stays a link.
bool writeTarget(const std::string& path, std::string& target) {
  struct stat st {};
  // A path that is not a link, or does not exist yet, is written as given.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = path;
    return true;
  }
  char resolved[PATH_MAX];
  // realpath fails when the link's target does not exist, so nothing is written through a dangling
  // link.
  if (!::realpath(path.c_str(), resolved)) return false;
  target = resolved;
  return true;
}

}  // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Case folding covers ASCII letters only. Every other byte, UTF-8 included, must match
    // exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string systemProfilePath() {
  return systemProfileFolder() + "win.ini";
}

std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  // Section and key are trimmed to match the trimmed names that parseLine yields.
  section = trim(section);
  key = trim(key);
  bool inSection = false;
  for (const std::string_view raw : linesOf(text)) {
    const Line line = parseLine(raw);
    // Every header resets inSection, so the key is found in any section of the matching name, and
    // the first match in file order wins.
    if (line.kind == Line::Kind::Section)
      inSection = sameNameIgnoringCase(line.name, section);
    else if (inSection && line.kind == Line::Kind::Key && sameNameIgnoringCase(line.name, key))
      return std::string(line.value);
  }
  return std::nullopt;
}

std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key) {
  std::string text;
  if (readProfile(path, text) != Read::Done) return std::nullopt;
  return profileValue(text, section, key);
}

bool withProfileEntries(std::string_view text, std::string_view section,
                        const ProfileEntries& entries, std::string& result, std::string& error) {
  section = trim(section);
  for (const auto& [key, value] : entries)
    if (std::string why = unstorable(section, trim(key), value); !why.empty()) {
      error = why;
      return false;
    }
  result.clear();
  // Each line is written with a newline, so a file without a final newline gains one. A line
  // ending in CR keeps it.
  for (const auto& line : withEntries(linesOf(text), section, entries)) result += line + "\n";
  // The limit is applied to the result, so a file written here can always be read back by
  // readProfile.
  if (result.size() > kProfileByteLimit) {
    error = "it would grow past 1 MiB";
    return false;
  }
  return true;
}

bool profileHasSection(const std::string& path, std::string_view section) {
  std::string text;
  if (readProfile(path, text) != Read::Done) return false;
  for (const std::string_view raw : linesOf(text))
    if (const Line line = parseLine(raw);
        line.kind == Line::Kind::Section && sameNameIgnoringCase(line.name, trim(section)))
      return true;
  return false;
}

std::string profilePath(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  // A name without a slash is taken from the profile folder. "WIN.INI" in any case maps to the
  // system profile.
  if (sameNameIgnoringCase(name, "win.ini")) return systemProfilePath();
  return systemProfileFolder() + std::string(name);
}

bool writeProfileStrings(const std::string& path, std::string_view section,
                         const ProfileEntries& entries, bool ownerOnly, std::string& error) {
  std::string target;
  if (!writeTarget(path, target)) {
    error = "cannot follow the link " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string old;
  mode_t mode = 0600;
  // A file that exists but cannot be read is never replaced, so content that was not read cannot
  // be lost.
  switch (readProfile(target, old)) {
    case Read::Refused:
      error = "cannot rewrite " + target + ": not a readable regular file of at most 1 MiB";
      return false;
    case Read::Done: {
      struct stat st {};
      if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777 & (ownerOnly ? 0700 : 07777);
      break;
    }
    case Read::Missing:
      break;
  }
  std::string text;
  if (!withProfileEntries(old, section, entries, text, error)) {
    error = "cannot write " + target + ": " + error;
    return false;
  }

  const auto fail = [&](const char* what) {
    error = std::string(what) + " " + target + ": " + std::strerror(errno);
    return false;
  };
  if (!makeParentFolders(target)) return fail("cannot create the folder of");
  // The temporary file sits beside the target, so rename stays within one file system and replaces
  // the target in a single step. Readers see either the old file or the new one.
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot write");
  // The mode is set before any bytes are written, replacing the 0600 that mkstemp creates the file
  // with.
  bool ok = ::fchmod(fd, mode) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // fsync runs before rename, so the new contents are on disk before they replace the old file.
  ok = ok && ::fsync(fd) == 0;
  // close runs even after a failure, and an error from close also fails the write.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  // errno is saved across unlink, so the message reports the failure of the write or the rename.
  const int saved = errno;
  ::unlink(temp.c_str());
  errno = saved;
  return fail("cannot write");
}

}  // namespace vemo::platform
