// A dial-up layer for tests: entries and connections live in memory, and the test steers the
// outcome of each step. The test keeps the layer loaded, so its state outlives the calls.
#include <cstring>
#include <string>
#include <vector>

#include "docengine/dialup/dialup_layer.h"
#include "docengine/dialup/tests/standin_control.h"

namespace {

struct Connection {
  std::string name;
  int32_t handle;
  int releasePolls;  // status answers left after hanging up; -1 while up
};

// State shared by every exported function; standinReset replaces all of it except the handle
// counter.
std::vector<std::string> g_entries;
std::vector<Connection> g_connections;
StandinOutcome g_outcome = STANDIN_CONNECTS;
StandinLog g_log;
// Handles start at 100 and only grow, and nothing resets them, so each handle is positive and none
// repeats while the layer stays loaded.
int32_t g_nextHandle = 100;

Connection* find(int32_t handle) {
  for (auto& c : g_connections)
    if (c.handle == handle) return &c;
  return nullptr;
}

void copy(char (&target)[VD_NAME_SIZE], const std::string& text) {
  // strncpy stops at VD_NAME_SIZE - 1 bytes and the last byte is forced to the terminator, so
  // longer text is cut in bytes.
  std::strncpy(target, text.c_str(), VD_NAME_SIZE - 1);
  target[VD_NAME_SIZE - 1] = '\0';
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void standinReset(const char* const* entries, int count,
                                                         StandinOutcome outcome) {
  // Each pointer becomes its own std::string; a count of 0 gives an empty list.
  g_entries.assign(entries, entries + count);
  g_connections.clear();
  g_outcome = outcome;
  g_log = StandinLog{};
}

__attribute__((visibility("default"))) void standinConnect(const char* name) {
  g_connections.push_back({name, g_nextHandle++, -1});
}

__attribute__((visibility("default"))) const StandinLog* standinLog() {
  g_log.liveConnections = static_cast<int>(g_connections.size());
  return &g_log;
}

__attribute__((visibility("default"))) int32_t vdEnumEntries(VdEntryName* entries,
                                                             uint32_t* count) {
  ++g_log.entryRequests;
  // The caller must set size on the first element to sizeof(VdEntryName), even on a first call;
  // anything else gets 632 and no count.
  if (entries[0].size != sizeof(VdEntryName)) return 632;
  const auto room = *count;
  *count = static_cast<uint32_t>(g_entries.size());
  if (room < g_entries.size()) return VD_ERROR_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < g_entries.size(); ++i) copy(entries[i].name, g_entries[i]);
  return 0;
}

__attribute__((visibility("default"))) int32_t vdGetEntryDialParams(VdDialParams* params) {
  // This outcome fails before any lookup, whatever the entry.
  if (g_outcome == STANDIN_NO_PARAMS) return 1;
  for (const auto& e : g_entries)
    if (e == params->entryName) {
      copy(params->user, "stored-user");
      return 0;
    }
  return 623;
}

__attribute__((visibility("default"))) int32_t vdDial(const VdDialParams* params,
                                                      int32_t* connection) {
  ++g_log.dials;
  // Whole arrays are copied, so the log shows exactly the bytes the library passed, including its
  // truncation.
  std::memcpy(g_log.lastUser, params->user, sizeof g_log.lastUser);
  std::memcpy(g_log.lastPassword, params->password, sizeof g_log.lastPassword);
  // The connection is recorded before the outcome is chosen, so even a failing dial leaves one
  // behind that the library has to hang up.
  g_connections.push_back({params->entryName, g_nextHandle++, -1});
  *connection = g_connections.back().handle;
  return g_outcome == STANDIN_DIAL_FAILS ? 678 : 0;
}

__attribute__((visibility("default"))) int32_t vdGetConnectStatus(int32_t connection,
                                                                  VdConnectStatus* status) {
  Connection* c = find(connection);
  if (!c) return 6;
  // At zero the connection is removed and reported as 6, just like an unknown handle.
  if (c->releasePolls == 0) {
    std::erase_if(g_connections, [&](const Connection& x) { return x.handle == connection; });
    return 6;
  }
  // The count stays at -1 while the connection is up. After hang-up the requests at 3, 2 and 1 are
  // answered, and the next request removes the connection.
  if (c->releasePolls > 0) --c->releasePolls;
  // The not-connected outcome reports 4096 for every live connection.
  status->state = g_outcome == STANDIN_NOT_CONNECTED ? 4096 : VD_STATE_CONNECTED;
  return 0;
}

__attribute__((visibility("default"))) int32_t vdHangUp(int32_t connection) {
  ++g_log.hangUps;
  // An unknown handle is still counted as a hang-up and gets 0.
  if (Connection* c = find(connection)) c->releasePolls = 3;
  return 0;
}

__attribute__((visibility("default"))) int32_t vdEnumConnections(VdConnection* connections,
                                                                 uint32_t* count) {
  // The same size rule as vdEnumEntries, checked on the first element.
  if (connections[0].size != sizeof(VdConnection)) return 632;
  const auto room = *count;
  *count = static_cast<uint32_t>(g_connections.size());
  if (room < g_connections.size()) return VD_ERROR_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < g_connections.size(); ++i) {
    connections[i].handle = g_connections[i].handle;
    copy(connections[i].entryName, g_connections[i].name);
  }
  return 0;
}

}  // extern "C"
