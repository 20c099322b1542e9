/*
 * Reads, checks and writes the mail server options kept as keys of one profile file section.
 * optionsPlace resolves the file and section; loadMailOptions reads each key through readValue,
 * which caps and trims it and falls back to a default when the key is absent; saveMailOptions
 * writes every key back in one call. Text from the options dialog passes checkOptionsEntry before
 * optionsFromEntry turns it into options. Length limits count characters through cutCharacters, so
 * a multi-byte UTF-8 character is never split.
 */
#include "docengine/mail/mail_options.h"

#include <cmath>
#include <cstdlib>

#include "docengine/platform/profile_file.h"

namespace vemo::mail {

namespace {

constexpr std::size_t kNameLimit = 299;  // file, section, key and default
constexpr std::size_t kReadLimit = 1000;
constexpr std::size_t kWriteLimit = 999;
constexpr std::size_t kTextLimit = 300;  // server, reply address, dial-up entry
constexpr std::size_t kUserLimit = 99;   // dial-up user and password
constexpr int64_t kHighestPort = 65000;

constexpr int32_t kNewProfilePort = 587;  // mail submission, with STARTTLS

// Only an absent key takes the fallback; a key that is present but empty stays empty.
std::string readValue(const OptionsPlace& place, std::string_view key, std::string_view fallback) {
  const auto value = platform::readProfileString(place.path, place.section, key);
  return trimSpaces(cutCharacters(value ? *value : std::string(fallback), kReadLimit));
}

}  // namespace

// Only the space character is trimmed; tabs and line breaks stay. Text of spaces only gives an
// empty string.
std::string trimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string cutCharacters(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t characters = 0; i < text.size(); ++i) {
    // A byte starts a character unless it is a UTF-8 continuation byte (10xxxxxx). The cut falls
    // at the first byte of character n+1, so the nth character keeps all its bytes: with n 2,
    // "aéb" gives "aé".
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && ++characters > n) break;
  }
  return std::string(text.substr(0, i));
}

int64_t leadingWholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';) ++i;
  // A sign alone, or a sign and a lone ".", is no number and gives 0; ".5" floors to 0 and "-.5"
  // to -1.
  if (i == digits || (i == digits + 1 && text[digits] == '.')) return 0;
  const double value =
      std::floor(std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr));
  // Far beyond any port either way; kept in range so the caller's checks stay simple.
  return static_cast<int64_t>(std::fmax(-1e15, std::fmin(1e15, value)));
}

OptionsPlace optionsPlace(std::string_view file, std::string_view section) {
  std::string name = cutCharacters(trimSpaces(file), kNameLimit);
  std::string part = cutCharacters(trimSpaces(section), kNameLimit);
  // A name of spaces only also falls back to win.ini or vmsmtp, since trimming comes before the
  // check.
  return {platform::profilePath(name.empty() ? "win.ini" : name), part.empty() ? "vmsmtp" : part};
}

const char* securityName(Security security) {
  switch (security) {
    case Security::None:
      return "none";
    case Security::StartTls:
      return "starttls";
    case Security::Tls:
      return "tls";
  }
  return "none";
}

MailOptions loadMailOptions(const OptionsPlace& place) {
  MailOptions o;
  // A profile that names no server yet is new: it starts on mail submission with STARTTLS.
  // One that names a server but no security was saved before there was a choice: plain, as
  // it was sent then.
  const bool fresh = !platform::readProfileString(place.path, place.section, "smtpServer");
  o.server = cutCharacters(readValue(place, "smtpServer", ""), kTextLimit);
  const int32_t fallback = fresh ? kNewProfilePort : 25;
  const int64_t port =
      leadingWholeNumber(readValue(place, "smtpPort", std::to_string(fallback)));
  // A port that parses to 0 or less ("abc", "-5") or past int32_t falls back: 587 for a fresh
  // profile, else 25.
  o.port = port > 0 && port <= INT32_MAX ? static_cast<int32_t>(port) : fallback;
  const std::string security = readValue(place, "smtpSecurity", fresh ? "starttls" : "none");
  // Any other value, a misspelling included, reads as no security.
  o.security = security == "tls"        ? Security::Tls
               : security == "starttls" ? Security::StartTls
                                        : Security::None;
  o.login = cutCharacters(readValue(place, "smtpUser", ""), kTextLimit);
  // Appending "N" lets an empty value read as 'N' instead of calling front on an empty string;
  // only a leading "Y" turns it on.
  o.plainLogin = (readValue(place, "smtpPlainLogin", "N") + "N").front() == 'Y';
  o.reply = cutCharacters(readValue(place, "smtpReply", ""), kTextLimit);
  const char flag = (readValue(place, "smtpUseRas", "N") + "N").front();
  o.dial = flag == 'Y' || flag == '1';
  // Without dialling, entry, user and password stay empty even when the profile holds them.
  if (o.dial) {
    o.entry = cutCharacters(readValue(place, "smtpRasEntry", ""), kTextLimit);
    o.user = cutCharacters(readValue(place, "smtpRasUser", ""), kUserLimit);
    o.password = cutCharacters(readValue(place, "smtpRasPassword", ""), kUserLimit);
  }
  return o;
}

