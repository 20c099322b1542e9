/*
 * Finds the per-user folder for the plan file and creates it when it is missing. The base is
 * XDG_DATA_HOME when it is absolute, or otherwise home/.local/share, and "Marlowen" is added to
 * it. The result is an empty path, with the reason, when no home is found or the folder cannot be
 * made.
 */
#include "planner/storage/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace torvane {

namespace fs = std::filesystem;

namespace {
fs::path homeFolder() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return {};
}

fs::path dataHome() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const fs::path home = homeFolder();
  return home.empty() ? fs::path() : home / ".local" / "share";
}
}  // namespace

fs::path dataFolder(std::string* why) {
  const fs::path base = dataHome();
  if (base.empty()) {
    if (why != nullptr) *why = "no home folder to keep the plan in";
    return {};
  }
  fs::path folder = base / "Marlowen";
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return folder;
  if (fs::create_directories(folder, ec)) {
    // Only the last folder is made owner-only; parents created on the way keep the default mode.
    fs::permissions(folder, fs::perms::owner_all, ec);
    return folder;
  }
  if (fs::is_directory(folder)) return folder;  // made meanwhile by another run
  if (why != nullptr)
    *why = "cannot create " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
  return {};
}

fs::path planFilePath(std::string* why) {
  const fs::path folder = dataFolder(why);
  return folder.empty() ? fs::path() : folder / kPlanFileName;
}

}  // namespace torvane
