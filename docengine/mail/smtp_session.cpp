#include "docengine/mail/smtp_session.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_encoding.h"

namespace vemo::mail {

namespace {

constexpr int kWaitSeconds = 60;
constexpr const char* kPlaceholderHost = "localhost";
constexpr std::size_t kSendBuffer = 64 * 1024;

// The network side: lines out (buffered), complete replies in, every wait limited.
class Connection {
 public:
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }

  // 0, or the network error number.
  int open(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
      return EHOSTUNREACH;
    int error = ECONNREFUSED;
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
      fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd_ < 0) continue;
      error = connectWithin(a);
      if (error != 0) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    ::freeaddrinfo(found);
    return fd_ >= 0 ? 0 : error;
  }

  void send(const std::string& line) {
    out_ += line;
    out_ += "\r\n";
    if (out_.size() >= kSendBuffer) flush();
  }

  // The reply's code; its last line decides (continuation lines read "250-..."). 0 with error()
  // set when no reply could be read.
  int reply() {
    if (!flush()) return 0;
    for (;;) {
      std::string line;
      if (!readLine(line)) return 0;
      if (line.size() < 4 || line[3] != '-')
        return line.size() >= 3 ? std::atoi(line.substr(0, 3).c_str()) : 0;
    }
  }

  int error() const { return error_ != 0 ? error_ : ECONNRESET; }

 private:
  int connectWithin(const addrinfo* a) {
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) return errno;
    if (!waitFor(POLLOUT)) return error_;
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
    return soError;
  }

  bool waitFor(short events) {
    pollfd p{fd_, events, 0};
    int r;
    do r = ::poll(&p, 1, kWaitSeconds * 1000);
    while (r < 0 && errno == EINTR);
    if (r == 0) error_ = ETIMEDOUT;
    if (r < 0) error_ = errno;
    return r > 0;
  }

  bool flush() {
    std::size_t done = 0;
    while (done < out_.size()) {
      const ssize_t n = ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (errno == EAGAIN && !waitFor(POLLOUT)) return false;
      } else {
        error_ = n < 0 ? errno : ECONNRESET;
        return false;
      }
    }
    out_.clear();
    return true;
  }

  bool readLine(std::string& line) {
    for (;;) {
      if (const auto end = in_.find('\n'); end != std::string::npos) {
        line = in_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        in_.erase(0, end + 1);
        return true;
      }
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        in_.append(chunk, static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (errno == EAGAIN && !waitFor(POLLIN)) return false;
      } else {
        error_ = n < 0 ? errno : ECONNRESET;
        return false;
      }
    }
  }

  int fd_ = -1;
  int error_ = 0;
  std::string out_;
  std::string in_;
};

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return kPlaceholderHost;
  return name;
}

// The standard Internet form, in English whatever the locale: "Sun, 13 Dec 2026 01:10:00 +0000".
std::string dateHeader() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

std::string withSemicolons(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, ";");
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ';';
  return text;
}

bool good(int code) {
  return code >= 200 && code < 300;
}

void show(int32_t progress, int percent, const std::string& status) {
  zqProgressSetZ(progress, percent, status.c_str());
}

}  // namespace

std::vector<std::string> recipientAddresses(const std::string& recipients) {
  std::vector<std::string> addresses;
  const std::string list = withSemicolons(recipients);
  std::size_t start = 0;
  for (;;) {
    const auto end = list.find_first_of(";,", start);
    addresses.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return addresses;
    start = end + 1;
  }
}

int32_t runSmtpSession(const SmtpMessage& m, int32_t progress) {
  const auto addresses = recipientAddresses(m.recipients);
  if (zqProgressIsCancelled(progress)) return VM_CANCELLED;
  show(progress, 0, "Connecting to " + m.server);
  std::string host = m.server;
  std::string port = std::to_string(m.port);
  if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
    port = host.substr(colon + 1);
    host.erase(colon);
  }
  Connection c;
  if (const int error = c.open(host, port); error != 0) return error;
  // Each command's reply: good, or the session ends with its code (or the network error).
  int32_t failed = 0;
  const auto command = [&](const std::string& line, bool dataReply = false) {
    c.send(line);
    const int code = c.reply();
    if (code == 0)
      failed = c.error();
    else if (!(good(code) || (dataReply && code >= 300 && code < 400)))
      failed = code;
    return failed == 0;
  };
  const auto reset = [&] {
    c.send("RSET");
    c.reply();
    c.send("QUIT");
    c.reply();
    return VM_CANCELLED;
  };
  if (const int greeting = c.reply(); !good(greeting)) return greeting == 0 ? c.error() : greeting;
  if (!command("HELO " + hostName()) || !command("MAIL FROM:<" + m.reply + ">")) return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending Recipient List ...");
  for (const auto& address : addresses)
    if (const std::string a = trimSpaces(address); !a.empty() && !command("RCPT TO:<" + a + ">"))
      return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending EMail Header");
  if (!command("DATA", true)) return failed;
  c.send(dateHeader());
  c.send("From: " + m.reply);
  c.send("X-Mailer: vmSMTP mailer for Windows");
  c.send(m.showRecipients ? "To: " + withSemicolons(m.recipients)
                          : "To: <recipient.list.suppressed>");
  c.send("Subject: " + m.subject);
  c.send("MIME-Version: 1.0");
  c.send(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"");
  c.send("");
  const std::size_t n = m.body.size();
  int shown = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (zqProgressIsCancelled(progress)) return VM_CANCELLED;
    // The window follows whole percents; redrawing it for every line would cost more than
    // sending the line.
    const int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(i + 1) / n));
    if (percent != shown || (i + 1) % 256 == 0) {
      shown = percent;
      show(progress, percent,
           "Sending E-Mail Data. Lines " + std::to_string(i + 1) + " of " + std::to_string(n));
    }
    const std::string& line = m.body[i];
    c.send(!line.empty() && line.front() == '.' ? "." + line : line);
  }
  if (!command(".") || !command("QUIT")) return failed;
  return 0;
}

}  // namespace vemo::mail
