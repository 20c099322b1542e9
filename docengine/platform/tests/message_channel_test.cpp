/*
 * Exercises MessageEndpoint and channelFolder. Each test opens endpoints with handler callbacks
 * and sends messages to them by endpoint number. The tests check the following: delivery through
 * the handler; a send that blocks until the message is handled; two endpoints sending to each
 * other at once; failure toward unknown or silent numbers; the folder's owner-only mode; and
 * removal of the endpoint file on close.
 */
#include "docengine/platform/message_channel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

using namespace vemo::platform;
namespace fs = std::filesystem;

namespace {

// Each test gets its own TMPDIR, with no runtime folder, so the channel lives in it.
class MessageChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/vemo-chan-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    ::setenv("TMPDIR", dir_.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  // remove_all also clears any endpoint files a failing test left behind.
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// One handler call: the message number and its text as the handler saw them.
struct Received {
  int32_t number;
  std::string text;
};

}  // namespace

TEST_F(MessageChannel, SendWaitsForTheReceiverToHandleTheMessage) {
  std::vector<Received> got;
  auto receiver = MessageEndpoint::open([&](int32_t n, const std::string& t) {
    got.push_back({n, t});
  });
  auto sender = MessageEndpoint::open([](int32_t, const std::string&) {});
  ASSERT_TRUE(receiver && sender);
  EXPECT_GT(receiver->number(), 0);
  EXPECT_NE(receiver->number(), sender->number());

  std::atomic<bool> stop = false;
  // Send blocks until the receiver handles the message, so handling runs on its own thread; stop
  // is checked between handleOne calls, so the loop ends after the call in progress returns.
  std::thread loop([&] {
    while (!stop) receiver->handleOne(20);
  });
  EXPECT_TRUE(sender->send(receiver->number(), kMsgPageReady, "261"));
  // The acknowledgement comes after the handler ran, so the message is visible at once.
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(kMsgPageReady, got[0].number);
  EXPECT_EQ("261", got[0].text);
  // The text is 19 bytes with a NUL after "document ready"; the test expects the handler to see
  // only the part before that NUL.
  EXPECT_TRUE(
      sender->send(receiver->number(), kMsgDocumentReady, std::string("document ready\0tail", 19)));
  stop = true;
  loop.join();
  // After join the loop thread no longer touches got, so reading it here is race-free.
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("document ready", got[1].text);
}

// Neither endpoint runs a handling loop, so both succeed only if a send that waits for its
// acknowledgement also handles the message coming the other way.
TEST_F(MessageChannel, TwoEndpointsSendingToEachOtherAtOnceBothSucceed) {
  std::vector<int32_t> gotA, gotB;
  auto a = MessageEndpoint::open([&](int32_t n, const std::string&) { gotA.push_back(n); });
  auto b = MessageEndpoint::open([&](int32_t n, const std::string&) { gotB.push_back(n); });
  ASSERT_TRUE(a && b);
  bool sentByB = false;
  std::thread other([&] { sentByB = b->send(a->number(), kMsgCancel, "x", 3000); });
  const bool sentByA = a->send(b->number(), kMsgProgress, "50", 3000);
  other.join();
  EXPECT_TRUE(sentByA);
  EXPECT_TRUE(sentByB);
  EXPECT_EQ(std::vector<int32_t>{kMsgCancel}, gotA);
  EXPECT_EQ(std::vector<int32_t>{kMsgProgress}, gotB);
}

TEST_F(MessageChannel, SendToAMissingOrSilentEndpointFails) {
  auto a = MessageEndpoint::open([](int32_t, const std::string&) {});
  auto silent = MessageEndpoint::open([](int32_t, const std::string&) {});
  ASSERT_TRUE(a && silent);
  // Flipping one bit of a live number gives a number no open endpoint holds.
  EXPECT_FALSE(a->send(silent->number() ^ 0x40000000, kMsgPageReady, "1", 200));
  EXPECT_FALSE(a->send(0, kMsgPageReady, "1", 200));
  // Silent exists but nothing calls handleOne on it, so the send runs out its 200 ms.
  EXPECT_FALSE(a->send(silent->number(), kMsgPageReady, "1", 200));  // never handled
}

TEST_F(MessageChannel, FolderIsPrivateAndAForeignModeFolderIsRefused) {
  const std::string folder = channelFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(0, ::stat(folder.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);

  ::chmod(folder.c_str(), 0777);
  // Once the folder is open to group and others, channelFolder reports no folder and open refuses,
  // returning null.
  EXPECT_EQ("", channelFolder());
  EXPECT_EQ(nullptr, MessageEndpoint::open([](int32_t, const std::string&) {}));
}

TEST_F(MessageChannel, EndpointFileIsRemovedOnClose) {
  std::string path;
  {
    auto e = MessageEndpoint::open([](int32_t, const std::string&) {});
    ASSERT_TRUE(e);
    path = channelFolder() + "/" + std::to_string(e->number());
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
}
