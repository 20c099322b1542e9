// The dial-up layer over NetworkManager (system D-Bus): its connection profiles are the entries,
// its active connections the connections, and a connection's handle is the number that ends
// its active-connection object path. Without a system bus or NetworkManager every call fails at
// once, which the library reads as "no entries".
#include <string.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/dialup/dialup_layer.h"

// Default visibility exports each vd function under its plain C name, so the library's dlsym finds
// it.
#define LAYER_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kRoot = "/org/freedesktop/NetworkManager";
constexpr const char* kSettings = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* kActivePrefix = "/org/freedesktop/NetworkManager/ActiveConnection/";
constexpr const char* kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* kProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
// Limit on each bus method call, applied in Bus.
constexpr uint64_t kCallTimeoutMicros = 5'000'000;
// Limit on waiting for an activation to finish.
constexpr auto kDialLimit = std::chrono::seconds(90);
// The one failure code besides VD_ERROR_BUFFER_TOO_SMALL.
constexpr int32_t kFailed = 1;
// NetworkManager's active-connection state for activated. Higher states are deactivating and
// deactivated, which vdDial takes as failure.
constexpr uint32_t kActivated = 2;
// Update2 flag: keep the change in NetworkManager's memory, never write it to disk.
constexpr uint32_t kUpdateInMemory = 0x2;

// Owns one system bus connection per call. bus stays null when none can be opened, and each caller
// checks it or passes it to profiles, which checks it too.
struct Bus {
  sd_bus* bus = nullptr;
  Bus() {
    if (sd_bus_open_system(&bus) < 0) bus = nullptr;
    if (bus) sd_bus_set_method_call_timeout(bus, kCallTimeoutMicros);
  }
  ~Bus() { sd_bus_flush_close_unref(bus); }
};

// Owns the reply and error of one call; the destructor frees both, so early returns leak neither.
struct Reply {
  sd_bus_message* message = nullptr;
  sd_bus_error error{};  // SD_BUS_ERROR_NULL, without a C compound literal
  ~Reply() {
    sd_bus_message_unref(message);
    sd_bus_error_free(&error);
  }
};

// One NetworkManager profile: its object path, connection.id as the entry name, connection.type,
// and the username from a dial group.
struct Profile {
  std::string path;
  std::string id;
  std::string type;
  std::string user;
};

// Walks a settings dictionary (a{sa{sv}}); visit reads the variant at hand or returns false
// to have it skipped.
using SettingVisitor = std::function<bool(std::string_view, std::string_view, sd_bus_message*)>;
// Enters each group, then each key, and calls visit with the message at the key's variant. visit
// either consumes the variant and returns true, or returns false, and the variant is then skipped.
// A failed read, enter or skip ends the walk with false.
bool walkSettings(sd_bus_message* m, const SettingVisitor& visit) {
  if (sd_bus_message_enter_container(m, 'a', "{sa{sv}}") <= 0) return false;
  while (sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
    const char* group = nullptr;
    if (sd_bus_message_read(m, "s", &group) < 0 ||
        sd_bus_message_enter_container(m, 'a', "{sv}") <= 0)
      return false;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      if (sd_bus_message_read(m, "s", &key) < 0) return false;
      if (!visit(group, key, m) && sd_bus_message_skip(m, "v") < 0) return false;
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
  }
  return sd_bus_message_exit_container(m) >= 0;
}

// Only a variant holding a plain string is read. Any other type returns false before consuming it,
// so walkSettings skips it.
bool readStringVariant(sd_bus_message* m, std::string& out) {
  const char* contents = nullptr;
  char type = 0;
  if (sd_bus_message_peek_type(m, &type, &contents) < 0 || std::string_view(contents) != "s")
    return false;
  const char* value = nullptr;
  if (sd_bus_message_read(m, "v", "s", &value) < 0) return false;
  out = value;
  return true;
}

// The setting group that holds a dial-up user and password, for the kinds that have one.
bool isDialGroup(std::string_view type) {
  // Profile types whose group of the same name holds username and password.
  return type == "gsm" || type == "cdma" || type == "pppoe";
}

