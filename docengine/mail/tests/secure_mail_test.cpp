// Sessions over TLS with a login, against aiosmtpd on loopback holding certificates of a
// throw-away authority made for the test: delivered when all is right, refused with a code of
// its own, and nothing sent, when any part is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mime_encoding.h"
#include "docengine/mail/smtp_session.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;
using vemo::mail::Security;
using vemo::testing::outputOf;
using vemo::testing::SmtpPeer;
using vemo::testing::TestAuthority;

namespace {

std::string readFile(const fs::path& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// Appends b to a copy of a; it adds peer options to a certificate's "cert=" and "key=" entries.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SecureMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TMPDIR moves into each case's folder; the cases themselves live where it first pointed.
    static const fs::path base = fs::temp_directory_path();
    folder_ = base /
              ("secure-mail-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "in");
    ::setenv("TMPDIR", folder_.c_str(), 1);
    // Each test gets a fresh authority. VEMO_SMTP_CA_FILE makes the sessions trust it; the last
    // test unsets it to fall back on the system store.
    authority_ = std::make_unique<TestAuthority>(folder_.string());
    ::setenv("VEMO_SMTP_CA_FILE", authority_->caFile().c_str(), 1);
    // The progress handle used by composeBody and runSmtpSession; TearDown shuts it down.
    progress_ = zqProgressInitZ(0, "Sending");
  }
  void TearDown() override {
    zqProgressShutdown(progress_);
    ::unsetenv("VEMO_SMTP_CA_FILE");
    fs::remove_all(folder_);
  }

  // A message from me to ann with two attachments, over security, logging in as login.
  vemo::mail::SmtpMessage message(int port, Security security, const std::string& login = "",
                                  const std::string& password = "") {
    std::ofstream(folder_ / "plan.csv") << "month,balance\r\n1,100.00\r\n";
    std::string bytes;
    // The binary file holds 300 bytes, each i * 7 cast to char.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    std::ofstream(folder_ / "chart.bin", std::ios::binary) << bytes;
    vemo::mail::SmtpMessage m;
    // "localhost" is the name the good certificates carry, so the host name check passes on it.
    m.server = "localhost:" + std::to_string(port);
    m.reply = "me@example.org";
    m.recipients = "ann@example.org";
    m.subject = "Plan";
    m.security = security;
    m.login = login;
    m.password = password;
    // No names are given, so the parts keep the files' own names.
    EXPECT_EQ(vemo::mail::composeBody(
                  "Two files", (folder_ / "plan.csv").string() + ";" + (folder_ / "chart.bin").string(),
                  "", progress_, m.body),
              0);
    return m;
  }
  // Received message 1 as Python's email package reads it.
  std::string parsed() {
    return outputOf({"/usr/bin/python3", READ_MESSAGE_SCRIPT, (folder_ / "in" / "1.eml").string()});
  }
  // Only a delivered message leaves 1.eml behind.
  bool delivered() const { return fs::exists(folder_ / "in" / "1.eml"); }

  fs::path folder_;
  std::unique_ptr<TestAuthority> authority_;
  int32_t progress_ = 0;
};

TEST_F(SecureMailTest, TwoAttachmentsArriveOverTlsWithALogin) {
  struct Case {
    const char* what;
    Security security;
    std::vector<std::string> peer;
  };
  const auto cert = authority_->certificate("localhost", "localhost");
  // The peer options turn on STARTTLS or TLS from the first byte; "mechanisms=LOGIN" limits the
  // offer to AUTH LOGIN.
  const Case cases[] = {
      {"STARTTLS, AUTH PLAIN", Security::StartTls, joined({"security=starttls"}, cert)},
      {"STARTTLS, AUTH LOGIN only", Security::StartTls,
       joined({"security=starttls", "mechanisms=LOGIN"}, cert)},
      {"TLS from the first byte", Security::Tls, joined({"security=tls"}, cert)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mailbox is emptied for each case, so the message is again number 1.
    fs::remove_all(folder_ / "in");
    fs::create_directories(folder_ / "in");
    SmtpPeer peer("mailbox", (folder_ / "in").string(),
                  joined(c.peer, {"login=ann@example.org:s3cret pass"}));
    std::string why;
    ASSERT_EQ(vemo::mail::runSmtpSession(
                  message(peer.port(), c.security, "ann@example.org", "s3cret pass"), progress_,
                  &why),
              VM_OK)
        << why;
    // 1.login records the name the peer saw log in.
    EXPECT_EQ(readFile(folder_ / "in" / "1.login"), "ann@example.org");
    const std::string report = parsed();
    EXPECT_NE(report.find("text 'Two files'"), std::string::npos) << report;
    EXPECT_NE(report.find("attachment plan.csv -> "), std::string::npos) << report;
    EXPECT_NE(report.find("attachment chart.bin -> "), std::string::npos) << report;
    // The saved attachment files, numbered in message order, must equal the originals.
    EXPECT_EQ(readFile(folder_ / "in" / "1.eml.1"), readFile(folder_ / "plan.csv"));
    EXPECT_EQ(readFile(folder_ / "in" / "1.eml.2"), readFile(folder_ / "chart.bin"));
  }
}

TEST_F(SecureMailTest, EachFaultIsRefusedWithItsOwnCodeAndNothingSent) {
  struct Case {
    const char* what;
    std::vector<std::string> peer;
    Security security;
    const char* password;
    int32_t result;
    const char* why;  // words the explanation holds
  };
  const auto good = authority_->certificate("good", "localhost");
  const auto other = authority_->certificate("other", "mail.example.org");
  // The third argument is the validity in days; -1 gives a certificate that has already expired.
  const auto expired = authority_->certificate("expired", "localhost", -1);
  // The "other" certificate names mail.example.org, not the localhost the session dials. The
  // "STARTTLS hidden" peer runs without security options, so it offers no STARTTLS.
  const Case cases[] = {
      {"wrong password", joined({"security=starttls"}, good), Security::StartTls, "guess",
       VM_LOGIN_REFUSED, "refused the login of ann"},
      {"certificate for another name", joined({"security=starttls"}, other), Security::StartTls,
       "pw", VM_CERTIFICATE_REJECTED, "name in the certificate does not match"},
      {"expired certificate", joined({"security=tls"}, expired), Security::Tls, "pw",
       VM_CERTIFICATE_REJECTED, "expired"},
      {"STARTTLS hidden", {}, Security::StartTls, "pw", VM_TLS_REFUSED,
       "does not offer STARTTLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpPeer peer("mailbox", (folder_ / "in").string(), joined(c.peer, {"login=ann:pw"}));
    std::string why;
    EXPECT_EQ(vemo::mail::runSmtpSession(message(peer.port(), c.security, "ann", c.password),
                                         progress_, &why),
              c.result);
    // The explanation must contain the words that name this fault.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(delivered());
  }
}

// What a scripted peer saw: with STARTTLS asked for, the password never crosses in the clear.
TEST_F(SecureMailTest, NothingButEhloAndStartTlsGoesOutInTheClear) {
  struct Case {
    const char* what;
    std::vector<std::string> rules;
    int32_t result;
    const char* after;  // the commands after EHLO
  };
  // Only the commands after the EHLO line are compared. A missing or refused STARTTLS is followed
  // by QUIT alone; bytes trailing the 220 go-ahead end the session with no further command at all.
  const Case cases[] = {
      {"no STARTTLS offered", {}, VM_TLS_REFUSED, "QUIT\r\n"},
      {"STARTTLS refused",
       {"EHLO=raw:250-peer\\r\\n250 STARTTLS\\r\\n", "STARTTLS=raw:454 not now\\r\\n"},
       VM_TLS_REFUSED, "STARTTLS\r\nQUIT\r\n"},
      // A reply slipped in behind the go-ahead would be read as if said under TLS.
      {"bytes past the go-ahead",
       {"EHLO=raw:250-peer\\r\\n250 STARTTLS\\r\\n", "STARTTLS=raw:220 go\\r\\n250 AUTH\\r\\n"},
       VM_TLS_REFUSED, "STARTTLS\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t result = 0;
    {
      SmtpPeer peer("script", (folder_ / "in").string(), c.rules);
      result = vemo::mail::runSmtpSession(message(peer.port(), Security::StartTls, "ann", "pw"),
                                          progress_);
    }
    EXPECT_EQ(result, c.result);
    std::string log = readFile(folder_ / "in" / "session.log");
    // The marker the peer writes when the connection ends is cut off before comparing.
    if (const auto closed = log.find("<closed>"); closed != std::string::npos) log.erase(closed);
    // The session must start with EHLO; everything after its line is compared as a whole.
    ASSERT_EQ(log.rfind("EHLO ", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.find("\r\n") + 2), c.after) << log;
  }
  // A login without TLS goes out only when the options allow it.
  fs::remove(folder_ / "in" / "session.log");
  SmtpPeer peer("script", (folder_ / "in").string());
  // Security::None with a login is refused with VM_PLAIN_LOGIN before connecting, which the
  // missing session log confirms.
  EXPECT_EQ(vemo::mail::runSmtpSession(message(peer.port(), Security::None, "ann", "pw"),
                                       progress_),
            VM_PLAIN_LOGIN);
  EXPECT_FALSE(fs::exists(folder_ / "in" / "session.log"));
}

// Without the test's authority the system's trust store decides: it knows none of ours.
TEST_F(SecureMailTest, CertificatesAreCheckedAgainstTheSystemsAuthorities) {
  ::unsetenv("VEMO_SMTP_CA_FILE");
  SmtpPeer peer("mailbox", (folder_ / "in").string(),
                joined({"security=tls"}, authority_->certificate("good", "localhost")));
  std::string why;
  // The message carries no login, so only certificate checking can stop it; "issuer is unknown"
  // names the failure.
  EXPECT_EQ(vemo::mail::runSmtpSession(message(peer.port(), Security::Tls), progress_, &why),
            VM_CERTIFICATE_REJECTED);
  EXPECT_NE(why.find("issuer is unknown"), std::string::npos) << why;
  EXPECT_FALSE(delivered());
}

}  // namespace
