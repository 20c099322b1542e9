// The NetworkManager layer against python-dbusmock's NetworkManager on a private bus (started
// here, never the machine's): profiles listed as entries, a connection made and hung up, a
// failed activation, and the password kept off command lines and out of files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/include/vemo32.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "tiger 7 secret";

// nm_peer.py with its standard input and output held by the test.
class NetworkManagerPeer {
 public:
  explicit NetworkManagerPeer(const std::vector<std::string>& profiles) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      std::vector<std::string> argv = {"/usr/bin/python3", NM_PEER_SCRIPT};
      argv.insert(argv.end(), profiles.begin(), profiles.end());
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_to = ::fdopen(in[1], "w");
    m_from = ::fdopen(out[0], "r");
    m_address = line();
    if (m_address.rfind("unix:", 0) != 0) throw std::runtime_error("the bus did not start");
  }
  ~NetworkManagerPeer() {
    std::fputs("quit\n", m_to);
    std::fclose(m_to);
    std::fclose(m_from);
    ::waitpid(m_pid, nullptr, 0);
  }
  const std::string& address() const { return m_address; }
  // The arguments of every call of method so far, as the peer's JSON.
  std::string calls(const std::string& method) {
    std::fprintf(m_to, "calls %s\n", method.c_str());
    std::fflush(m_to);
    return line();
  }

 private:
  std::string line() {
    std::string text;
    for (int c; (c = std::fgetc(m_from)) != EOF && c != '\n';) text += static_cast<char>(c);
    return text;
  }
  pid_t m_pid = -1;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
  std::string m_address;
};

std::string contents(const fs::path& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

class NetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("nm-layer-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // The layer beside the library: the real one over NetworkManager.
    ::unsetenv("VEMO_DIALUP_LAYER");
    peer_ = std::make_unique<NetworkManagerPeer>(
        std::vector<std::string>{"Office:gsm:ann", "Broken Line:pppoe:bob"});
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", peer_->address().c_str(), 1);
  }
  void TearDown() override {
    peer_.reset();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::unique_ptr<NetworkManagerPeer> peer_;
};

TEST_F(NetworkManagerTest, ProfilesAreTheEntries) {
  ASSERT_EQ(rsAvailableEntries(), 2);
  EXPECT_STREQ(rsGetEntryNameZ(1), "Office");
  EXPECT_STREQ(rsGetEntryNameZ(2), "Broken Line");
  EXPECT_EQ(rsValidEntry("  broken line "), 2);
  EXPECT_EQ(rsValidEntry("Home"), 0);
  EXPECT_EQ(rsActiveConnections(), 0);
}

TEST_F(NetworkManagerTest, AConnectionIsMadeAndHungUp) {
  const int32_t connection = rsDialEntryEx(1, "ann.other", kPassword);
  ASSERT_GT(connection, 0);
  ASSERT_EQ(rsActiveConnections(), 1);
  EXPECT_STREQ(rsGetConnectionNameZ(1), "Office");
  EXPECT_EQ(rsGetConnectionHandle(1), connection);
  // The user and password reached the profile over the bus, for this run only (in memory,
  // never to disk).
  const std::string update = peer_->calls("Update2");
  EXPECT_NE(update.find("\"gsm\": {\"username\": \"ann.other\", \"password\": \"tiger 7 secret\"}"),
            std::string::npos)
      << update;
  EXPECT_NE(update.find("}, 2, {}]"), std::string::npos) << update;
  // Nowhere else: no command line of any process, no file of the user's.
  for (const auto& process : fs::directory_iterator("/proc")) {
    std::error_code ignored;
    if (!fs::exists(process.path() / "cmdline", ignored)) continue;
    EXPECT_EQ(contents(process.path() / "cmdline").find(kPassword), std::string::npos)
        << process.path();
  }
  for (const auto& file : fs::recursive_directory_iterator(folder_)) {
    if (file.is_regular_file()) {
      EXPECT_EQ(contents(file.path()).find(kPassword), std::string::npos) << file.path();
    }
  }

  EXPECT_EQ(rsHangUpConnection(connection), 0);
  EXPECT_EQ(rsActiveConnections(), 0);
  EXPECT_EQ(rsGetConnectionHandle(1), 0);
}

TEST_F(NetworkManagerTest, StoredCredentialsDialUnchanged) {
  const int32_t connection = rsDialEntry(1);
  ASSERT_GT(connection, 0);
  // Nothing given, nothing rewritten: a stored password is not replaced by an empty one.
  EXPECT_EQ(peer_->calls("Update2"), "[]");
  rsHangUpConnection(connection);
}

TEST_F(NetworkManagerTest, AFailedActivationIsHungUpAndReportsZero) {
  EXPECT_EQ(rsDialEntryEx(2, "bob", kPassword), 0);
  EXPECT_EQ(rsActiveConnections(), 0);
  EXPECT_NE(peer_->calls("DeactivateConnection"), "[]");
}

}  // namespace
