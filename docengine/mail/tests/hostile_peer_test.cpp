// The mailer against SMTP peers that do not play by the rules, and attachments that are not
// what they say: every such send ends with a code that says what happened.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "cmake/under_asan.h"
#include "docengine/include/vemo32.h"
#include "docengine/mail/smtp_session.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;
using vemo::testing::outputOf;
using vemo::testing::SmtpPeer;

namespace {

class HostilePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("hostile-peer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "in");
    ::setenv("TMPDIR", folder_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // One send to a scripted peer following rules; files are the attachments.
  int32_t send(const std::vector<std::string>& rules, const std::string& files = "",
               const std::string& names = "") {
    fs::remove(folder_ / "in" / "session.log");
    SmtpPeer peer("script", (folder_ / "in").string(), rules);
    return vmSendBlindEx(0, peer.server().c_str(), "me@example.org", "", "", "",
                         "ann@example.org", "Hi", "note", files.c_str(), names.c_str(), 0);
  }
  bool peerSawAConnection() const { return fs::exists(folder_ / "in" / "session.log"); }

  fs::path folder_;
};

TEST_F(HostilePeerTest, OnlyRealReplyCodesComeBackAsServerCodes) {
  struct Case {
    std::string rule;
    int32_t result;
  };
  const Case cases[] = {
      // The library's own codes and system error numbers cannot be faked by a reply.
      {"MAIL=raw:-2 x\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:-5 x\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:-3\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:hello\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:2500 ok\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:099 x\\r\\n", VM_NOT_SMTP},
      {"MAIL=raw:250-fine\\r\\nbut then not\\r\\n", VM_NOT_SMTP},
      {"greeting=raw:\\r\\n", VM_NOT_SMTP},
      // A real code stays the server's, even where it equals an error number.
      {"MAIL=raw:111 x\\r\\n", 111},
      {"MAIL=raw:250-first\\r\\n599 last\\r\\n", 599},
      {"RCPT=raw:551\\r\\n", 551},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(send({c.rule}), c.result);
  }
  // A refused connection is a network error, apart from every server code.
  const std::string closed = "127.0.0.1:" + std::to_string(SmtpPeer("script", folder_).port());
  EXPECT_EQ(vmSendMailEx(0, closed.c_str(), "me@example.org", "", "", "", "ann@example.org", "Hi",
                         "", "", ""),
            VM_NETWORK_ERROR + ECONNREFUSED);
}

TEST_F(HostilePeerTest, RepliesAreBoundedInLinesAndBytes) {
  struct Case {
    std::string rule;
    int32_t result;
  };
  const Case cases[] = {
      // 500 continuation lines and the peer's own two: long, but a server may say that much.
      {"HELO=many:500:250-x\\r\\n", VM_OK},
      {"HELO=many:600:250-x\\r\\n", VM_REPLY_TOO_LONG},
      {"HELO=raw:250 " + std::string(70000, 'x') + "\\r\\n", VM_REPLY_TOO_LONG},
      {"MAIL=raw:250 " + std::string(70000, 'x'), VM_REPLY_TOO_LONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule.substr(0, 30));
    EXPECT_EQ(send({c.rule}), c.result);
  }
}

TEST_F(HostilePeerTest, AMessageTakenBeforeQuitIsDelivered) {
  // The server took it after "."; what QUIT meets does not make the caller send it again.
  for (const char* rule : {"QUIT=raw:421 closing\\r\\n", "close=QUIT", "QUIT=raw:garbage\\r\\n"}) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(send({rule}), VM_OK);
  }
  // Refused at the final "." it is not.
  EXPECT_EQ(send({"END=raw:554 no\\r\\n"}), 554);
}

TEST_F(HostilePeerTest, ADrippingServerMeetsTheSessionDeadline) {
  SmtpPeer peer("script", (folder_ / "in").string(), {"greeting=drip:220-still here\\r\\n"});
  vemo::mail::SmtpMessage message;
  message.server = peer.server();
  message.reply = "me@example.org";
  message.recipients = "ann@example.org";
  message.body.addLine("text");
  message.timeLimit = std::chrono::milliseconds(1500);
  const int32_t progress = zqProgressInitZ(0, "Sending");
  EXPECT_EQ(vemo::mail::runSmtpSession(message, progress), VM_DEADLINE);
  zqProgressShutdown(progress);
  // The limit grows with the message, so a large one on a slow line still goes through.
  EXPECT_GT(vemo::mail::sessionTimeLimit(1ull << 30), vemo::mail::sessionTimeLimit(0) * 100);
}

TEST_F(HostilePeerTest, AttachmentsThatCannotBeSentAreRefusedBeforeConnecting) {
  const fs::path fine = file("fine.txt", "fine");
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path comma = file("a,b.txt", "comma");
  const fs::path semicolon = file("a;b.txt", "semicolon");
  for (const std::string& bad : {(folder_ / "missing.txt").string(), fifo.string(),
                                 std::string("/dev/zero"), folder_.string(), comma.string(),
                                 semicolon.string()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(send({}, fine.string() + ";" + bad), VM_BAD_ATTACHMENT);
    EXPECT_FALSE(peerSawAConnection());
  }
}

TEST_F(HostilePeerTest, AttachmentNamesAreQuotedInTheHeaders) {
  const fs::path a = file("a.txt", "A");
  const fs::path b = file("b.txt", "B");
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  ASSERT_EQ(vmSendMailEx(0, peer.server().c_str(), "me@example.org", "", "", "", "ann@example.org",
                         "Hi", "", (a.string() + ";" + b.string()).c_str(),
                         "say \"hi\".txt;back\\slash.txt"),
            VM_OK);
  const std::string report = outputOf({"/usr/bin/python3", READ_MESSAGE_SCRIPT,
                                       (folder_ / "in" / "1.eml").string()});
  EXPECT_NE(report.find("attachment say \"hi\".txt -> "), std::string::npos) << report;
  EXPECT_NE(report.find("attachment back\\slash.txt -> "), std::string::npos) << report;
}

// The message is streamed: a send succeeds in a process whose address space cannot hold the
// attachment once, let alone its Base64 lines.
TEST_F(HostilePeerTest, ALargeAttachmentIsSentWithinFlatMemory) {
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address-space limit";
  constexpr off_t kSize = 48 << 20;
  const fs::path big = folder_ / "big.bin";
  { std::ofstream(big, std::ios::binary); }
  ASSERT_EQ(::truncate(big.c_str(), kSize), 0);
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  const std::string server = peer.server();
  const pid_t child = ::fork();
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (32 << 20);
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    ::_exit(vmSendMailEx(0, server.c_str(), "me@example.org", "", "", "", "ann@example.org", "Big",
                         "", big.c_str(), "") == VM_OK
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(fs::file_size(folder_ / "in" / "1.eml"), static_cast<std::uintmax_t>(kSize));
  // No part file is left in the temporary folder.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_NE(entry.path().extension(), ".mim") << entry.path();
}

}  // namespace
