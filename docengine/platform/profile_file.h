// Reading settings files in the sections-and-keys form ("[section]", "key=value"), with the
// lookup rules programs expect of them: section and key names ignore case, values are trimmed.
//
// One grammar for reading and writing: a line, trimmed of spaces, tabs and CRs, that starts with
// "[" begins a section named by what follows up to "]" (or the line's end when there is none);
// one that starts with ";" is a comment; otherwise text before the first "=" is a key and the
// rest its value; other lines are kept but mean nothing. Profiles are regular files of at most
// kProfileByteLimit bytes: anything else (a FIFO, a device, a folder, a larger file) reads as
// missing and is never written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo::platform {

inline constexpr std::size_t kProfileByteLimit = 1 << 20;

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

// The same lookup in a profile's text.
std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// True when the file at path has the section (even an empty one).
bool profileHasSection(const std::string& path, std::string_view section);

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// Sets each key of entries in section (replacing the key's first line there, else adding it at
// the end of the section; the section is added when missing) and keeps every other line. The
// file is rewritten atomically, its folder created when missing; a symbolic link is followed and
// its target rewritten. A new file is readable by its owner only; with ownerOnly (it holds a
// secret) an existing file loses group and other access. False with error set when the file
// could not be written, or when a name or value cannot be stored so that it reads back (a line
// break anywhere, an empty section or key, "]" in the section, "=" in the key or a key that
// starts with "[" or ";"); the old file is then untouched.
bool writeProfileStrings(const std::string& path, std::string_view section,
                         const ProfileEntries& entries, bool ownerOnly, std::string& error);

// The text writeProfileStrings writes for a profile whose text is `text`; false with error set
// when a name or value cannot be stored, or the result would pass kProfileByteLimit.
bool withProfileEntries(std::string_view text, std::string_view section,
                        const ProfileEntries& entries, std::string& result, std::string& error);

}  // namespace vemo::platform
