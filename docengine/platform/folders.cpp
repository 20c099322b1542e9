/*
 * Derives the library's working folders from the environment and from the loaded code's own
 * location, each ending in a slash through withSlash.
 */
#include "docengine/platform/folders.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>

namespace vemo::platform {

namespace {

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return withSlash(tmp && *tmp ? tmp : "/tmp");
}

std::string systemProfileFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return withSlash(config) + "vemo/";
  const char* home = std::getenv("HOME");
  // With HOME unset, withSlash turns the empty text into "/", giving /.config/vemo/.
  return withSlash(home ? home : "") + ".config/vemo/";
}

std::string libraryFolder() {
  Dl_info info{};
  // dladdr on this function's own address finds the shared object or program it was loaded from.
  // realpath resolves links, so the folder returned is the real one.
  if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (!::realpath(info.dli_fname, resolved)) return {};
  const std::string path(resolved);
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace vemo::platform
