// One SMTP conversation: connect, greet, sender, recipients, the message, quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::mail {

inline constexpr int32_t kCancelled = -2;
// A reply address, subject or display name holding a line break: refused before connecting.
inline constexpr int32_t kLineBreakRefused = -5;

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

// Runs the session with progress shown in the progress window `progress`. 0 when sent;
// kCancelled; the reply code of the command that failed; or the network error number.
int32_t runSmtpSession(const SmtpMessage& message, int32_t progress);

}  // namespace vemo::mail
