// The login password in a real Secret Service (gnome-keyring on a private session bus), and
// kept for the run when none answers. Never in a file in the clear.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "docengine/mail/mail_password.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;
using vemo::mail::findPassword;
using vemo::mail::forgetPassword;
using vemo::mail::keepPassword;
using vemo::testing::outputOf;

namespace {

// Points HOME and the XDG data and runtime folders into the test's own folder and unsets the
// session bus address. No Secret Service is reachable until startKeyring starts one.
class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("secret-service-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "run");
    // The runtime folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    fs::permissions(folder_ / "run", fs::perms::owner_all);
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override {
    if (bus_ > 0) ::kill(bus_, SIGTERM);  // the keyring leaves with its bus
    fs::remove_all(folder_);
  }
  // A session bus of the test's own with an unlocked keyring on it.
  void startKeyring() {
    // dbus-daemon forks and prints its address, then its pid, on standard output; both are read in
    // that order.
    std::istringstream printed(outputOf({"/usr/bin/dbus-daemon", "--session", "--fork",
                                         "--nopidfile", "--print-address=1", "--print-pid=1"}));
    std::string address;
    printed >> address >> bus_;
    ASSERT_GT(bus_, 0) << address;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The keyring daemon reads its unlock password from standard input and joins the bus that
    // DBUS_SESSION_BUS_ADDRESS now names.
    outputOf({"/bin/sh", "-c",
              "printf 'keyring pw' | gnome-keyring-daemon --unlock --components=secrets"});
  }
  // Every byte the keyring's files hold.
  std::string keyringFiles() {
    std::string all;
    // Joins every regular file under the data folder, so one search can show that the password is
    // not stored in the clear.
    for (const auto& entry : fs::recursive_directory_iterator(folder_ / "data")) {
      if (!entry.is_regular_file()) continue;
      std::ostringstream s;
      s << std::ifstream(entry.path(), std::ios::binary).rdbuf();
      all += s.str();
    }
    return all;
  }

  fs::path folder_;
  pid_t bus_ = 0;
};

TEST_F(SecretServiceTest, APasswordLivesInTheKeyringUntilForgotten) {
  startKeyring();
  const vemo::mail::MailAccount account{"mail.example.org", 587, "ann@example.org"};
  // Differs from account only in its port, so a lookup must match the port too.
  const vemo::mail::MailAccount other{"mail.example.org", 465, "ann@example.org"};
  ASSERT_TRUE(keepPassword(account, "pass phrase 1"));
  EXPECT_EQ(findPassword(account), "pass phrase 1");
  EXPECT_EQ(findPassword(other), std::nullopt);
  const std::string stored = keyringFiles();
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("pass phrase 1"), std::string::npos);
  forgetPassword(account);
  EXPECT_EQ(findPassword(account), std::nullopt);
}

TEST_F(SecretServiceTest, WithoutOneThePasswordIsKeptForTheRun) {
  const vemo::mail::MailAccount account{"mail.example.org", 587, "bob"};
  // With no bus, keepPassword returns false, yet the password is still found for the rest of the
  // process and no data folder is created.
  EXPECT_FALSE(keepPassword(account, "typed"));
  EXPECT_EQ(findPassword(account), "typed");
  forgetPassword(account);
  EXPECT_EQ(findPassword(account), std::nullopt);
  EXPECT_FALSE(fs::exists(folder_ / "data"));
}

}  // namespace