// Reads id, type and username through GetSettings. settings keeps the reply rewound to its start,
// so applyCredentials can walk it a second time.
bool readProfile(sd_bus* bus, Profile& profile, Reply& settings) {
  if (sd_bus_call_method(bus, kService, profile.path.c_str(), kProfileInterface, "GetSettings",
                         &settings.error, &settings.message, "") < 0)
    return false;
  // username is taken from any dial group, whichever the profile's type is.
  const bool ok = walkSettings(settings.message, [&](auto group, auto key, sd_bus_message* m) {
    if (group == "connection" && key == "id") return readStringVariant(m, profile.id);
    if (group == "connection" && key == "type") return readStringVariant(m, profile.type);
    if (isDialGroup(group) && key == "username") return readStringVariant(m, profile.user);
    return false;
  });
  // Rewinding with complete set to true goes back to the start of the whole message, not just the
  // current container.
  return ok && sd_bus_message_rewind(settings.message, true) >= 0;
}

// Lists profile paths, then reads each one. A profile whose settings cannot be read is left out,
// so entry positions count only readable profiles.
std::vector<Profile> profiles(sd_bus* bus) {
  Reply list;
  if (!bus ||
      sd_bus_call_method(bus, kService, kSettings, "org.freedesktop.NetworkManager.Settings",
                         "ListConnections", &list.error, &list.message, "") < 0)
    return {};
  std::vector<std::string> paths;
  if (sd_bus_message_enter_container(list.message, 'a', "o") <= 0) return {};
  // Reads object paths until the array ends, where sd_bus_message_read returns 0.
  for (const char* path = nullptr; sd_bus_message_read(list.message, "o", &path) > 0;)
    paths.emplace_back(path);
  std::vector<Profile> result;
  for (const auto& path : paths) {
    Profile p{path, {}, {}, {}};
    Reply settings;
    if (readProfile(bus, p, settings)) result.push_back(std::move(p));
  }
  return result;
}

// Returns the first profile whose id matches exactly, with case; of duplicate ids only the first
// is ever found.
const Profile* findProfile(const std::vector<Profile>& all, const char* id) {
  for (const auto& p : all)
    if (p.id == id) return &p;
  return nullptr;
}

void copyName(char (&target)[VD_NAME_SIZE], const std::string& text) {
  ::strncpy(target, text.c_str(), VD_NAME_SIZE - 1);
  target[VD_NAME_SIZE - 1] = '\0';
}

// The reverse of handleOf: handle 7 becomes .../ActiveConnection/7.
std::string activePath(int32_t connection) {
  return kActivePrefix + std::to_string(connection);
}

// A path outside the prefix gives 0; otherwise the tail is read with atol, e.g.
// .../ActiveConnection/12 gives 12.
int32_t handleOf(std::string_view path) {
  if (path.substr(0, std::string_view(kActivePrefix).size()) != kActivePrefix) return 0;
  return static_cast<int32_t>(std::atol(path.data() + std::string_view(kActivePrefix).size()));
}

