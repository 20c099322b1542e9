/*
 * Finds libvemo32.so at run time, trying the running program's own folder before the dynamic
 * linker's search, and resolves the nine report calls by name into a VemoCalls table. bindVemo32
 * keeps a successful binding in a function-local static and retries after a failure;
 * bindVemo32From does the loading each time it is called.
 */
#include "planner/reports/vemo_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace torvane {

namespace {

std::string programFolder() {
  char path[PATH_MAX];
  // readlink does not add a terminating null, so the returned length sets the string; a failure
  // gives an empty folder, and the caller then skips that candidate.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

template <typename F>
bool bind(void* library, F& target, const char* name) {
  target = reinterpret_cast<F>(::dlsym(library, name));
  return target != nullptr;
}

}  // namespace

std::vector<std::string> vemoLibraryCandidates() {
  std::vector<std::string> candidates;
  if (const std::string folder = programFolder(); !folder.empty()) {
    candidates.push_back(folder + "/libvemo32.so");
  }
  candidates.push_back("libvemo32.so");
  return candidates;
}

VemoBinding bindVemo32From(const std::vector<std::string>& candidates) {
  void* library = nullptr;
  for (const std::string& name : candidates) {
    library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) break;
  }
  if (!library) return {{}, kEngineNotFound};

  VemoCalls c{};
  // && stops at the first missing name, and the half-filled table is thrown away with the library
  // closed.
  const bool complete =
      bind(library, c.vpStartDoc, "vpStartDoc") && bind(library, c.vpNewPage, "vpNewPage") &&
      bind(library, c.vpEndDoc, "vpEndDoc") && bind(library, c.vpFont, "vpFont") &&
      bind(library, c.vpText, "vpText") && bind(library, c.vpWrapText, "vpWrapText") &&
      bind(library, c.vpPageNo, "vpPageNo") && bind(library, c.vpLine, "vpLine") &&
      bind(library, c.vpRect, "vpRect");
  if (!complete) {
    ::dlclose(library);
    return {{}, kEngineCallMissing};
  }
  return {c, 0};
}

VemoBinding bindVemo32() {
  // Starts out as an error, so the first call always tries to bind.
  static VemoBinding bound{{}, kEngineNotFound};
  if (bound.error != 0) bound = bindVemo32From(vemoLibraryCandidates());
  return bound;
}

}  // namespace torvane
