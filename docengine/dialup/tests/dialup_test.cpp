// The rs calls through the library's interface, over the stand-in layer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "docengine/dialup/tests/standin_control.h"
#include "docengine/include/vemo32.h"

namespace {

class DialupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VEMO_DIALUP_LAYER is set before any rs call, so every call in the test loads this layer
    // rather than the one beside the library.
    const char* path = STANDIN_LAYER;
    ::setenv("VEMO_DIALUP_LAYER", path, 1);
    // Held open here, so the layer's state outlives each call's load and release.
    layer_ = ::dlopen(path, RTLD_NOW);
    ASSERT_NE(layer_, nullptr) << ::dlerror();
    reset_ = reinterpret_cast<StandinReset>(::dlsym(layer_, "standinReset"));
    connect_ = reinterpret_cast<StandinConnect>(::dlsym(layer_, "standinConnect"));
    log_ = reinterpret_cast<StandinLogFn>(::dlsym(layer_, "standinLog"));
    // Every test starts with no entries, no connections, a zeroed log and dials that connect.
    entries({});
  }
  void TearDown() override {
    if (layer_) ::dlclose(layer_);
  }

  void entries(std::vector<const char*> names, StandinOutcome outcome = STANDIN_CONNECTS) {
    reset_(names.data(), static_cast<int>(names.size()), outcome);
  }
  const StandinLog& log() { return *log_(); }

  // Copies a counted text of vpTextLength bytes and frees it at once, so each check compares plain
  // strings and nothing is leaked.
  static std::string counted(VPTEXT text) {
    std::string s(text, vpTextLength(text));
    vpFreeText(text);
    return s;
  }

  void* layer_ = nullptr;
  StandinReset reset_ = nullptr;
  StandinConnect connect_ = nullptr;
  StandinLogFn log_ = nullptr;
};

// An empty entry list puts position 1 out of range for every call; a dial count of zero shows
// rsDialEntry gave up before reaching vdDial.
TEST_F(DialupTest, NoEntriesMeansNothingToFindOrDial) {
  EXPECT_EQ(rsAvailableEntries(), 0);
  EXPECT_EQ(counted(rsGetEntryName(1)), "");
  EXPECT_EQ(rsValidEntry("Office"), 0);
  EXPECT_EQ(rsDialEntry(1), 0);
  EXPECT_EQ(log().dials, 0);
}

// The stored name "  Home " comes back trimmed, and " home " finds it at position 2; positions 0
// and 3 lie outside the two entries and give empty text.
TEST_F(DialupTest, EntriesAreListedTrimmedAndFoundWithoutRegardToCase) {
  entries({"Office", "  Home "});
  EXPECT_EQ(rsAvailableEntries(), 2);
  EXPECT_EQ(counted(rsGetEntryName(2)), "Home");
  EXPECT_STREQ(rsGetEntryNameZ(1), "Office");
  EXPECT_STREQ(rsGetEntryNameZ(3), "");
  EXPECT_EQ(counted(rsGetEntryName(0)), "");
  EXPECT_EQ(rsValidEntry(" home "), 2);
  EXPECT_EQ(rsValidEntry("OFFICE"), 1);
  EXPECT_EQ(rsValidEntry("Garage"), 0);
}

TEST_F(DialupTest, MoreEntriesThanTheFirstRequestHoldsAreAllListed) {
  entries({"One", "Two", "Three", "Four"});
  const int before = log().entryRequests;
  EXPECT_EQ(rsAvailableEntries(), 4);
  EXPECT_EQ(log().entryRequests - before, 2);
  EXPECT_STREQ(rsGetEntryNameZ(4), "Four");
}

TEST_F(DialupTest, DialConnectsAndHangUpReleasesTheConnection) {
  entries({"Office", "Home"});
  const int32_t handle = rsDialEntryEx(2, "ann", "s3cret");
  ASSERT_GT(handle, 0);
  EXPECT_STREQ(log().lastUser, "ann");
  EXPECT_STREQ(log().lastPassword, "s3cret");
  EXPECT_EQ(rsActiveConnections(), 1);
  EXPECT_STREQ(rsGetConnectionNameZ(1), "Home");
  EXPECT_EQ(rsGetConnectionHandle(1), handle);

  EXPECT_EQ(rsHangUpConnection(handle), 0);
  // The layer answers status requests a few times after hanging up; the call waits them out.
  EXPECT_EQ(log().liveConnections, 0);
  EXPECT_EQ(rsActiveConnections(), 0);
}

