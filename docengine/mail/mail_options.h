// The mail options: the mail server settings kept in a section of a profile file, with the
// checks the options dialog makes before it saves them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vemo::mail {

// How the connection to the mail server is secured.
enum class Security { None, StartTls, Tls };
// "none", "starttls", "tls" as kept in the profile.
const char* securityName(Security security);

struct MailOptions {
  std::string server;
  int32_t port = 25;
  std::string reply;
  bool dial = false;  // the Internet is reached by dialling entry
  std::string entry;
  std::string user;
  std::string password;
  Security security = Security::None;
  std::string login = {};   // the mail account's user name; empty for no login
  bool plainLogin = false;  // the user allowed a login without TLS
};

// Where options live: a profile file and a section. "" means "win.ini" and "vmsmtp".
struct OptionsPlace {
  std::string path;  // resolved file path
  std::string section;
};
OptionsPlace optionsPlace(std::string_view file, std::string_view section);

MailOptions loadMailOptions(const OptionsPlace& place);
// Server, reply address and port present, and a user when dialling.
bool optionsComplete(const MailOptions& options);
// Writes every key; the file holds the password readable by its owner only. False with error
// set when the file could not be written.
bool saveMailOptions(const OptionsPlace& place, const MailOptions& options, std::string& error);

// What the options dialog's boxes hold when Save is pressed.
struct OptionsEntry {
  std::string server, port, reply;
  bool dial = false;
  std::string entry, user, password;
  Security security = Security::StartTls;
  std::string login = {};
  std::string loginPassword = {};  // empty keeps the one kept before
  bool plainLogin = false;
};
// True when saving the entry would have a password cross the network without TLS: the user
// has to allow that first.
bool asksForPlainLogin(const OptionsEntry& entry);
// The message of the first check that fails, else empty.
std::string checkOptionsEntry(const OptionsEntry& entry);
// The options an entry that passed the checks stands for.
MailOptions optionsFromEntry(const OptionsEntry& entry);

// The largest whole number not above the number a text starts with ("12.9" 12, "25abc" 25,
// "-2.5" -3); 0 when it starts with none.
int64_t leadingWholeNumber(std::string_view text);

// Surrounding spaces removed.
std::string trimSpaces(std::string_view text);
// At most n characters (a UTF-8 sequence counts as one).
std::string cutCharacters(std::string_view text, std::size_t n);

}  // namespace vemo::mail
