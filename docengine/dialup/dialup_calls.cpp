// The exported dial-up calls.
#include <string>

#include "docengine/dialup/dialup_service.h"
#include "docengine/include/vemo32.h"
#include "docengine/platform/counted_text.h"
#include "docengine/platform/profile_file.h"

namespace du = vemo::dialup;
namespace pf = vemo::platform;

namespace {

// Null reads as empty, and a text of only spaces gives empty. Only spaces are cut, not tabs, e.g.
// "  dsl " becomes "dsl".
std::string trimmed(const char* text) {
  std::string s(text ? text : "");
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

template <class List, class Get>
std::string nameAt(const List& list, int32_t position, Get get) {
  // Positions count from 1. Out of range gives an empty name, e.g. 0, or 3 in a list of two.
  if (position < 1 || position > static_cast<int32_t>(list.size())) return {};
  return get(list[static_cast<std::size_t>(position - 1)]);
}

std::string entryName(int32_t position) {
  // Each call loads the layer and lists the entries again, so a position refers to the entries as
  // they are at that moment.
  return nameAt(du::entryNames(), position, [](const std::string& n) { return n; });
}

std::string connectionName(int32_t position) {
  return nameAt(du::activeConnections(), position,
                [](const du::ActiveConnection& c) { return c.name; });
}

}  // namespace

extern "C" {

int32_t rsAvailableEntries(void) {
  return static_cast<int32_t>(du::entryNames().size());
}

VPTEXT rsGetEntryName(int32_t position) {
  return pf::newCountedText(entryName(position));
}

const char* rsGetEntryNameZ(int32_t position) {
  // The returned pointer points into this static string and changes on the next call of the same
  // function.
  static std::string kept;
  kept = entryName(position);
  return kept.c_str();
}

int32_t rsValidEntry(const char* name) {
  // The name is trimmed, then compared without case against each entry. The first match gives its
  // position from 1, and no match gives 0.
  const std::string wanted = trimmed(name);
  const auto names = du::entryNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (vemo::platform::sameNameIgnoringCase(names[i], wanted)) return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t rsDialEntry(int32_t position) {
  // false keeps the user and password stored with the entry.
  return du::dialEntry(position, false, {}, {});
}

int32_t rsDialEntryEx(int32_t position, const char* user, const char* password) {
  // A null user or password becomes empty; an empty password lets the stored one be used.
  return du::dialEntry(position, true, user ? user : "", password ? password : "");
}

int32_t rsActiveConnections(void) {
  return static_cast<int32_t>(du::activeConnections().size());
}

VPTEXT rsGetConnectionName(int32_t position) {
  return pf::newCountedText(connectionName(position));
}

// As with rsGetEntryNameZ, the pointer is overwritten by the next call.
const char* rsGetConnectionNameZ(int32_t position) {
  static std::string kept;
  kept = connectionName(position);
  return kept.c_str();
}

int32_t rsGetConnectionHandle(int32_t position) {
  const auto list = du::activeConnections();
  // 0 for a position out of range. Layer handles are above 0, so 0 reads as no connection.
  if (position < 1 || position > static_cast<int32_t>(list.size())) return 0;
  return list[static_cast<std::size_t>(position - 1)].handle;
}

int32_t rsHangUpConnection(int32_t connection) {
  // Always 0, whether or not the hang-up worked.
  du::hangUp(connection);
  return 0;
}

}  // extern "C"
