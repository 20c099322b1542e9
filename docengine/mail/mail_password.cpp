/*
 * Looks up, stores and clears a mail account's login password with libsecret's synchronous calls,
 * falling back to a process-wide map when no session bus runs or the keyring refuses. An account
 * is identified by server, port and user, both as the schema's attributes and as the map's key.
 * The map is touched only under runLock, and its entries are zeroed before they are erased.
 */
#include "docengine/mail/mail_password.h"

#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace vemo::mail {

namespace {

const SecretSchema* loginSchema() {
  // Built once on first use; the attribute slots past the third stay zeroed, which ends the
  // attribute list for libsecret.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.torvane.vemo32.MailLogin";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
    s.attributes[2] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Only a session bus that is there is asked: without one, D-Bus would try to start a bus of
// its own, and a send must not wait on that.
bool sessionBusRuns() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

std::mutex& runLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::string>& runPasswords() {
  static std::map<std::string, std::string> kept;
  return kept;
}
std::string key(const MailAccount& a) {
  // Newlines between the fields keep the fields of one account from running together into another
  // account's key.
  return a.user + '\n' + a.server + '\n' + std::to_string(a.port);
}

void wipe(std::string& text) {
  for (auto& c : text) c = '\0';
}

}  // namespace

std::optional<std::string> findPassword(const MailAccount& a) {
  {
    const std::lock_guard<std::mutex> hold(runLock());
    // The run's copy is checked first, so a password typed during this run wins over a keyring
    // entry.
    if (const auto found = runPasswords().find(key(a)); found != runPasswords().end())
      return found->second;
  }
  if (!sessionBusRuns()) return std::nullopt;
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(loginSchema(), nullptr, &error, "server",
                                              a.server.c_str(), "port", a.port, "user",
                                              a.user.c_str(), nullptr);
  // A keyring error is dropped and reads as no password.
  if (error) g_error_free(error);
  if (!secret) return std::nullopt;
  std::string password = secret;
  secret_password_free(secret);
  return password;
}

bool keepPassword(const MailAccount& a, const std::string& password) {
  if (sessionBusRuns()) {
    GError* error = nullptr;
    const std::string label = "Mail password for " + a.user + " on " + a.server;
    const gboolean stored = secret_password_store_sync(
        loginSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
        &error, "server", a.server.c_str(), "port", a.port, "user", a.user.c_str(), nullptr);
    if (error) g_error_free(error);
    if (stored) {
      // The keyring holds it now; an older one typed for this run must not shadow it.
      const std::lock_guard<std::mutex> hold(runLock());
      if (const auto found = runPasswords().find(key(a)); found != runPasswords().end()) {
        wipe(found->second);
        runPasswords().erase(found);
      }
      return true;
    }
  }
  // Reached when no bus runs or the store failed; false tells the caller the password lasts only
  // for this run.
  keepPasswordForRun(a, password);
  return false;
}

void keepPasswordForRun(const MailAccount& a, const std::string& password) {
  const std::lock_guard<std::mutex> hold(runLock());
  runPasswords()[key(a)] = password;
}

void forgetPassword(const MailAccount& a) {
  {
    const std::lock_guard<std::mutex> hold(runLock());
    // Zeroing before erasing keeps the text from lingering in freed memory.
    if (const auto found = runPasswords().find(key(a)); found != runPasswords().end()) {
      wipe(found->second);
      runPasswords().erase(found);
    }
  }
  // Without a session bus only the run's copy is forgotten.
  if (!sessionBusRuns()) return;
  GError* error = nullptr;
  secret_password_clear_sync(loginSchema(), nullptr, &error, "server", a.server.c_str(), "port",
                             a.port, "user", a.user.c_str(), nullptr);
  if (error) g_error_free(error);
}

}  // namespace vemo::mail
