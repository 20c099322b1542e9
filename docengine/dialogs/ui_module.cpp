/*
 * Loads the Qt window module once with dlopen from the library folder and hands out its parts.
 * Each request first runs the module's start entry, which readies a Qt application on this thread,
 * and then the requested entry. Any failure along the way gives null, plus a line on standard
 * error once per kind of window, and callers carry on without a window.
 */
#include "docengine/dialogs/ui_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

#include "docengine/platform/folders.h"

namespace vemo::dialogs {

namespace {

// Loaded once and kept: Qt keeps references into the module's code for the rest of the run.
void* module(std::string& whyNot) {
  static void* handle = nullptr;
  static std::string loadError;
  // A failed load keeps its error and is never retried, so later calls report the same reason.
  if (!handle && loadError.empty()) {
    const std::string path = platform::libraryFolder() + "libvemo32_qtui.so";
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) loadError = ::dlerror();
  }
  whyNot = loadError;
  return handle;
}

void noteOnce(const char* what, const std::string& why) {
  // Keyed by the kind of window, so only the first reason for each kind is printed; later reasons,
  // even different ones, are dropped.
  static std::set<std::string> noted;
  if (noted.insert(what).second)
    std::fprintf(stderr, "vemo32: cannot show the %s: %s\n", what, why.c_str());
}

}  // namespace

void* uiPart(const char* symbol, const char* what) {
  std::string why;
  void* handle = module(why);
  if (!handle) {
    noteOnce(what, why);
    return nullptr;
  }
  using Start = const char* (*)();
  using Part = void* (*)();
  auto start = reinterpret_cast<Start>(::dlsym(handle, "vemoUiStart"));
  auto part = reinterpret_cast<Part>(::dlsym(handle, symbol));
  if (!start || !part) {
    noteOnce(what, "libvemo32_qtui.so lacks its entry points");
    return nullptr;
  }
  // Start runs on every request, not only the first, so an application that could not start
  // earlier is tried again.
  if (const char* reason = start()) {
    noteOnce(what, reason);
    return nullptr;
  }
  return part();
}

}  // namespace vemo::dialogs