TEST_F(DialupTest, PlainDialUsesTheStoredUser) {
  entries({"Office"});
  const int32_t handle = rsDialEntry(1);
  ASSERT_GT(handle, 0);
  EXPECT_STREQ(log().lastUser, "stored-user");
  EXPECT_STREQ(log().lastPassword, "");
  rsHangUpConnection(handle);
}

TEST_F(DialupTest, LongUserAndPasswordAreCutAt256Characters) {
  entries({"Office"});
  const std::string longName(300, 'u');
  const std::string longPassword = std::string(255, 'p') + "\xC3\xA9\xC3\xA9";  // 257 characters
  rsHangUpConnection(rsDialEntryEx(1, longName.c_str(), longPassword.c_str()));
  // 300 characters are cut to 256. The password keeps 255 'p' and one two-byte é, so the cut falls
  // between characters, never inside one.
  EXPECT_EQ(std::string(log().lastUser), std::string(256, 'u'));
  EXPECT_EQ(std::string(log().lastPassword), std::string(255, 'p') + "\xC3\xA9");
}

TEST_F(DialupTest, FailedDialsLeaveNoConnection) {
  struct Case {
    StandinOutcome outcome;
    int dials;
    int hangUps;
  };
  // STANDIN_NO_PARAMS fails before any dial. The other two outcomes dial, get a handle and need
  // exactly one hang-up, after which no connection may remain.
  for (const Case c : {Case{STANDIN_NO_PARAMS, 0, 0}, Case{STANDIN_DIAL_FAILS, 1, 1},
                       Case{STANDIN_NOT_CONNECTED, 1, 1}}) {
    SCOPED_TRACE(c.outcome);
    // Resetting in each round zeroes the log, so each case's counts are its own.
    entries({"Office"}, c.outcome);
    EXPECT_EQ(rsDialEntry(1), 0);
    EXPECT_EQ(log().dials, c.dials);
    EXPECT_EQ(log().hangUps, c.hangUps);
    EXPECT_EQ(log().liveConnections, 0);
  }
}

TEST_F(DialupTest, PositionsOutsideTheListsGiveNothing) {
  entries({"Office"});
  // standinConnect adds connections without dialling. "Home" is a connection but not an entry,
  // which keeps the two lists apart.
  connect_("Office");
  connect_("Home");
  EXPECT_EQ(rsActiveConnections(), 2);
  EXPECT_GT(rsGetConnectionHandle(2), 0);
  EXPECT_EQ(rsGetConnectionHandle(3), 0);
  EXPECT_EQ(rsGetConnectionHandle(0), 0);
  EXPECT_EQ(counted(rsGetConnectionName(2)), "Home");
  // Only one entry exists, so position 2 must not dial, even though connection 2 exists.
  EXPECT_EQ(rsDialEntry(2), 0);
  EXPECT_EQ(rsDialEntry(0), 0);
  EXPECT_EQ(log().dials, 0);
}

// This test has no fixture. With a layer path that cannot be loaded, every call answers as a
// system with no entries, and hanging up an unknown handle still returns 0.
TEST(DialupWithoutLayer, AnswersAsASystemWithoutEntries) {
  ::setenv("VEMO_DIALUP_LAYER", "/nonexistent/libdialup.so", 1);
  EXPECT_EQ(rsAvailableEntries(), 0);
  EXPECT_EQ(rsActiveConnections(), 0);
  EXPECT_STREQ(rsGetConnectionNameZ(1), "");
  EXPECT_EQ(rsDialEntry(1), 0);
  EXPECT_EQ(rsHangUpConnection(42), 0);
}

// The real layer over NetworkManager: here there is no system bus or NetworkManager, which must
// read as no entries, at once.
TEST(DialupNetworkManager, WithoutTheServiceThereAreNoEntries) {
  ::unsetenv("VEMO_DIALUP_LAYER");
  EXPECT_EQ(rsAvailableEntries(), 0);
  EXPECT_EQ(rsActiveConnections(), 0);
  EXPECT_EQ(rsDialEntry(1), 0);
}

}  // namespace
