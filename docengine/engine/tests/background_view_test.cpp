#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "docengine/include/vemo32.h"
#include "docengine/platform/message_channel.h"
#include "engine_test_support.h"

namespace fs = std::filesystem;
using namespace vemo_test;
using vemo::platform::MessageEndpoint;

namespace {

// One message as the peer received it, stored together with two header fields read from the job
// file when it arrived.
struct Seen {
  int32_t number;
  std::string text;
  int32_t pageCount;  // header as found in the file when the message came
  // Header offset 8: 2 while the document is open, 1 once it has ended.
  int16_t docState;
};

// Plays the viewer's side of the background view: waits for the job file to name the engine's
// endpoint, answers with its own, records what the engine sends and cancels when told.
class ViewerPeer {
 public:
  // The thread starts at once, so the peer is already polling before vpStartDoc creates the file.
  explicit ViewerPeer(std::string jobPath) : path_(std::move(jobPath)) {
    thread_ = std::thread([this] { run(); });
  }
  // Setting stop_ ends both of run's loops, so join returns even when the engine never wrote its
  // endpoint.
  ~ViewerPeer() {
    stop_ = true;
    thread_.join();
  }
  void cancel() { cancel_ = true; }
  int32_t number() const { return number_; }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Polls every 5 ms for at most five seconds and returns whether count messages arrived, so a
  // silent engine fails the test instead of hanging it.
  bool waitFor(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen().size() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return seen().size() >= count;
  }

 private:
  // Waits until the header is complete (260 bytes) and its engine endpoint at offset 236 is
  // non-zero.
  void run() {
    int32_t engine = 0;
    while (!stop_ && engine == 0) {
      const JobBytes job = JobBytes::load(path_);
      if (job.bytes.size() >= 260) engine = job.i32(236);
      if (engine == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The handler reloads the file on each message, so pageCount and docState show what the engine
    // had written before it sent.
    auto endpoint = MessageEndpoint::open([this](int32_t n, const std::string& text) {
      const JobBytes job = JobBytes::load(path_);
      std::lock_guard lock(mutex_);
      seen_.push_back({n, text, job.i32(140), job.i16(8)});
    });
    if (!endpoint) return;
    number_ = endpoint->number();
    // Message 103 carries this peer's endpoint number as decimal text and completes the handshake.
    endpoint->send(engine, 103, std::to_string(number_));
    while (!stop_) {
      endpoint->handleOne(10);
      // exchange clears the flag, so each cancel() sends exactly one 104 message.
      if (cancel_.exchange(false)) endpoint->send(engine, 104, "cancel");
    }
  }

  std::string path_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> cancel_ = false;
  std::atomic<int32_t> number_ = 0;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

using BackgroundView = EngineTest;

}  // namespace

TEST_F(BackgroundView, ViewerHandshakePagesCancelAndDocumentReady) {
  const std::string path = tmpDir() + "/background.vmc";
  ViewerPeer peer(path);
  const int16_t doc = vpStartDoc(0, "bv", path.c_str(), 0, 0, 0, 0, 1);
  ASSERT_GT(doc, 0);
  // Offset 110 is the background-view flag; it reads 1 only after the handshake succeeded.
  EXPECT_EQ(1, JobBytes::load(path).i16(110));
  EXPECT_EQ(peer.number(), JobBytes::load(path).i32(240));  // viewerWindow
  vpText(doc, 1, 1, 0, "page one");
  vpNewPage(doc, 0, 0, 0);
  vpNewPage(doc, 0, 0, 0);
  ASSERT_TRUE(peer.waitFor(2));

  EXPECT_EQ(0, vpCheckAbort(doc));
  peer.cancel();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (vpCheckAbort(doc) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(1, vpCheckAbort(doc));

  vpEndDoc(doc, 4);
  ASSERT_TRUE(peer.waitFor(3));
  const auto seen = peer.seen();
  const JobBytes job = JobBytes::load(path);
  const auto pages = recordsOf(readRecords(job), 1);
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ(100, seen[0].number);
  // The first page record begins at position 261, the byte just after the 260-byte header.
  EXPECT_EQ("261", seen[0].text);
  EXPECT_EQ(2, seen[0].pageCount);  // the header was rewritten before the announcement
  EXPECT_EQ(2, seen[0].docState);
  EXPECT_EQ(100, seen[1].number);
  EXPECT_EQ(std::to_string(pages[1].position), seen[1].text);
  EXPECT_EQ(3, seen[1].pageCount);
  EXPECT_EQ(101, seen[2].number);
  EXPECT_EQ("document ready", seen[2].text);
  EXPECT_EQ(1, seen[2].docState);
  EXPECT_GT(job.i32(236), 0);  // engineWindow

  // The viewer was started once, for the background view; the end starts nothing more.
  const auto runs = viewerRuns(1);
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ((std::vector<std::string>{"/BV", path}), runs[0]);
  EXPECT_TRUE(fs::exists(path));
}

// No peer runs here, so the handshake wait runs out and the engine falls back to the normal end
// path.
TEST_F(BackgroundView, WithoutAnAnswerTheDocumentBecomesAnOrdinaryOne) {
  const std::string path = tmpDir() + "/silent.vmc";
  ::setenv("VEMO_HANDSHAKE_WAIT_MS", "300", 1);  // nobody answers; no need to wait ten seconds
  const int16_t doc = vpStartDoc(0, "bv", path.c_str(), 0, 0, 0, 0, 1);
  ::unsetenv("VEMO_HANDSHAKE_WAIT_MS");
  ASSERT_GT(doc, 0);
  // After the unanswered handshake the background-view flag stays 0.
  EXPECT_EQ(0, JobBytes::load(path).i16(110));
  vpNewPage(doc, 0, 0, 0);
  vpEndDoc(doc, 5);
  const auto runs = viewerRuns(2);
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ((std::vector<std::string>{"/BV", path}), runs[0]);
  // The end with mode 5 then starts the viewer a second time with "-P", as any ordinary document
  // would.
  EXPECT_EQ((std::vector<std::string>{"-P", path}), runs[1]);
}

TEST_F(BackgroundView, HandshakeIsAcceptedOnlyFromTheDocumentsOwnEndpoint) {
  const std::string path = tmpDir() + "/direct.vmc";
  ViewerPeer peer(path);
  const int16_t doc = vpStartDoc(0, "bv", path.c_str(), 0, 0, 0, 0, 1);
  ASSERT_GT(doc, 0);
  const int32_t engine = JobBytes::load(path).i32(236);
  const std::string cancel = "cancel";
  const VPCOPYDATA data{104, static_cast<int32_t>(cancel.size() + 1), cancel.c_str()};
  // A data message sent to a different endpoint number (engine + 1) leaves the abort state
  // unchanged.
  DUMMYWINDOWPROC(engine + 1, VP_WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
  EXPECT_EQ(0, vpCheckAbort(doc));
  DUMMYWINDOWPROC(engine, 0x0010, 0, reinterpret_cast<intptr_t>(&data));  // not a data message
  EXPECT_EQ(0, vpCheckAbort(doc));
  // Only a data message sent to the document's own endpoint sets abort.
  DUMMYWINDOWPROC(engine, VP_WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
  EXPECT_EQ(1, vpCheckAbort(doc));
  vpEndDoc(doc, 6);
}