// Gives the profile the user and password for this run (kept in memory only): a copy of its
// settings with the dial group's username replaced, and its password too when one is given (an
// empty one means the stored one, which stays).
bool applyCredentials(sd_bus* bus, const Profile& profile, const VdDialParams& params) {
  // Reads the profile afresh, so the copy below walks a new reply from its start.
  Profile read{profile.path, {}, {}, {}};
  Reply settings;
  // Only dial types can take credentials; for any other type the dial fails.
  if (!readProfile(bus, read, settings) || !isDialGroup(read.type)) return false;
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus, &call, kService, profile.path.c_str(), kProfileInterface,
                                     "Update2") < 0)
    return false;
  sd_bus_message* m = settings.message;
  // Copies the settings dictionary group by group and key by key into the Update2 call; ok stops
  // the copying at the first failure.
  bool ok = sd_bus_message_enter_container(m, 'a', "{sa{sv}}") > 0 &&
            sd_bus_message_open_container(call, 'a', "{sa{sv}}") >= 0;
  while (ok && sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
    const char* group = nullptr;
    ok = sd_bus_message_read(m, "s", &group) >= 0 &&
         sd_bus_message_enter_container(m, 'a', "{sv}") > 0 &&
         sd_bus_message_open_container(call, 'e', "sa{sv}") >= 0 &&
         sd_bus_message_append(call, "s", group) >= 0 &&
         sd_bus_message_open_container(call, 'a', "{sv}") >= 0;
    // Only the group named like the profile's type has its credentials replaced; every other group
    // is copied as it is.
    const bool dialGroup = ok && read.type == group;
    while (ok && sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      ok = sd_bus_message_read(m, "s", &key) >= 0;
      const std::string_view k = key ? key : "";
      // In that group the old username is always dropped. The old password is dropped only when a
      // new one is given, otherwise it is copied through.
      if (ok && dialGroup && (k == "username" || (k == "password" && params.password[0])))
        ok = sd_bus_message_skip(m, "v") >= 0;
      else if (ok)
        ok = sd_bus_message_open_container(call, 'e', "sv") >= 0 &&
             sd_bus_message_append(call, "s", key) >= 0 &&
             sd_bus_message_copy(call, m, false) >= 0 && sd_bus_message_close_container(call) >= 0;
      sd_bus_message_exit_container(m);
    }
    // The new username, and the new password when not empty, are appended after the copied keys
    // and before the group closes.
    if (ok && dialGroup)
      ok = sd_bus_message_append(call, "{sv}", "username", "s", params.user) >= 0 &&
           (!params.password[0] ||
            sd_bus_message_append(call, "{sv}", "password", "s", params.password) >= 0);
    // Closes the key array and the group entry opened for this group.
    ok = ok && sd_bus_message_close_container(call) >= 0 &&
         sd_bus_message_close_container(call) >= 0;
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
  }
  // Closes the outer dictionary, then appends Update2's flags (memory only) and an empty arguments
  // dictionary.
  ok = ok && sd_bus_message_close_container(call) >= 0 &&
       sd_bus_message_append(call, "u", kUpdateInMemory) >= 0 &&
       sd_bus_message_append(call, "a{sv}", 0) >= 0;
  Reply done;
  // A timeout of 0 uses the bus default, which Bus set to 5 seconds.
  ok = ok && sd_bus_call(bus, call, 0, &done.error, &done.message) >= 0;
  // The call message is freed on every path after it was created; done frees the reply.
  sd_bus_message_unref(call);
  return ok;
}

// Reads the State property of the active connection with that handle; this fails once the object
// is gone.
bool activeState(sd_bus* bus, int32_t connection, uint32_t& state) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL, without a C compound literal
  const int r = sd_bus_get_property_trivial(bus, kService, activePath(connection).c_str(),
                                            kActiveInterface, "State", &error, 'u', &state);
  sd_bus_error_free(&error);
  return r >= 0;
}

}  // namespace

// Names are filled only when the room suffices. count is always set to the number of profiles, so
// the caller can retry with enough room.
LAYER_API int32_t vdEnumEntries(VdEntryName* entries, uint32_t* count) {
  const Bus bus;
  if (!bus.bus) return kFailed;
  const auto all = profiles(bus.bus);
  // The caller's room is read before count is overwritten with the number found.
  const uint32_t room = *count;
  *count = static_cast<uint32_t>(all.size());
  if (room < all.size()) return VD_ERROR_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < all.size(); ++i) copyName(entries[i].name, all[i].id);
  return 0;
}

LAYER_API int32_t vdGetEntryDialParams(VdDialParams* params) {
  const Bus bus;
  // A null bus gives no profiles, so every entry is then unknown.
  const auto all = profiles(bus.bus);
  const Profile* p = findProfile(all, params->entryName);
  if (!p) return kFailed;
  copyName(params->user, p->user);
  // The password is always cleared: a stored password is never handed out.
  params->password[0] = '\0';
  return 0;
}

