// Reading settings files in the sections-and-keys form ("[section]", "key=value"), with the
// lookup rules programs expect of them: section and key names ignore case, values are trimmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo::platform {

// True when a and b are equal but for ASCII case, as section, key and printer names compare.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The engine's system profile: $XDG_CONFIG_HOME/vemo/win.ini, else ~/.config/vemo/win.ini.
std::string systemProfilePath();

// Where a profile named by a program lives: "win.ini" is the system profile, a bare name lies
// beside it, and a name with a "/" is a path as given.
std::string profilePath(std::string_view name);

// The value of key in section of the file at path; nullopt when the file, the section or the
// key is missing. The first matching key of the first matching section wins.
std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key);

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// Sets each key of entries in section (replacing the key's first line there, else adding it at
// the end of the section; the section is added when missing) and keeps every other line. The
// file is rewritten atomically, its folder created when missing. A new file is readable by its
// owner only; with ownerOnly (it holds a secret) an existing file loses group and other access.
// False with error set when the file could not be written; the old file is then untouched.
bool writeProfileStrings(const std::string& path, std::string_view section,
                         const ProfileEntries& entries, bool ownerOnly, std::string& error);

}  // namespace vemo::platform
