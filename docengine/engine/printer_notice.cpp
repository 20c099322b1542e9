#include "docengine/engine/printer_notice.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "docengine/platform/folders.h"

namespace vemo::engine {

namespace {

// True when the process has a live QCoreApplication (its static instance pointer is set).
bool qtApplicationRunning() {
  void* self = ::dlsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE");
  return self && *static_cast<void**>(self) != nullptr;
}

bool showThroughQt() {
  if (!qtApplicationRunning()) return false;
  const std::string helper = platform::libraryFolder() + "libvemo32_qtnotice.so";
  void* module = ::dlopen(helper.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  using Show = int (*)(const char*, const char*);
  auto show = reinterpret_cast<Show>(::dlsym(module, "vemoShowInformation"));
  // The module stays loaded: Qt may keep references to its code after the box closes.
  return show && show(kNoPrinterCaption, kNoPrinterText) != 0;
}

}  // namespace

void showNoPrinterNotice() {
  if (showThroughQt()) return;
  std::fprintf(stderr, "%s: %s\n", kNoPrinterCaption, kNoPrinterText);
}

}  // namespace vemo::engine
