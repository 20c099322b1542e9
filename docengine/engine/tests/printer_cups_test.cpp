// Measuring for a real CUPS printer: a private cupsd (own configuration and socket) with the
// cups-pdf printer, whose default resolution is 300 dpi.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "docengine/include/vemo32.h"
#include "engine_test_support.h"

namespace fs = std::filesystem;
using namespace vemo_test;

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs args as a command found on PATH and waits for it. Returns its exit status, 127 if it could
// not be started, or -1 if it ended by a signal.
int run(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrinterCups : public EngineTest {
 protected:
  void SetUp() override {
    // The base runs first so that root_ exists before the CUPS tree is built inside it.
    EngineTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
    for (const char* need : {kCupsd, kPpd, "/usr/lib/cups/backend/cups-pdf"})
      if (!fs::exists(need)) GTEST_SKIP() << need << " is not installed";
    const std::string cups = root_ + "/cups";
    // cups-files.conf below points each of cupsd's folders into this tree, and cupsd.conf listens
    // only on a socket in the same tree.
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log", "tmp"})
      fs::create_directories(cups + "/" + sub);
    socket_ = cups + "/cups.sock";
    std::ofstream(cups + "/etc/cupsd.conf")
        << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(cups + "/etc/cups-files.conf")
        << "ServerRoot " << cups << "/etc\nRequestRoot " << cups << "/spool\nCacheDir " << cups
        << "/cache\nStateDir " << cups << "/state\nTempDir " << cups << "/tmp\nErrorLog " << cups
        << "/log/error_log\nAccessLog " << cups << "/log/access_log\nPageLog " << cups
        << "/log/page_log\n";
    // -f keeps cupsd in the foreground, so the forked pid stays the daemon and TearDown can stop
    // it.
    cupsd_ = ::fork();
    ASSERT_GE(cupsd_, 0);
    if (cupsd_ == 0) {
      ::execl(kCupsd, kCupsd, "-f", "-c", (cups + "/etc/cupsd.conf").c_str(), "-s",
              (cups + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Polls up to 200 x 25 ms, five seconds, for the socket. If the socket never appears, the test
    // is skipped rather than failed.
    for (int i = 0; i < 200 && !fs::exists(socket_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!fs::exists(socket_)) GTEST_SKIP() << "cupsd did not start";
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    // CUPS_SERVER, set just before, sends lpadmin and the engine to this private cupsd. PDF is
    // added with the installed PPD and then made the default.
    ASSERT_EQ(0, run({"lpadmin", "-p", "PDF", "-v", "cups-pdf:/", "-E", "-P", kPpd}));
    ASSERT_EQ(0, run({"lpadmin", "-d", "PDF"}));
  }
  void TearDown() override {
    // A setup skipped before the fork leaves cupsd_ at -1, so only a started daemon is signalled
    // and reaped.
    if (cupsd_ > 0) {
      ::kill(cupsd_, SIGTERM);
      ::waitpid(cupsd_, nullptr, 0);
    }
    ::unsetenv("CUPS_SERVER");
    EngineTest::TearDown();
  }

  // Measures a 16-character string at 12 points on a document with no file name, under the profile
  // just written.
  float width(const std::string& profile) {
    writeProfile(profile);
    const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
    vpFont(doc, 1, 12, 0, "Arial");
    const float w = vpTextWidth(doc, "Payment Schedule");
    vpEndDoc(doc, 6);
    return w;
  }

  std::string socket_;
  pid_t cupsd_ = -1;
};

}  // namespace

TEST_F(PrinterCups, TheCupsDefaultPrinterIsMeasuredAtItsOwnResolution) {
  const float atBuiltIn = width("[windows]\nDevice=Print to PDF,vemo,PDF:\n");
  // An empty [windows] section names no device, so the CUPS default printer, PDF, is measured.
  const float atCupsDefault = width("[windows]\n");
  const float named = width("[windows]\nDevice=PDF,cups-pdf,cups-pdf:/\n");
  EXPECT_FLOAT_EQ(892.0f / 600.0f, atBuiltIn);
  // At 300 dpi each character's advance is rounded to a coarser pixel, so the inch widths
  // differ slightly, by less than a pixel per character.
  EXPECT_NE(atBuiltIn, atCupsDefault);
  // 16 characters, each off by under one 300-dpi pixel, bound the difference by 16/300 inch.
  EXPECT_NEAR(atBuiltIn, atCupsDefault, 16.0 / 300.0);
  EXPECT_NEAR(0.0, std::remainder(atCupsDefault * 300.0, 1.0), 1e-3);  // whole 300-dpi pixels
  // Naming PDF in the profile measures exactly the same as taking it as the default.
  EXPECT_EQ(atCupsDefault, named);
}

// A printer whose resolutions differ measures the same inches as a square one: the font is
// sized for the vertical resolution, so widths are counted in its pixels too.
TEST_F(PrinterCups, APrinterOfUnequalResolutionsMeasuresTheSameInches) {
  std::ifstream in(kPpd);
  std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string square = "*DefaultResolution: 300dpi";
  ASSERT_NE(std::string::npos, ppd.find(square));
  // The square default becomes a 1200 x 600 default with its matching Resolution entry, registered
  // below as printer Wide.
  ppd.replace(ppd.find(square), square.size(),
              "*DefaultResolution: 1200x600dpi\n*Resolution 1200x600dpi/1200x600 DPI: "
              "\"<</HWResolution[1200 600]>>setpagedevice\"");
  const std::string wide = root_ + "/wide.ppd";
  std::ofstream(wide) << ppd;
  ASSERT_EQ(0, run({"lpadmin", "-p", "Wide", "-v", "cups-pdf:/", "-E", "-P", wide}));

  auto measure = [&](const std::string& profile) {
    writeProfile(profile);
    const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
    vpFont(doc, 1, 12, 0, "Arial");
    const float w = vpTextWidth(doc, "Payment Schedule");
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    // Wrapping into 2.5 inches gives more than three lines, so a change in the measured widths can
    // show in the count.
    vpWrapText(doc, 1, 1, 2.5f, 9, 0.2f, words.c_str());
    const int32_t lines = vpWrapCount(doc);
    vpEndDoc(doc, 6);
    return std::pair(w, lines);
  };
  const auto [squareWidth, squareLines] = measure("[windows]\nDevice=Print to PDF,vemo,PDF:\n");
  const auto [wideWidth, wideLines] = measure("[windows]\nDevice=Wide,cups-pdf,cups-pdf:/\n");
  EXPECT_FLOAT_EQ(892.0f / 600.0f, squareWidth);
  EXPECT_FLOAT_EQ(squareWidth, wideWidth);
  EXPECT_GT(squareLines, 3);
  EXPECT_EQ(squareLines, wideLines);
}

TEST_F(PrinterCups, PrinterListNamesAndChoosesCupsPrinters) {
  ASSERT_EQ(0, run({"lpadmin", "-p", "Office_Laser", "-v", "cups-pdf:/", "-E", "-P", kPpd}));
  ASSERT_EQ(2, vpPrinterCount());
  const int32_t office = vpIsPrinter("  office_laser ");
  ASSERT_GE(office, 1);
  // vpIsPrinter trims and ignores case and gives a 1-based index. The two printers hold 1 and 2,
  // so PDF is 3 minus Office_Laser's index. A leading part of a name does not match.
  EXPECT_EQ(3 - office, vpIsPrinter("PDF"));
  EXPECT_EQ(0, vpIsPrinter("Office"));
  EXPECT_STREQ("Office_Laser", vpGetPrinterZ(static_cast<int16_t>(office)));
  for (int16_t outside : {0, 3, -1}) EXPECT_STREQ("", vpGetPrinterZ(outside)) << outside;

  // vpGetPrinter returns text the caller releases with vpFreeText. An index outside the list gives
  // an empty text, not null.
  VPTEXT name = vpGetPrinter(static_cast<int16_t>(office));
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("Office_Laser", name);
  EXPECT_EQ(12, vpTextLength(name));
  vpFreeText(name);
  VPTEXT none = vpGetPrinter(0);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, vpTextLength(none));
  vpFreeText(none);

  // The list stays as built until vpPrinterCount asks again.
  ASSERT_EQ(0, run({"lpadmin", "-x", "Office_Laser"}));
  // The printer is still found after lpadmin removed it; the next vpPrinterCount rebuilds the list
  // and drops it.
  EXPECT_EQ(office, vpIsPrinter("Office_Laser"));
  EXPECT_EQ(1, vpPrinterCount());
  EXPECT_EQ(0, vpIsPrinter("Office_Laser"));

  const std::string known = tmpDir() + "/known.vmc", unknown = tmpDir() + "/unknown.vmc";
  int16_t doc = vpStartDoc(0, "t", known.c_str(), 0, 0, 0, 0, 0);
  // The viewer gets -S and then the name exactly as given, spaces included, followed by a comma
  // and the job path.
  EXPECT_EQ(1, vpSpecifyPrinter(doc, " pdf "));
  vpEndDoc(doc, VP_END_SPECIFIED_PRINTER);
  doc = vpStartDoc(0, "t", unknown.c_str(), 0, 0, 0, 0, 0);
  EXPECT_EQ(1, vpSpecifyPrinter(doc, "PDF"));
  // A refused name returns 0 and leaves no printer chosen, so the run carries only a comma before
  // the path.
  EXPECT_EQ(0, vpSpecifyPrinter(doc, "Office_Laser"));  // clears the earlier choice
  vpEndDoc(doc, VP_END_SPECIFIED_PRINTER);
  auto runs = viewerRuns(2);
  ASSERT_EQ(2u, runs.size());
  // The known job's argument begins with a space, which sorts before a comma, so its run comes
  // first.
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  EXPECT_EQ((std::vector<std::string>{"-S", " pdf ," + known}), runs[0]);
  EXPECT_EQ((std::vector<std::string>{"-S", "," + unknown}), runs[1]);
}
