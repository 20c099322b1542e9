// One SMTP conversation: connect, greet, sender, recipients, the message, quit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_encoding.h"

namespace vemo::mail {

struct SmtpMessage {
  std::string server;  // "host" or "host:port"
  int32_t port = 25;   // used when server names none
  std::string reply;
  std::string recipients;
  std::string subject;
  MessageBody body;
  bool showRecipients = false;  // "To:" lists them; else "To: <recipient.list.suppressed>"
  Security security = Security::None;
  std::string login;  // the account's user name; empty for no login
  std::string password;
  bool plainLogin = false;  // a login without TLS is allowed
  std::chrono::milliseconds timeLimit{0};  // the whole session; sessionTimeLimit() by default
};

// How long a session sending bytes of body may take: 2 minutes, and 1 second per 32 KiB more,
// so a slow line still carries a large message while a server that drips cannot hold the
// caller for long.
std::chrono::milliseconds sessionTimeLimit(uint64_t bytes);

// Addresses of a recipient list: line ends count as ";", then the list splits at ";" and ",".
std::vector<std::string> recipientAddresses(const std::string& recipients);

// Runs the session with progress shown in the progress window `progress`. VM_OK when the
// server accepted the message; a server reply code (100..599) of the command that failed;
// VM_CANCELLED, VM_NOT_SMTP, VM_REPLY_TOO_LONG, VM_DEADLINE, VM_TLS_REFUSED,
// VM_CERTIFICATE_REJECTED, VM_LOGIN_REFUSED, VM_PLAIN_LOGIN; or VM_NETWORK_ERROR + errno.
// why, when given, receives what went wrong in words for the codes of the TLS and the login.
// With TLS asked for, nothing but EHLO and STARTTLS is sent before TLS is up, and the server's
// certificate must be trusted and made out for the server's name.
int32_t runSmtpSession(const SmtpMessage& message, int32_t progress, std::string* why = nullptr);

}  // namespace vemo::mail
