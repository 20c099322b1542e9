// The windowed calls from a program that runs no Qt application of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "docengine/include/vemo32.h"

namespace {

// Copies a counted text into a string and frees it; the length comes from vpTextLength.
std::string taken(VPTEXT text) {
  std::string s(text, vpTextLength(text));
  vpFreeText(text);
  return s;
}

// With no platform and no display, no Qt application can start. The input box then returns 0 and
// empty text, progress calls still work through a handle, and each kind of window gets its note on
// standard error.
TEST(WithoutQt, NoDisplayMeansNoWindowsAndAClearNote) {
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::testing::internal::CaptureStderr();
  VPTEXT result = nullptr;
  EXPECT_EQ(ZQINPUTBOX(0, "Title", "Prompt", "x", &result, 1), 0);
  EXPECT_EQ(taken(result), "");
  // Progress is followed without a window and never reads as cancelled.
  const int32_t handle = zqProgressInitZ(0, "Sending EMail");
  // Shutdown and cancel follow the same rules as with a window: a live handle reads 0, a shut-down
  // one reads 1.
  EXPECT_GT(handle, 0);
  zqProgressSetZ(handle, 50, "Sending");
  EXPECT_EQ(zqProgressIsCancelled(handle), 0);
  zqProgressShutdown(handle);
  EXPECT_EQ(zqProgressIsCancelled(handle), 1);
  // A further windowed call, expected to return 0 when no window can be shown.
  EXPECT_EQ(vmSMTPOptions(0, "", ""), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("vemo32: cannot show the input box: no display"), std::string::npos) << said;
  EXPECT_NE(said.find("vemo32: cannot show the progress window: no display"), std::string::npos);
}

// Setting the offscreen platform is enough for the module to start its own Qt application, so no
// note is written and progress reads as not cancelled.
TEST(WithoutQt, StartsAnApplicationWhenThePlatformIsThere) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::internal::CaptureStderr();
  const int32_t handle = zqProgressInitZ(0, "Working");
  zqProgressSetZ(handle, 30, "Step");
  EXPECT_EQ(zqProgressIsCancelled(handle), 0);
  zqProgressShutdown(handle);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("cannot show"), std::string::npos) << said;
}

}  // namespace
