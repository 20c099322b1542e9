#include "docengine/mail/smtp_session.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/smtp_reply.h"

namespace vemo::mail {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kWaitLimit{60'000};
constexpr const char* kPlaceholderHost = "localhost";
constexpr std::size_t kSendBuffer = std::size_t{64} * 1024;

int32_t networkError(int error) {
  return VM_NETWORK_ERROR + error;
}

// The network side: lines out (buffered), complete replies in, every wait limited by 60 s and
// by the session's deadline. Failures leave a result code in failure().
class Connection {
 public:
  explicit Connection(Clock::time_point deadline) : m_deadline(deadline) {}
  ~Connection() {
    if (m_fd >= 0) ::close(m_fd);
  }

  bool open(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
      return fail(networkError(EHOSTUNREACH));
    for (addrinfo* a = found; a && m_fd < 0; a = a->ai_next) {
      m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (m_fd < 0) continue;
      if (!connectWithin(a)) {
        ::close(m_fd);
        m_fd = -1;
      }
    }
    ::freeaddrinfo(found);
    return m_fd >= 0 || fail(m_failure != 0 ? m_failure : networkError(ECONNREFUSED));
  }

  bool send(std::string_view line) {
    m_out.append(line);
    m_out.append("\r\n");
    return m_out.size() < kSendBuffer || flush();
  }

  // The code of the next complete reply; 0 with failure() set when none could be read.
  int reply() {
    if (!flush()) return 0;
    for (;;) {
      const ReplyParser::Reply r = m_replies.next();
      switch (r.status) {
        case ReplyParser::Status::Complete:
          return r.code;
        case ReplyParser::Status::NotSmtp:
          return fail(VM_NOT_SMTP);
        case ReplyParser::Status::TooLong:
          return fail(VM_REPLY_TOO_LONG);
        case ReplyParser::Status::Incomplete:
          break;
      }
      char chunk[4096];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        m_replies.add(std::string_view(chunk, static_cast<std::size_t>(n)));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!waitFor(POLLIN)) return 0;
      } else {
        return fail(networkError(n < 0 ? errno : ECONNRESET));
      }
    }
  }

  bool flush() {
    std::size_t done = 0;
    while (done < m_out.size()) {
      const ssize_t n = ::send(m_fd, m_out.data() + done, m_out.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!waitFor(POLLOUT)) return false;
      } else {
        return fail(networkError(n < 0 ? errno : ECONNRESET));
      }
    }
    m_out.clear();
    return true;
  }

  int32_t failure() const { return m_failure; }

 private:
  bool fail(int32_t code) {
    if (m_failure == 0) m_failure = code;
    return false;
  }

  bool connectWithin(const addrinfo* a) {
    if (::connect(m_fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS)
      return fail(networkError(errno));
    if (!waitFor(POLLOUT)) return false;
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
    return soError == 0 || fail(networkError(soError));
  }

  bool waitFor(short events) {
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(m_deadline - Clock::now());
      if (left.count() <= 0) return fail(VM_DEADLINE);
      pollfd p{m_fd, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min(left, kWaitLimit).count()));
      if (r > 0) return true;
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail(networkError(errno));
      if (left > kWaitLimit) return fail(networkError(ETIMEDOUT));
    }
  }

  Clock::time_point m_deadline;
  int m_fd = -1;
  int32_t m_failure = 0;
  std::string m_out;
  ReplyParser m_replies;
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

milliseconds sessionTimeLimit(uint64_t bytes) {
  return milliseconds(120'000 + bytes * 1000 / (uint64_t{32} * 1024));
}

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
  const milliseconds limit =
      m.timeLimit.count() > 0 ? m.timeLimit : sessionTimeLimit(m.body.byteCount());
  Connection c(Clock::now() + limit);
  if (!c.open(host, port)) return c.failure();
  // Each command's reply: good, or the session ends with its code (or the failure).
  int32_t failed = 0;
  const auto command = [&](const std::string& line, bool dataReply = false) {
    const int code = c.send(line) ? c.reply() : 0;
    if (code == 0)
      failed = c.failure();
    else if (!(good(code) || (dataReply && code >= 300 && code < 400)))
      failed = code;
    return failed == 0;
  };
  const auto reset = [&] {
    if (c.send("RSET") && c.reply() != 0 && c.send("QUIT")) c.reply();
    return VM_CANCELLED;
  };
  if (const int greeting = c.reply(); !good(greeting)) return greeting == 0 ? c.failure() : greeting;
  if (!command("HELO " + hostName()) || !command("MAIL FROM:<" + m.reply + ">")) return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending Recipient List ...");
  for (const auto& address : addresses)
    if (const std::string a = trimSpaces(address); !a.empty() && !command("RCPT TO:<" + a + ">"))
      return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending EMail Header");
  if (!command("DATA", true)) return failed;
  bool sent = c.send(dateHeader()) && c.send("From: " + m.reply) &&
              c.send("X-Mailer: vmSMTP mailer for Windows") &&
              c.send(m.showRecipients ? "To: " + withSemicolons(m.recipients)
                                      : "To: <recipient.list.suppressed>") &&
              c.send("Subject: " + m.subject) && c.send("MIME-Version: 1.0") &&
              c.send(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary +
                     "\"") &&
              c.send("");
  const std::size_t n = m.body.lineCount();
  std::size_t i = 0;
  int shown = -1;
  bool cancelled = false;
  sent = sent && m.body.forEachLine([&](std::string_view line) {
    if (zqProgressIsCancelled(progress)) {
      cancelled = true;
      return false;
    }
    ++i;
    // The window follows whole percents; redrawing it for every line would cost more than
    // sending the line.
    const int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(i) / n));
    if (percent != shown || i % 256 == 0) {
      shown = percent;
      show(progress, percent,
           "Sending E-Mail Data. Lines " + std::to_string(i) + " of " + std::to_string(n));
    }
    return !line.empty() && line.front() == '.' ? c.send("." + std::string(line)) : c.send(line);
  });
  if (cancelled) return VM_CANCELLED;
  // A part file that cannot be read back must not end in a "." that delivers the message.
  if (!sent) return c.failure() != 0 ? c.failure() : VM_PART_FILE;
  if (!command(".")) return failed;
  // The server has taken the message: whatever QUIT meets, it is delivered and must not be
  // sent again.
  if (c.send("QUIT")) c.reply();
  return VM_OK;
}

}  // namespace vemo::mail