bool optionsComplete(const MailOptions& o) {
  return !trimSpaces(o.server).empty() && o.port > 0 && !trimSpaces(o.reply).empty() &&
         (!o.dial || !trimSpaces(o.user).empty());
}

bool saveMailOptions(const OptionsPlace& place, const MailOptions& o, std::string& error) {
  auto value = [](std::string_view v) { return cutCharacters(trimSpaces(v), kWriteLimit); };
  const platform::ProfileEntries entries = {
      {"smtpServer", value(o.server)},
      {"smtpPort", std::to_string(o.port)},
      {"smtpReply", value(o.reply)},
      {"smtpUseRas", o.dial ? "Y" : "N"},
      {"smtpRasEntry", o.dial ? value(o.entry) : ""},
      {"smtpRasUser", o.dial ? value(o.user) : ""},
      {"smtpRasPassword", o.dial ? value(o.password) : ""},
      {"smtpSecurity", securityName(o.security)},
      {"smtpUser", value(o.login)},
      {"smtpPlainLogin", o.plainLogin ? "Y" : "N"},
  };
  // The flag is whether entries[6], the dial-up password, is non-empty, so that key must stay
  // seventh in the list.
  return platform::writeProfileStrings(place.path, place.section, entries,
                                       !entries[6].second.empty(), error);
}

std::string checkOptionsEntry(const OptionsEntry& e) {
  if (trimSpaces(e.server).empty()) return "You must supply a server name!";
  if (trimSpaces(e.reply).empty()) return "You must supply a reply address!";
  if (trimSpaces(e.port).empty()) return "You must supply a TCP Port!";
  // Checks run in order and the first failure wins. Only the leading number counts: "25abc" passes
  // as 25, while "0" or "70000" fails.
  const int64_t port = leadingWholeNumber(trimSpaces(e.port));
  if (port > kHighestPort || port < 1)
    return "Invalid port setting. Setting of 25 is normal. The value must be between 1 and 65000";
  if (e.dial && trimSpaces(e.entry).empty())
    return "You must select a RAS entry to dial. Please consult your system administrator if you "
           "don't know how to setup your SMTP options.";
  if (e.dial && trimSpaces(e.user).empty())
    return "You must type a User ID for the Ras Entry. The password can be left blank, but the "
           "User ID must be specified!";
  return {};
}

bool asksForPlainLogin(const OptionsEntry& e) {
  return e.security == Security::None && !trimSpaces(e.login).empty();
}

MailOptions optionsFromEntry(const OptionsEntry& e) {
  MailOptions o;
  o.security = e.security;
  o.login = trimSpaces(e.login);
  // The allowance is kept only while it is needed: with TLS or without a login it is dropped even
  // if ticked.
  o.plainLogin = asksForPlainLogin(e) && e.plainLogin;
  o.server = trimSpaces(e.server);
  // After checkOptionsEntry the port lies in 1..65000, so the cast keeps its value.
  o.port = static_cast<int32_t>(leadingWholeNumber(trimSpaces(e.port)));
  o.reply = trimSpaces(e.reply);
  o.dial = e.dial;
  if (e.dial) {
    o.entry = trimSpaces(e.entry);
    o.user = trimSpaces(e.user);
    o.password = trimSpaces(e.password);
  }
  return o;
}

}  // namespace vemo::mail
