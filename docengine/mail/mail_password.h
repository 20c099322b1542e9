// The mail account's password: in the desktop's Secret Service when one runs, else in this
// process's memory for the rest of the run. Never in a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vemo::mail {

struct MailAccount {
  std::string server;
  int32_t port = 0;
  std::string user;
};

// The password kept for the account, from this run's memory or the Secret Service.
std::optional<std::string> findPassword(const MailAccount& account);
// Keeps the password in the Secret Service (true) or, when none answers, for this run (false).
bool keepPassword(const MailAccount& account, const std::string& password);
// Keeps the password for this run only.
void keepPasswordForRun(const MailAccount& account, const std::string& password);
// Forgets the password everywhere it is kept (after the server refused it).
void forgetPassword(const MailAccount& account);

}  // namespace vemo::mail
