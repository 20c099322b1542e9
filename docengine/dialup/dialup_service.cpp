/*
 * Wraps the dial-up layer library. Each public call opens the layer with dlopen, looks up the
 * functions it needs by name, and closes it when its Layer goes out of scope. Entry lists follow
 * the layer's ask-for-room protocol, and names are copied into fixed buffers cut at 256
 * characters. A dial is checked for a live connection afterwards, and a half-made connection is
 * hung up. A missing layer or function gives empty lists or 0.
 */
#include "docengine/dialup/dialup_service.h"

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "docengine/dialup/dialup_layer.h"
#include "docengine/platform/folders.h"

namespace vemo::dialup {

namespace {

// Fixed room for active connections. No second call is made, so when there are more than this the
// layer's error yields an empty list.
constexpr uint32_t kConnectionRoom = 100;
constexpr int kMaxCharacters = 256;
// Limit on waiting for a hung-up connection to disappear, polled every 5 ms.
constexpr auto kHangUpLimit = std::chrono::seconds(10);
constexpr useconds_t kHangUpPollMicros = 5000;

// The layer, loaded for one call: a layer that is missing or lacks a function answers as a
// system without entries or connections.
class Layer {
 public:
  Layer() {
    // VEMO_DIALUP_LAYER chooses the layer when set and not empty; otherwise the layer is taken
    // from the library folder.
    const char* chosen = std::getenv("VEMO_DIALUP_LAYER");
    const std::string path =
        chosen && *chosen ? std::string(chosen) : platform::libraryFolder() + "libvemo32_dialup.so";
    // A failed open leaves handle_ null, and find then returns null for every name.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Layer() {
    // Closing unmaps the layer, so no function pointer from find may be used after its Layer is
    // gone.
    if (handle_) ::dlclose(handle_);
  }
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  template <class Function>
  Function find(const char* name) const {
    return handle_ ? reinterpret_cast<Function>(::dlsym(handle_, name)) : nullptr;
  }

 private:
  void* handle_ = nullptr;
};

std::string trimmed(const char* text) {
  // text must not be null.
  std::string s(text);
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void copyName(char (&target)[VD_NAME_SIZE], const std::string& text) {
  // Cut at 256 characters (UTF-8 sequences counted once).
  std::size_t n = 0;
  // Counts lead bytes, those not of the form 10xxxxxx, and stops before the 257th character. It
  // never goes past 1024 bytes, so the NUL always fits. For example, 300 ASCII bytes stop at n =
  // 256.
  for (int characters = 0; n < text.size() && n < VD_NAME_SIZE - 1; ++n) {
    const bool starts = (static_cast<unsigned char>(text[n]) & 0xC0) != 0x80;
    if (starts && ++characters > kMaxCharacters) break;
  }
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

std::vector<std::string> entryNames(const Layer& layer) {
  auto enumerate = layer.find<VdEnumEntries>("vdEnumEntries");
  if (!enumerate) return {};
  // The first call has room for one. On VD_ERROR_BUFFER_TOO_SMALL, count holds the number needed,
  // and the call is repeated with that much room, each size set.
  uint32_t count = 1;
  std::vector<VdEntryName> entries(count);
  entries[0].size = sizeof(VdEntryName);
  int32_t result = enumerate(entries.data(), &count);
  if (result == VD_ERROR_BUFFER_TOO_SMALL) {
    entries.assign(count, VdEntryName{});
    for (auto& e : entries) e.size = sizeof(VdEntryName);
    result = enumerate(entries.data(), &count);
  }
  if (result != 0) return {};
  std::vector<std::string> names;
  // Bounded by both the reported count and the vector, so a count larger than the room is never
  // read past.
  for (uint32_t i = 0; i < count && i < entries.size(); ++i) {
    // Forces a terminator in case the layer filled the whole buffer.
    entries[i].name[VD_NAME_SIZE - 1] = '\0';
    names.push_back(trimmed(entries[i].name));
  }
  return names;
}

bool connected(const Layer& layer, int32_t connection) {
  auto status = layer.find<VdGetConnectStatus>("vdGetConnectStatus");
  VdConnectStatus s{};
  s.size = sizeof s;
  // Only VD_STATE_CONNECTED counts. A missing function or a failing status call gives false.
  return status && status(connection, &s) == 0 && s.state == VD_STATE_CONNECTED;
}

void hangUp(const Layer& layer, int32_t connection) {
  auto hang = layer.find<VdHangUp>("vdHangUp");
  auto status = layer.find<VdGetConnectStatus>("vdGetConnectStatus");
  if (!hang || !status) return;
  hang(connection);
  // The layer lets go of a connection a moment after hanging up; the status fails then.
  const auto limit = std::chrono::steady_clock::now() + kHangUpLimit;
  VdConnectStatus s{};
  s.size = sizeof s;
  // Polls while the status call still succeeds, for at most 10 seconds. The hang-up itself is not
  // checked.
  while (status(connection, &s) == 0 && std::chrono::steady_clock::now() < limit)
    ::usleep(kHangUpPollMicros);
}

}  // namespace

std::vector<std::string> entryNames() {
  // The temporary Layer lives until the full expression ends, so the layer stays loaded through
  // the listing.
  return entryNames(Layer());
}

std::vector<ActiveConnection> activeConnections() {
  const Layer layer;
  auto enumerate = layer.find<VdEnumConnections>("vdEnumConnections");
  if (!enumerate) return {};
  std::vector<VdConnection> room(kConnectionRoom);
  room[0].size = sizeof(VdConnection);
  uint32_t count = kConnectionRoom;
  if (enumerate(room.data(), &count) != 0) return {};
  std::vector<ActiveConnection> list;
  for (uint32_t i = 0; i < count && i < room.size(); ++i) {
    room[i].entryName[VD_NAME_SIZE - 1] = '\0';
    list.push_back({trimmed(room[i].entryName), room[i].handle});
  }
  return list;
}

int32_t dialEntry(int32_t position, bool useGiven, const std::string& user,
                  const std::string& password) {
  const Layer layer;
  const auto names = entryNames(layer);
  // The position from 1 is checked against the entry list read through this same Layer.
  if (position < 1 || position > static_cast<int32_t>(names.size())) return 0;
  auto getParams = layer.find<VdGetEntryDialParams>("vdGetEntryDialParams");
  auto dial = layer.find<VdDial>("vdDial");
  if (!getParams || !dial) return 0;
  VdDialParams params{};
  params.size = sizeof params;
  copyName(params.entryName, names[static_cast<std::size_t>(position - 1)]);
  // Fills the stored user and an empty password. With useGiven both are then overwritten, and an
  // empty password still means the stored one.
  if (getParams(&params) != 0) return 0;
  if (useGiven) {
    copyName(params.user, user);
    copyName(params.password, password);
  }
  int32_t connection = 0;
  const int32_t result = dial(&params, &connection);
  ::explicit_bzero(params.password, sizeof params.password);
  // A dial that reports success but is not connected still fails. A handle set on failure is hung
  // up, so nothing stays half made.
  if (result != 0 || !connected(layer, connection)) {
    if (connection != 0) hangUp(layer, connection);
    return 0;
  }
  return connection;
}

void hangUp(int32_t connection) {
  // A fresh Layer is opened just for this hang-up and its wait.
  hangUp(Layer(), connection);
}

}  // namespace vemo::dialup
