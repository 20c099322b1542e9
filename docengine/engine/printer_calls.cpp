// The printer list and the document's chosen printer.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docengine/engine/document_table.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"
#include "docengine/platform/counted_text.h"
#include "docengine/platform/printer_list.h"
#include "docengine/platform/profile_file.h"

using namespace vemo::engine;

namespace {

// Caches the installed printer names so each call does not query the platform again.
struct PrinterList {
  bool built = false;
  std::vector<std::string> names;
};

PrinterList& printerList() {
  static PrinterList list;
  return list;
}

// Built by the first call that needs it, rebuilt only by vpPrinterCount.
const std::vector<std::string>& printers() {
  // Only the first call, or the first after vpPrinterCount, queries the platform.
  PrinterList& list = printerList();
  if (!list.built) {
    list.names = vemo::platform::installedPrinters();
    list.built = true;
  }
  return list.names;
}

const std::string* printerAt(int16_t index) {
  const auto& names = printers();
  // Indices are 1-based; 0 or one past the end gives nullptr.
  if (index < 1 || static_cast<std::size_t>(index) > names.size()) return nullptr;
  return &names[static_cast<std::size_t>(index - 1)];
}

}  // namespace

extern "C" {

int32_t vpPrinterCount(void) {
  // Clearing built is the only way to refresh the list, so a printer installed later is seen only
  // after this call.
  printerList().built = false;
  return static_cast<int32_t>(printers().size());
}

VPTEXT vpGetPrinter(int16_t index) {
  const std::string* name = printerAt(index);
  // An unknown index gives empty counted text, still to be released with vpFreeText.
  return vemo::platform::newCountedText(name ? std::string_view(*name) : std::string_view());
}

int32_t vpTextLength(VPTEXT text) {
  return static_cast<int32_t>(vemo::platform::countedTextView(text).size());
}

void vpFreeText(VPTEXT text) {
  vemo::platform::freeCountedText(text);
}

const char* vpGetPrinterZ(int16_t index) {
  // One shared string: the returned pointer holds only until the next vpGetPrinterZ call.
  static std::string kept;
  const std::string* name = printerAt(index);
  kept = name ? *name : std::string();
  return kept.c_str();
}

int32_t vpIsPrinter(const char* name) {
  const std::string_view wanted = trimSpaces(textArg(name));
  const auto& names = printers();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (vemo::platform::sameNameIgnoringCase(trimSpaces(names[i]), wanted))
      return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t vpSpecifyPrinter(int16_t doc, const char* printer) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  // An unknown name clears any earlier choice; a known one is stored as the caller gave it,
  // untrimmed.
  const bool known = vpIsPrinter(printer) != 0;
  d->printerName = known ? std::string(textArg(printer)) : std::string();
  return known ? 1 : 0;
}

}  // extern "C"
