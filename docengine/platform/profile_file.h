// Reading settings files in the sections-and-keys form ("[section]", "key=value"), with the
// lookup rules programs expect of them: section and key names ignore case, values are trimmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::platform {

// True when a and b are equal but for ASCII case, as section, key and printer names compare.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The engine's system profile: $XDG_CONFIG_HOME/vemo/win.ini, else ~/.config/vemo/win.ini.
std::string systemProfilePath();

// The value of key in section of the file at path; nullopt when the file, the section or the
// key is missing. The first matching key of the first matching section wins.
std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key);

}  // namespace vemo::platform
