/*
 * Runs one SMTP conversation for a message. runSmtpSession splits the server from its port and
 * opens a Connection under a deadline sized to the body. It then walks through the greeting, HELO
 * or EHLO, optional STARTTLS and login, MAIL FROM, one RCPT TO per address, DATA with generated
 * headers and the dot-stuffed body, the final "." and QUIT. Connection buffers outgoing lines and
 * reads replies through a ReplyParser, switching its reads and writes to a GnuTLS session once
 * startTls succeeds. Only the first failure is recorded, so that cause is the one returned; the
 * command, reset and quit lambdas share the Connection and the failed code.
 */
#include "docengine/mail/smtp_session.h"

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_headers.h"
#include "docengine/mail/smtp_reply.h"

namespace vemo::mail {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Caps a single poll; the session deadline may cut it shorter.
constexpr milliseconds kWaitLimit{60'000};
constexpr const char* kPlaceholderHost = "localhost";
// send() flushes only once this many bytes are buffered, so lines go out in batches and reply()
// flushes the rest before reading.
constexpr std::size_t kSendBuffer = std::size_t{64} * 1024;

// Combines an errno value with VM_NETWORK_ERROR, the form runSmtpSession returns for network
// failures.
int32_t networkError(int error) {
  return VM_NETWORK_ERROR + error;
}

// The network side: lines out (buffered), complete replies in, every wait limited by 60 s and
// by the session's deadline. Failures leave a result code in failure().
class Connection {
 public:
  explicit Connection(Clock::time_point deadline) : m_deadline(deadline) {}
  ~Connection() {
    if (m_tls) {
      gnutls_bye(m_tls, GNUTLS_SHUT_WR);
      gnutls_deinit(m_tls);
    }
    if (m_credentials) gnutls_certificate_free_credentials(m_credentials);
    if (m_fd >= 0) ::close(m_fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Every lookup failure, whatever getaddrinfo's reason, becomes EHOSTUNREACH.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
      return fail(networkError(EHOSTUNREACH));
    // Addresses are tried in order until one connects; a failed socket is closed and m_fd reset so
    // the loop moves on.
    for (addrinfo* a = found; a && m_fd < 0; a = a->ai_next) {
      // Non-blocking, so connecting and every read and write can be bounded by waitFor.
      m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (m_fd < 0) continue;
      if (!connectWithin(a)) {
        ::close(m_fd);
        m_fd = -1;
      }
    }
    ::freeaddrinfo(found);
    // When no address connected, the first recorded failure wins; ECONNREFUSED is used only when
    // nothing was recorded, for example when every socket() call failed.
    return m_fd >= 0 || fail(m_failure != 0 ? m_failure : networkError(ECONNREFUSED));
  }

  bool send(std::string_view line) {
    m_out.append(line);
    m_out.append("\r\n");
    // Lines accumulate until the buffer reaches kSendBuffer; a caller expecting a reply must call
    // reply(), which flushes first.
    return m_out.size() < kSendBuffer || flush();
  }

  // The code of the next complete reply; 0 with failure() set when none could be read.
  int reply() {
    // Everything buffered must reach the server before waiting for its answer, or both sides would
    // wait on each other.
    if (!flush()) return 0;
    for (;;) {
      // Bytes already buffered may hold a whole reply, so the parser is asked before more is read.
      ReplyParser::Reply r = m_replies.next();
      switch (r.status) {
        case ReplyParser::Status::Complete:
          m_lines = std::move(r.lines);
          return r.code;
        case ReplyParser::Status::NotSmtp:
          return fail(VM_NOT_SMTP);
        case ReplyParser::Status::TooLong:
          return fail(VM_REPLY_TOO_LONG);
        case ReplyParser::Status::Incomplete:
          break;
      }
      char chunk[4096];
      short wait = 0;
      // receive never returns 0: a closed connection comes back as -1 with wait left at 0 and
      // failure() set, which ends the loop.
      const ssize_t n = receive(chunk, sizeof chunk, wait);
      if (n > 0)
        m_replies.add(std::string_view(chunk, static_cast<std::size_t>(n)));
      else if (n < 0 && (wait == 0 || !waitFor(wait)))
        return 0;
    }
  }

  // The lines of the last complete reply.
  const std::vector<std::string>& lines() const { return m_lines; }
  // True when the server sent more than the reply read last (before TLS: bytes that must not
  // be taken as said inside it).
  bool spoke() const { return m_replies.pending(); }

  // TLS over the open connection, the certificate checked against the trusted authorities
  // ($VEMO_SMTP_CA_FILE in place of the system's) and host. False with failure() and why()
  // set when refused.
  bool startTls(const std::string& host) {
    if (gnutls_certificate_allocate_credentials(&m_credentials) < 0)
      return failWith(VM_TLS_REFUSED, "TLS could not be set up.");
    // A non-empty VEMO_SMTP_CA_FILE replaces the system store entirely.
    const char* authority = std::getenv("VEMO_SMTP_CA_FILE");
    const int trusted = authority && *authority
                            ? gnutls_certificate_set_x509_trust_file(m_credentials, authority,
                                                                     GNUTLS_X509_FMT_PEM)
                            : gnutls_certificate_set_x509_system_trust(m_credentials);
    // Both loaders return the number of certificates read, so zero as well as an error leaves
    // nothing to check against.
    if (trusted <= 0)
      return failWith(VM_CERTIFICATE_REJECTED,
                      "No trusted certificate authority could be read, so the server's "
                      "certificate cannot be checked.");
    if (gnutls_init(&m_tls, GNUTLS_CLIENT | GNUTLS_NONBLOCK) < 0 ||
        gnutls_set_default_priority(m_tls) < 0 ||
        gnutls_credentials_set(m_tls, GNUTLS_CRD_CERTIFICATE, m_credentials) < 0)
      return failWith(VM_TLS_REFUSED, "TLS could not be set up.");
    // A name goes out for the server to pick its certificate; an address is checked as it is.
    unsigned char address[16];
    // inet_pton tells an IPv4 or IPv6 literal from a name; only names are sent as the server name.
    if (::inet_pton(AF_INET, host.c_str(), address) != 1 &&
        ::inet_pton(AF_INET6, host.c_str(), address) != 1)
      gnutls_server_name_set(m_tls, GNUTLS_NAME_DNS, host.data(), host.size());
    // Verification against host runs inside the handshake, so a mismatch comes back as
    // GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR below.
    gnutls_session_set_verify_cert(m_tls, host.c_str(), 0);
    gnutls_transport_set_int(m_tls, m_fd);
    for (;;) {
      const int r = gnutls_handshake(m_tls);
      if (r == GNUTLS_E_SUCCESS) return true;
      if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) {
        // On a non-blocking socket the handshake may need to write as well as read; the record
        // direction tells which to wait for. Non-fatal errors not listed here loop and retry.
        if (!waitFor(gnutls_record_get_direction(m_tls) == 1 ? POLLOUT : POLLIN)) return false;
      } else if (r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
        gnutls_datum_t text{};
        gnutls_certificate_verification_status_print(
            gnutls_session_get_verify_cert_status(m_tls), GNUTLS_CRT_X509, &text, 0);
        // The printed status is copied before gnutls_free releases it.
        std::string reason = text.data ? reinterpret_cast<const char*>(text.data) : "";
        gnutls_free(text.data);
        return failWith(VM_CERTIFICATE_REJECTED,
                        "The certificate of " + host + " was refused: " + reason);
      } else if (gnutls_error_is_fatal(r)) {
        return failWith(VM_TLS_REFUSED,
                        "The TLS handshake with " + host + " failed: " + gnutls_strerror(r));
      }
    }
  }

  // Resumes after partial writes; the buffer is cleared only once every byte is out, so a failure
  // leaves it intact.
  bool flush() {
    std::size_t done = 0;
    while (done < m_out.size()) {
      short wait = 0;
      const ssize_t n = transmit(m_out.data() + done, m_out.size() - done, wait);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (wait == 0 || !waitFor(wait))
        return false;
    }
    m_out.clear();
    return true;
  }

  int32_t failure() const { return m_failure; }
  const std::string& why() const { return m_why; }

 private:
  // Keeps the first failure, so later ones, as during QUIT or RSET, do not overwrite it.
  bool fail(int32_t code) {
    if (m_failure == 0) m_failure = code;
    return false;
  }
  bool failWith(int32_t code, std::string why) {
    // The text is stored only with the first code, so a later failWith cannot pair new words with
    // an old code.
    if (m_failure == 0) m_why = std::move(why);
    return fail(code);
  }

  // Bytes received, or -1 with wait set to the event to wait for (0 after a failure).
  ssize_t receive(char* data, std::size_t size, short& wait) {
    for (;;) {
      const ssize_t n = m_tls ? gnutls_record_recv(m_tls, data, size) : ::recv(m_fd, data, size, 0);
      if (n > 0) return n;
      // Interrupted calls and a rehandshake request are retried at once.
      if (n < 0 && (m_tls ? n == GNUTLS_E_INTERRUPTED || n == GNUTLS_E_REHANDSHAKE
                          : errno == EINTR))
        continue;
      if (n < 0 && (m_tls ? n == GNUTLS_E_AGAIN : errno == EAGAIN)) {
        // A TLS read may need to write first, so the direction is asked for rather than assumed to
        // be POLLIN.
        wait = m_tls && gnutls_record_get_direction(m_tls) == 1 ? POLLOUT : POLLIN;
        return -1;
      }
      // A zero return from a closed peer and every TLS error become ECONNRESET; only plain-socket
      // errors carry their own errno.
      fail(networkError(n < 0 && !m_tls ? errno : ECONNRESET));
      return -1;
    }
  }

  // Bytes sent, or -1 as for receive.
  ssize_t transmit(const char* data, std::size_t size, short& wait) {
    for (;;) {
      const ssize_t n = m_tls ? gnutls_record_send(m_tls, data, size)
                              : ::send(m_fd, data, size, MSG_NOSIGNAL);
      if (n > 0) return n;
      if (n < 0 && (m_tls ? n == GNUTLS_E_INTERRUPTED : errno == EINTR)) continue;
      if (n < 0 && (m_tls ? n == GNUTLS_E_AGAIN : errno == EAGAIN)) {
        wait = m_tls && gnutls_record_get_direction(m_tls) == 0 ? POLLIN : POLLOUT;
        return -1;
      }
      fail(networkError(n < 0 && !m_tls ? errno : ECONNRESET));
      return -1;
    }
  }

  bool connectWithin(const addrinfo* a) {
    // A non-blocking connect normally reports EINPROGRESS; writability then marks completion, and
    // SO_ERROR tells success from failure.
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
      // For example, with 150 s left the poll waits 60 s, and a timeout then fails with ETIMEDOUT
      // because more than 60 s remained. With 20 s left it waits 20 s, and the next round finds
      // the deadline passed and reports VM_DEADLINE.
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
  std::string m_why;
  std::string m_out;
  ReplyParser m_replies;
  std::vector<std::string> m_lines;
  gnutls_certificate_credentials_t m_credentials = nullptr;
  gnutls_session_t m_tls = nullptr;
};

// True when an EHLO reply names the extension keyword (its lines after the first).
bool offers(const std::vector<std::string>& ehlo, std::string_view keyword,
            std::string_view argument = {}) {
  // Lines compare case-insensitively: each is upper-cased and given a trailing space. So "auth
  // plain login" matches keyword AUTH with argument LOGIN through " LOGIN ", while "AUTHX" does
  // not match AUTH. keyword and argument must be passed in upper case.
  const auto upper = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  };
  // Starts at 1 because the first line of an EHLO reply is the greeting, not an extension.
  for (std::size_t i = 1; i < ehlo.size(); ++i) {
    const std::string line = upper(ehlo[i]) + " ";
    if (line.rfind(std::string(keyword) + " ", 0) != 0) continue;
    if (argument.empty() || line.find(" " + std::string(argument) + " ") != std::string::npos)
      return true;
  }
  return false;
}

std::string hostName() {
  char name[256] = {};
  // The last byte stays zero, so a truncated name still ends; an empty name or a failed call falls
  // back to the placeholder.
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return kPlaceholderHost;
  return name;
}

// The standard Internet form, in English whatever the locale: "Sun, 13 Dec 2026 01:10:00 +0000".
std::string dateHeader() {
  // Fixed English names keep the header independent of the locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC. In minutes, -330 prints as "-0530": 330 / 60 = 5 hours
  // and 330 % 60 = 30 minutes.
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

std::string withSemicolons(std::string text) {
  // CRLF pairs are replaced first so each becomes one ";" rather than two; "a\r\nb" gives "a;b".
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, ";");
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ';';
  return text;
}

// Only 2xx counts here; command additionally lets 3xx through for DATA.
bool good(int code) {
  return code >= 200 && code < 300;
}

void show(int32_t progress, int percent, const std::string& status) {
  zqProgressSetZ(progress, percent, status.c_str());
}

}  // namespace

// For example, a 1 MiB body gives 120000 + 1048576 * 1000 / 32768 = 120000 + 32000 ms, which is
// 152 s.
milliseconds sessionTimeLimit(uint64_t bytes) {
  return milliseconds(120'000 + bytes * 1000 / (uint64_t{32} * 1024));
}

// Empty entries are kept: "a;;b" yields three entries, and an empty list yields one empty entry.
// The RCPT loop sends only entries whose envelopeAddress is non-empty.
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

int32_t runSmtpSession(const SmtpMessage& m, int32_t progress, std::string* why) {
  const auto refuse = [&](int32_t code, std::string text) {
    if (why) *why = std::move(text);
    return code;
  };
  // Refused before any connection when a login would go without TLS and plainLogin does not permit
  // it.
  if (!m.login.empty() && m.security == Security::None && !m.plainLogin)
    return refuse(VM_PLAIN_LOGIN,
                  "The mail options ask for a login without TLS, which they do not allow.");
  const auto addresses = recipientAddresses(m.recipients);
  if (zqProgressIsCancelled(progress)) return VM_CANCELLED;
  show(progress, 0, "Connecting to " + m.server);
  std::string host = m.server;
  std::string port = std::to_string(m.port);
  // Only a single colon splits off a port, so "host:587" uses 587. An IPv6 literal with several
  // colons is left whole, and m.port applies.
  if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
    port = host.substr(colon + 1);
    host.erase(colon);
  }
  // A positive timeLimit overrides the size-based default.
  const milliseconds limit =
      m.timeLimit.count() > 0 ? m.timeLimit : sessionTimeLimit(m.body.byteCount());
  Connection c(Clock::now() + limit);
  const auto failure = [&] { return refuse(c.failure(), c.why()); };
  // Open failures return only the code; why is filled only through the failure lambda and refuse.
  if (!c.open(host, port)) return c.failure();
  if (m.security == Security::Tls && !c.startTls(host)) return failure();
  // Each command's reply: good, or the session ends with its code (or the failure).
  int32_t failed = 0;
  // Sends a line and reads its reply, storing the first failing code in failed: a server code, or
  // the connection's failure when no reply came. 3xx counts as good only for DATA, whose go-ahead
  // is 354.
  const auto command = [&](const std::string& line, bool dataReply = false) {
    const int code = c.send(line) ? c.reply() : 0;
    if (code == 0)
      failed = c.failure();
    else if (!(good(code) || (dataReply && code >= 300 && code < 400)))
      failed = code;
    return failed == 0;
  };
  // After a cancel the server gets RSET, then QUIT, each only if the step before worked; the
  // result is VM_CANCELLED whatever they meet.
  const auto reset = [&] {
    if (c.send("RSET") && c.reply() != 0 && c.send("QUIT")) c.reply();
    return VM_CANCELLED;
  };
  // Ends a session the server cannot serve as asked, politely.
  const auto quit = [&](int32_t code, std::string text) {
    if (c.send("QUIT")) c.reply();
    return refuse(code, std::move(text));
  };
  // A greeting of 0 means nothing readable came, so the connection's failure is returned; any
  // other non-2xx greeting is returned as the server's code.
  if (const int greeting = c.reply(); !good(greeting))
    return greeting == 0 ? failure() : greeting;
  // HELO is used only when neither TLS nor login needs the extension list that EHLO returns.
  if (m.security == Security::None && m.login.empty()) {
    if (!command("HELO " + hostName())) return failed;
  } else {
    if (!command("EHLO " + hostName())) return failed;
    if (m.security == Security::StartTls) {
      if (!offers(c.lines(), "STARTTLS"))
        return quit(VM_TLS_REFUSED, host + " does not offer STARTTLS, so the mail would go "
                                           "unencrypted; it was not sent.");
      // Sent without command because only 220 is accepted, and anything else ends with a worded
      // refusal.
      const int code = c.send("STARTTLS") ? c.reply() : 0;
      if (code == 0) return failure();
      if (code != 220)
        return quit(VM_TLS_REFUSED, host + " refused STARTTLS (" + std::to_string(code) + ").");
      // Anything the server sent past its go-ahead came in the clear and is not trusted.
      if (c.spoke())
        return refuse(VM_TLS_REFUSED, host + " sent more than it should before TLS began.");
      // A fresh EHLO under TLS replaces the lines that the login below checks for AUTH.
      if (!c.startTls(host)) return failure();
      if (!command("EHLO " + hostName())) return failed;
    }
    if (!m.login.empty()) {
      int code = 0;
      // PLAIN is tried first: one command carrying the Base64 of NUL, login, NUL, password.
      if (offers(c.lines(), "AUTH", "PLAIN")) {
        code = c.send("AUTH PLAIN " + base64Text(std::string(1, '\0') + m.login + '\0' +
                                                 m.password))
                   ? c.reply()
                   : 0;
      } else if (offers(c.lines(), "AUTH", "LOGIN")) {
        code = c.send("AUTH LOGIN") ? c.reply() : 0;
        // 334 is the server's prompt; each prompt is answered in turn, and any other reply stops
        // the exchange with that code.
        if (code == 334) code = c.send(base64Text(m.login)) ? c.reply() : 0;
        if (code == 334) code = c.send(base64Text(m.password)) ? c.reply() : 0;
      } else {
        return quit(VM_LOGIN_REFUSED,
                    host + " offers no login this mailer knows (AUTH PLAIN or LOGIN).");
      }
      if (code == 0) return failure();
      // A 5xx reply is reported as a refused login with words. Other non-2xx codes, such as 4xx,
      // are returned as the server's code with no text.
      if (code >= 500)
        return quit(VM_LOGIN_REFUSED, host + " refused the login of " + m.login + " (" +
                                          std::to_string(code) + "): check the user name and "
                                          "password.");
      if (!good(code)) return quit(code, {});
    }
  }
  if (!command("MAIL FROM:<" + envelopeAddress(m.reply) + ">")) return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending Recipient List ...");
  // Each non-empty envelope address gets its own RCPT; the first refused recipient ends the
  // session with its code.
  for (const auto& address : addresses)
    if (const std::string a = envelopeAddress(address); !a.empty() && !command("RCPT TO:<" + a + ">"))
      return failed;
  if (zqProgressIsCancelled(progress)) return reset();
  show(progress, 0, "Sending EMail Header");
  // DATA's 354 go-ahead passes because dataReply is set.
  if (!command("DATA", true)) return failed;
  // Date comes first; the empty line pushed last separates the headers from the body.
  std::vector<std::string> header = {dateHeader()};
  // Plain ASCII goes out as given; text beyond it as encoded words.
  const auto addressLines = [](const char* name, const std::string& text) {
    return needsEncoding(text) ? addressHeader(name, recipientAddresses(text))
                               : std::vector<std::string>{std::string(name) + ": " + text};
  };
  for (auto& line : addressLines("From", m.reply)) header.push_back(std::move(line));
  header.emplace_back("X-Mailer: vmSMTP mailer for Windows");
  // With showRecipients off, the To header carries only a fixed placeholder, while the real
  // addresses still go out in RCPT.
  for (auto& line : m.showRecipients ? addressLines("To", withSemicolons(m.recipients))
                                     : std::vector<std::string>{"To: <recipient.list.suppressed>"})
    header.push_back(std::move(line));
  for (auto& line : textHeader("Subject", m.subject)) header.push_back(std::move(line));
  header.emplace_back("MIME-Version: 1.0");
  header.push_back(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"");
  header.emplace_back();
  bool sent = true;
  // Once a send fails, the rest are skipped by short-circuit and sent stays false.
  for (const auto& line : header) sent = sent && c.send(line);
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
    // A body line starting with "." gets a second one, so the server never takes it for the end of
    // the data.
    return !line.empty() && line.front() == '.' ? c.send("." + std::string(line)) : c.send(line);
  });
  // No "." has been sent, so the message is not delivered.
  if (cancelled) return VM_CANCELLED;
  // A part file that cannot be read back must not end in a "." that delivers the message.
  if (!sent) return c.failure() != 0 ? c.failure() : VM_PART_FILE;
  // The lone "." ends the data, and its reply says whether the server took the message.
  if (!command(".")) return failed;
  // The server has taken the message: whatever QUIT meets, it is delivered and must not be
  // sent again.
  if (c.send("QUIT")) c.reply();
  return VM_OK;
}

}  // namespace vemo::mail
