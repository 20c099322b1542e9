// Writes a key into arbitrary profile text and reads it back: what the writer accepts must read
// back as written (trimmed), every other line must stay as it was, and writing it again must
// change nothing. Input: the profile text, then section, key and value, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/platform/profile_file.h"

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// The writer replaces one line in place, inserts one, or appends a section and its key.
bool keepsTheOtherLines(std::string_view before, std::string_view after) {
  const auto old = lines(before), now = lines(after);
  if (now.size() < old.size() || now.size() > old.size() + 2) return false;
  std::size_t k = 0;
  while (k < old.size() && old[k] == now[k]) ++k;
  if (k == old.size()) return true;
  const std::size_t skip = now.size() - old.size();
  if (skip == 2) return false;
  for (std::size_t i = k + 1; i < old.size(); ++i)
    if (old[i] != now[i + skip]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::platform;
  std::vector<std::string_view> parts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (parts.size() < 3) {
    const auto nul = rest.find('\0');
    if (nul == std::string_view::npos) return 0;
    parts.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  const std::string_view text = parts[0], section = parts[1], key = parts[2], value = rest;
  const ProfileEntries entries = {{std::string(key), std::string(value)}};
  std::string result, again, error;
  if (!withProfileEntries(text, section, entries, result, error)) return 0;
  const auto read = profileValue(result, section, key);
  if (!read || *read != trimmed(value)) __builtin_trap();
  if (!keepsTheOtherLines(text, result)) __builtin_trap();
  if (!withProfileEntries(result, section, entries, again, error) || again != result)
    __builtin_trap();
  return 0;
}
