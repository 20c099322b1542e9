#include "docengine/platform/profile_file.h"

#include <cstdlib>
#include <fstream>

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

std::string systemProfilePath() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/vemo/win.ini";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/vemo/win.ini";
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

}  // namespace vemo::platform