LAYER_API int32_t vdDial(const VdDialParams* params, int32_t* connection) {
  *connection = 0;
  const Bus bus;
  const auto all = profiles(bus.bus);
  const Profile* p = findProfile(all, params->entryName);
  if (!p) return kFailed;
  // The stored user with no password given is the profile as it stands: nothing to change.
  const bool given = params->password[0] || p->user != params->user;
  if (given && !applyCredentials(bus.bus, *p, *params)) return kFailed;
  Reply active;
  // Passing "/" for device and specific object lets NetworkManager choose them.
  if (sd_bus_call_method(bus.bus, kService, kRoot, "org.freedesktop.NetworkManager",
                         "ActivateConnection", &active.error, &active.message, "ooo",
                         p->path.c_str(), "/", "/") < 0)
    return kFailed;
  const char* path = nullptr;
  if (sd_bus_message_read(active.message, "o", &path) < 0) return kFailed;
  *connection = handleOf(path);
  // Polls every 100 ms until activated. It stops with failure on a state past activated or after
  // 90 seconds.
  const auto limit = std::chrono::steady_clock::now() + kDialLimit;
  for (uint32_t state = 0; activeState(bus.bus, *connection, state);) {
    if (state == kActivated) return 0;
    if (state > kActivated || std::chrono::steady_clock::now() > limit) return kFailed;
    ::usleep(100'000);
  }
  // Reached when State can no longer be read, e.g. the active connection vanished during
  // activation.
  return kFailed;
}

LAYER_API int32_t vdGetConnectStatus(int32_t connection, VdConnectStatus* status) {
  const Bus bus;
  uint32_t state = 0;
  if (!bus.bus || !activeState(bus.bus, connection, state)) return kFailed;
  // Activated maps to VD_STATE_CONNECTED; other states are passed on as NetworkManager's numbers.
  status->state = state == kActivated ? VD_STATE_CONNECTED : static_cast<int32_t>(state);
  status->error = 0;
  return 0;
}

LAYER_API int32_t vdHangUp(int32_t connection) {
  const Bus bus;
  Reply reply;
  // The path is built from the handle; a handle with no active connection object fails the call.
  if (!bus.bus || sd_bus_call_method(bus.bus, kService, kRoot, "org.freedesktop.NetworkManager",
                                     "DeactivateConnection", &reply.error, &reply.message, "o",
                                     activePath(connection).c_str()) < 0)
    return kFailed;
  return 0;
}

LAYER_API int32_t vdEnumConnections(VdConnection* connections, uint32_t* count) {
  const Bus bus;
  Reply list;
  if (!bus.bus || sd_bus_get_property(bus.bus, kService, kRoot, "org.freedesktop.NetworkManager",
                                      "ActiveConnections", &list.error, &list.message, "ao") < 0)
    return kFailed;
  std::vector<std::string> paths;
  // Reading the array of active connection paths; a reply that is not such an array fails the
  // call.
  if (sd_bus_message_enter_container(list.message, 'a', "o") <= 0) return kFailed;
  for (const char* path = nullptr; sd_bus_message_read(list.message, "o", &path) > 0;)
    paths.emplace_back(path);
  const uint32_t room = *count;
  *count = static_cast<uint32_t>(paths.size());
  // As in vdEnumEntries, count is set before the room check so the caller can retry.
  if (room < paths.size()) return VD_ERROR_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    char* id = nullptr;
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, without a C compound literal
    // A failed Id read leaves id null and gives an empty name, while the handle is still filled.
    sd_bus_get_property_string(bus.bus, kService, paths[i].c_str(), kActiveInterface, "Id", &error,
                               &id);
    sd_bus_error_free(&error);
    connections[i].handle = handleOf(paths[i]);
    copyName(connections[i].entryName, id ? id : "");
    // Frees the string sd-bus allocated; free on null does nothing.
    std::free(id);
  }
  return 0;
}
