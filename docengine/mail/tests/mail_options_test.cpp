// Mail options read from and written to real profile files.
#include "docengine/mail/mail_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "docengine/include/vemo32.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;
using namespace vemo::mail;

namespace {

// Each test gets its own folder named by process id and test name. The folder is cleared first in
// case a previous run left one, and XDG_CONFIG_HOME points at it so default places land inside.
class MailOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("mail-options-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    path_ = (folder_ / "mail.ini").string();
  }
  // Removes the folder and every file a test created in it.
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& text) { std::ofstream(path_) << text; }
  std::string read(const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
  }
  // Resolves path_ and the section through optionsPlace, then reads them as loadMailOptions does
  // for the library.
  MailOptions load(const std::string& section) {
    return loadMailOptions(optionsPlace(path_, section));
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(MailOptionsTest, PortAndDialFlagAreReadAsStored) {
  struct Case {
    const char* stored;
    int32_t port;
    bool dial;
  };
  // The port keeps its leading digits: "25abc" gives 25 and "12.9" gives 12. Zero, negative or
  // non-numeric values fall back to 25. Dialling is on for "Y", "1" and "Yes" but not for "y" or
  // an empty value.
  const Case cases[] = {
      {"smtpPort=587\nsmtpUseRas=Y", 587, true},
      {"smtpPort=25abc\nsmtpUseRas=1", 25, true},
      {"smtpPort=12.9\nsmtpUseRas=Yes", 12, true},
      {"smtpPort=0\nsmtpUseRas=y", 25, false},
      {"smtpPort=-5\nsmtpUseRas=", 25, false},
      {"smtpPort=abc\nsmtpUseRas=N", 25, false},
      {"smtpServer=x", 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The user " ann " reads back as "ann", so values are trimmed when read.
    write(std::string("[vmsmtp]\nsmtpServer=x\n") + c.stored +
          "\nsmtpRasEntry=Home\nsmtpRasUser= ann \n");
    const MailOptions o = load("");
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.dial, c.dial);
    // The dial-up fields are read only when dialling.
    EXPECT_EQ(o.entry, c.dial ? "Home" : "");
    EXPECT_EQ(o.user, c.dial ? "ann" : "");
  }
}

// A profile without a server is new and starts on submission with STARTTLS; one saved before
// there was a choice keeps sending as it did. The login is read as stored, never a password.
TEST_F(MailOptionsTest, SecurityAndLoginAreReadAsStored) {
  struct Case {
    const char* stored;
    Security security;
    int32_t port;
    const char* login;
    bool plainLogin;
  };
  // With no server the profile is new: STARTTLS on 587, unless a port is stored. A server with no
  // security key reads as None on 25, and an unknown value such as "STARTTLS-ish" also reads as
  // None.
  const Case cases[] = {
      {"", Security::StartTls, 587, "", false},
      {"smtpPort=2525", Security::StartTls, 2525, "", false},
      {"smtpServer=mail.example.org", Security::None, 25, "", false},
      {"smtpServer=m\nsmtpSecurity=tls\nsmtpPort=465\nsmtpUser= ann@example.org ",
       Security::Tls, 465, "ann@example.org", false},
      {"smtpServer=m\nsmtpSecurity=none\nsmtpUser=ann\nsmtpPlainLogin=Y", Security::None, 25,
       "ann", true},
      {"smtpServer=m\nsmtpSecurity=STARTTLS-ish", Security::None, 25, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    write(std::string("[vmsmtp]\n") + c.stored + "\n");
    const MailOptions o = load("");
    EXPECT_EQ(o.security, c.security);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.login, c.login);
    EXPECT_EQ(o.plainLogin, c.plainLogin);
  }
  // A plain login is allowed only where it is one: without TLS and with a user.
  OptionsEntry e{"m", "25", "r", false, "", "", "", Security::None, "ann", "pw", true};
  // With security None and a user, the plain-login question applies. Switching to StartTls drops
  // plainLogin from the converted options.
  EXPECT_TRUE(asksForPlainLogin(e));
  EXPECT_TRUE(optionsFromEntry(e).plainLogin);
  e.security = Security::StartTls;
  EXPECT_FALSE(optionsFromEntry(e).plainLogin);
  std::string error;
  ASSERT_TRUE(saveMailOptions(optionsPlace(path_, ""), optionsFromEntry(e), error)) << error;
  // The password in the entry is not written by the save.
  EXPECT_EQ(read(path_).find("pw"), std::string::npos) << read(path_);
}

TEST_F(MailOptionsTest, CompleteOptionsNeedServerReplyAndADialUpUser) {
  struct Case {
    const char* stored;
    int32_t valid;
  };
  // The section " mail " matches [Mail], so names are trimmed and compared without case. Dialling
  // needs a user but not an entry: a user alone passes and an entry alone fails.
  const Case cases[] = {
      {"smtpServer=mail.example.org\nsmtpReply=me@example.org", 1},
      {"smtpServer= \nsmtpReply=me@example.org", 0},
      {"smtpServer=mail.example.org", 0},
      {"smtpServer=m\nsmtpReply=r\nsmtpUseRas=Y\nsmtpRasUser=ann", 1},  // no entry: still complete
      {"smtpServer=m\nsmtpReply=r\nsmtpUseRas=Y\nsmtpRasEntry=Home", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    write(std::string("[Mail]\n") + c.stored + "\n");
    EXPECT_EQ(vmSMTPOptionsValid(path_.c_str(), " mail "), c.valid);
  }
  // A missing file counts as incomplete.
  EXPECT_EQ(vmSMTPOptionsValid((folder_ / "missing.ini").c_str(), "Mail"), 0);
}

TEST_F(MailOptionsTest, SaveChecksComeInOrder) {
  const OptionsEntry good{"mail.example.org", "25", "me@example.org", false, "", "", ""};
  // An empty message means the entry passes every check.
  EXPECT_EQ(checkOptionsEntry(good), "");
  struct Case {
    const char* what;
    OptionsEntry entry;
    const char* message;
  };
  const std::string badPort =
      "Invalid port setting. Setting of 25 is normal. The value must be between 1 and 65000";
  // The checks run in the order server, reply, port, entry, user, so the first failure decides the
  // message. For example, "no reply" also has an empty port yet reports the reply. Ports must lie
  // from 1 to 65000, and a value too large for any integer also fails.
  const Case cases[] = {
      {"no server", {" ", "", "", false, "", "", ""}, "You must supply a server name!"},
      {"no reply", {"m", "", " ", false, "", "", ""}, "You must supply a reply address!"},
      {"no port", {"m", "  ", "r", false, "", "", ""}, "You must supply a TCP Port!"},
      {"port 0", {"m", "0", "r", false, "", "", ""}, badPort.c_str()},
      {"port -5", {"m", "-5", "r", false, "", "", ""}, badPort.c_str()},
      {"port abc", {"m", "abc", "r", false, "", "", ""}, badPort.c_str()},
      {"port 65001", {"m", "65001", "r", false, "", "", ""}, badPort.c_str()},
      {"huge port", {"m", "99999999999999999999999", "r", false, "", "", ""}, badPort.c_str()},
      {"no entry",
       {"m", "25", "r", true, " ", "ann", ""},
       "You must select a RAS entry to dial. Please consult your system administrator if you "
       "don't know how to setup your SMTP options."},
      {"no user",
       {"m", "25", "r", true, "Home", " ", "pw"},
       "You must type a User ID for the Ras Entry. The password can be left blank, but the User "
       "ID must be specified!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(checkOptionsEntry(c.entry), c.message);
  }
  // Accepted port texts are converted by their leading number: "25abc" to 25 and "12.9" to 12.
  for (const auto& [text, port] : {std::pair{"25abc", 25}, {"12.9", 12}, {"65000", 65000}}) {
    OptionsEntry e = good;
    e.port = text;
    EXPECT_EQ(checkOptionsEntry(e), "") << text;
    EXPECT_EQ(optionsFromEntry(e).port, port) << text;
  }
}

TEST_F(MailOptionsTest, SavingWritesEveryKeyAndKeepsTheRestOfTheFile) {
  // [VMSMTP] matches the section without regard to case. smtpServer is replaced where it stands,
  // extra stays, the new keys follow it before the blank line, and the comment and other sections
  // are unchanged. Because dialling is off, the Home, ann and pw values are saved as empty.
  write("; mine\n[other]\nkeep=1\n[VMSMTP]\nsmtpServer=old\nextra=stays\n\n[last]\nx=y\n");
  const OptionsEntry direct{
      " mail.example.org ", "587", " me@example.org ", false, "Home", "ann", "pw"};
  std::string error;
  ASSERT_TRUE(saveMailOptions(optionsPlace(path_, ""), optionsFromEntry(direct), error)) << error;
  EXPECT_EQ(read(path_),
            "; mine\n[other]\nkeep=1\n[VMSMTP]\nsmtpServer=mail.example.org\nextra=stays\n"
            "smtpPort=587\nsmtpReply=me@example.org\nsmtpUseRas=N\nsmtpRasEntry=\nsmtpRasUser=\n"
            "smtpRasPassword=\nsmtpSecurity=starttls\nsmtpUser=\nsmtpPlainLogin=N\n\n[last]\nx=y\n");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(MailOptionsTest, AFileHoldingAPasswordIsTheOwnersAlone) {
  write("[vmsmtp]\n");
  ::chmod(path_.c_str(), 0644);
  const OptionsEntry dialled{"m", "25", "r", true, " Home ", " ann ", " pw "};
  std::string error;
  ASSERT_TRUE(saveMailOptions(optionsPlace(path_, ""), optionsFromEntry(dialled), error));
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // The explicit section "vmsmtp" reads the same section as an empty name does. The padded values
  // come back trimmed.
  const MailOptions o = load("vmsmtp");
  EXPECT_TRUE(o.dial);
  EXPECT_EQ(o.entry, "Home");
  EXPECT_EQ(o.user, "ann");
  EXPECT_EQ(o.password, "pw");
}

TEST_F(MailOptionsTest, DefaultPlaceIsWinIniBesideTheEngineProfile) {
  // A blank path means vemo/win.ini under XDG_CONFIG_HOME with the section vmsmtp. A bare file
  // name is placed in that same vemo folder.
  const OptionsPlace place = optionsPlace("  ", "");
  EXPECT_EQ(place.path, (folder_ / "vemo" / "win.ini").string());
  EXPECT_EQ(place.section, "vmsmtp");
  EXPECT_EQ(optionsPlace("vemo.ini", "smtp").path, (folder_ / "vemo" / "vemo.ini").string());
  // A new file (and its folder) is created private to the owner.
  std::string error;
  ASSERT_TRUE(saveMailOptions(place, optionsFromEntry({"m", "25", "r", false, "", "", ""}), error));
  struct stat st {};
  ASSERT_EQ(::stat(place.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(MailOptionsTest, AFileThatCannotBeWrittenIsReported) {
  // path_ is a regular file, so nothing can be created beneath it. The error text must name path_.
  write("not a folder");
  std::string error;
  EXPECT_FALSE(saveMailOptions(optionsPlace(path_ + "/inside.ini", ""),
                               optionsFromEntry({"m", "25", "r", false, "", "", ""}), error));
  EXPECT_NE(error.find(path_), std::string::npos) << error;
}

// Only a regular file of at most 1 MiB is a profile: pipes and devices read as missing at once.
TEST_F(MailOptionsTest, ProfilesAreBoundedRegularFiles) {
  const fs::path winIni = folder_ / "vemo" / "win.ini";
  fs::create_directories(winIni.parent_path());
  const auto valid = [] { return vmSMTPOptionsValid("", ""); };
  const auto width = [] {
    // Measuring text in a new document gives a positive width even while win.ini is a pipe, so
    // document work is not held up by it.
    const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
    const float w = vpTextWidth(doc, "Width");
    vpEndDoc(doc, VP_END_NO_VIEWER | VP_END_DELETE);
    return w > 0 ? 1 : 0;
  };
  ASSERT_EQ(::mkfifo(winIni.c_str(), 0600), 0);
  EXPECT_EQ(vemo::testing::resultWithin(valid), 0);
  EXPECT_EQ(vemo::testing::resultWithin(width), 1);
  fs::remove(winIni);
  // A link to a device reads as a missing profile, just as the pipe does.
  fs::create_symlink("/dev/zero", winIni);
  EXPECT_EQ(vemo::testing::resultWithin(valid), 0);
  fs::remove(winIni);
  const std::string options = "[vmsmtp]\nsmtpServer=m\nsmtpReply=r\n";
  // The valid options followed by 1 MiB of ';' exceed the size limit and read as missing. The same
  // options alone read as complete.
  std::ofstream(winIni) << options << std::string(1 << 20, ';');
  EXPECT_EQ(vemo::testing::resultWithin(valid), 0);
  std::ofstream(winIni) << options;
  EXPECT_EQ(vemo::testing::resultWithin(valid), 1);
  // Nor is anything but a regular file written.
  fs::remove(winIni);
  // Saving onto a pipe fails and leaves the pipe in place.
  ASSERT_EQ(::mkfifo(winIni.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(vemo::testing::resultWithin([&] {
              return saveMailOptions(optionsPlace("", ""), {}, error) ? 1 : 0;
            }),
            0);
  EXPECT_TRUE(fs::is_fifo(winIni));
}

TEST_F(MailOptionsTest, ALinkedProfileIsWrittenThroughToItsTarget) {
  fs::create_directories(folder_ / "dotfiles");
  const fs::path target = folder_ / "dotfiles" / "mail.ini";
  std::ofstream(target) << "[keep]\nme=1\n";
  fs::remove(path_);
  // The profile is a link into dotfiles. Saving keeps the link and writes into its target, after
  // the target's existing [keep] section.
  fs::create_symlink(target, path_);
  std::string error;
  ASSERT_TRUE(saveMailOptions(optionsPlace(path_, ""), optionsFromEntry({"m", "25", "r", false, "", "", ""}), error))
      << error;
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_NE(read(target.string()).find("[keep]\nme=1\n[vmsmtp]\nsmtpServer=m\n"),
            std::string::npos);
  EXPECT_EQ(load("").server, "m");
}

// Whatever stands in the file, what is saved reads back.
TEST_F(MailOptionsTest, SavedOptionsReadBackAfterMalformedLines) {
  // Each text holds an unclosed or padded section header. The new values must still read back and
  // count as complete after saving.
  for (const char* before : {"[vmsmtp]\nsmtpServer=old\n[broken\nsmtpReply=x\n",
                             "[broken\n[vmsmtp]\n", "[vmsmtp\nsmtpServer=old\n",
                             "  [ vmsmtp ]  junk\n\tsmtpServer = old \r\n;smtpReply=x\n"}) {
    SCOPED_TRACE(before);
    write(before);
    std::string error;
    ASSERT_TRUE(saveMailOptions(optionsPlace(path_, ""),
                                optionsFromEntry({"mail.example.org", "587", "me@example.org", false, "", "", ""}),
                                error))
        << error;
    const MailOptions o = load("");
    EXPECT_EQ(o.server, "mail.example.org");
    EXPECT_EQ(o.port, 587);
    EXPECT_EQ(o.reply, "me@example.org");
    EXPECT_EQ(vmSMTPOptionsValid(path_.c_str(), ""), 1);
  }
}

TEST(LastEmailFields, UnknownFieldsAreEmpty) {
  // Indexes 4 and -1 give an empty string. The VPTEXT form is released with vpFreeText.
  EXPECT_STREQ(vmSMTPLastEMailFieldZ(4), "");
  EXPECT_STREQ(vmSMTPLastEMailFieldZ(-1), "");
  VPTEXT text = vmSMTPLastEMailField(0);
  EXPECT_EQ(vpTextLength(text), 0);
  vpFreeText(text);
  EXPECT_EQ(vmSMTPBuild(), 5);
}

}  // namespace
