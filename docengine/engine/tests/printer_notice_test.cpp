/*
 * Checks the no-printer notice outside Qt, where it goes to standard error. With an unusable
 * Device entry in the profile, text width and wrapping measure nothing and each shows its notice
 * once. A profile with no Device entry measures normally. Standard error is captured around the
 * calls so the test can count the notice text and its caption.
 */
#include "docengine/include/vemo32.h"
#include "engine_test_support.h"

using namespace vemo_test;

namespace {

const std::string kNotice =
    "NO Default Printer is installed. In order for printing / print-previewing to work, you "
    "need to have a default printer installed.";

// Counts matches and restarts the search one character after each hit, so overlapping matches
// count too: "aaa" holds "aa" twice.
int occurrences(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

using PrinterNotice = EngineTest;

}  // namespace

TEST_F(PrinterNotice, UnusableProfilePrinterMeasuresZeroAndNoticesOncePerCall) {
  const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
  ::testing::internal::CaptureStderr();
  // Each Device value gives no usable printer. The profile is rewritten before every measurement,
  // so each value is measured on its own entry and each must give zero.
  for (const char* device : {"Prn", ",winspool,Ne00:", "Office,,Ne00:", "Office,winspool, ",
                             "Nowhere Printer,winspool,Ne00:"}) {
    SCOPED_TRACE(device);
    writeProfile(std::string("[Windows]\nDevice=") + device + "\n");
    EXPECT_EQ(0.0f, vpTextWidth(doc, "abc"));
  }
  vpFontSpacing(doc, 72);
  // Measuring still fails, but spacing is added on top. 72 points is one inch per gap, and "abc"
  // has two gaps, so 72 / 72 × 2 = 2.
  EXPECT_FLOAT_EQ(2.0f, vpTextWidth(doc, "abc"));  // only the spacing part is left
  const std::string widthOutput = ::testing::internal::GetCapturedStderr();
  // Six calls with a failing printer write the notice once, because vpTextWidth keeps one flag for
  // the whole process.
  EXPECT_EQ(1, occurrences(widthOutput, kNotice));
  EXPECT_EQ(1, occurrences(widthOutput, "vemo Print and Preview"));

  // Wrapping shows its own notice once, places nothing and ends a continue run.
  ::testing::internal::CaptureStderr();
  // With no printer both wrap calls use 0 characters, and the continuation has nothing left to
  // place.
  EXPECT_EQ(0, vpWrapText(doc, 1, 1, 5, 5, 0.2f, "some text"));
  EXPECT_EQ(0, vpWrapText(doc, 1, 1, 5, 5, 0.2f, "more text"));
  EXPECT_EQ(0, vpWrapContinue(doc, 1, 1, 5, 5, 0.2f));
  EXPECT_EQ(1, occurrences(::testing::internal::GetCapturedStderr(), kNotice));
  vpEndDoc(doc, 6);
}

// With no Device entry in the profile, measuring succeeds and no notice is written.
TEST_F(PrinterNotice, WithoutAProfileEntryAPrinterIsAlwaysFound) {
  writeProfile("[windows]\nload=\n");
  const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_GT(vpTextWidth(doc, "abc"), 0.0f);
  EXPECT_EQ(0, occurrences(::testing::internal::GetCapturedStderr(), kNotice));
  vpEndDoc(doc, 6);
}
