// One SMTP conversation: connect, greet, sender, recipients, the message, quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::mail {

struct SmtpMessage {
  std::string server;  // "host" or "host:port"
  int32_t port = 25;   // used when server names none
  std::string reply;
  std::string recipients;
  std::string subject;
  std::vector<std::string> body;
  bool showRecipients = false;  // "To:" lists them; else "To: <recipient.list.suppressed>"
};

// Addresses of a recipient list: line ends count as ";", then the list splits at ";" and ",".
std::vector<std::string> recipientAddresses(const std::string& recipients);

// Runs the session with progress shown in the progress window `progress`. VM_OK when sent;
// VM_CANCELLED; the reply code of the command that failed; or the network error number.
int32_t runSmtpSession(const SmtpMessage& message, int32_t progress);

}  // namespace vemo::mail
