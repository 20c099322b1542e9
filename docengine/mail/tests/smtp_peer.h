// Starts tests/smtp_peer.py (a real SMTP server or a scripted one) on loopback and stops it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vemo::testing {

class SmtpPeer {
 public:
  // mode "mailbox" or "script" (see smtp_peer.py); folder receives what arrives.
  SmtpPeer(const std::string& mode, const std::string& folder,
           const std::vector<std::string>& rules = {});
  ~SmtpPeer();
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;

  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A throw-away certificate authority made by openssl in folder (ca.pem), and server
// certificates it signs.
class TestAuthority {
 public:
  explicit TestAuthority(const std::string& folder);
  std::string caFile() const { return folder_ + "/ca.pem"; }
  // A certificate for dnsName valid for days from now (-1: expired a day ago), as
  // folder/name.pem with its key in folder/name.key; the options a mailbox peer takes for it.
  std::vector<std::string> certificate(const std::string& name, const std::string& dnsName,
                                       int days = 2) const;

 private:
  std::string folder_;
};

// Runs a program and returns what it wrote to standard output.
std::string outputOf(const std::vector<std::string>& argv);

// Runs call in a child process that may take at most `seconds`: its result (0..255), or -1 when
// it had to be killed, so a call that would hang fails its test instead of stopping it.
int resultWithin(const std::function<int()>& call, int seconds = 5);

}  // namespace vemo::testing
