// One SMTP conversation: connect, greet, sender, recipients, the message, quit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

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
// VM_CANCELLED, VM_NOT_SMTP, VM_REPLY_TOO_LONG, VM_DEADLINE; or
// VM_NETWORK_ERROR + errno.
int32_t runSmtpSession(const SmtpMessage& message, int32_t progress);

}  // namespace vemo::mail
