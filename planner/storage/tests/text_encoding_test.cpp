#include "planner/storage/text_encoding.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(TextEncoding, InvalidUtf8IsReadAsWindows1252) {
  EXPECT_EQ(utf8OrWindows1252("Caf\xE9 \x80 \x93x\x94"),
            "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
  EXPECT_EQ(utf8OrWindows1252("\x81\xFF"), "\xC2\x81\xC3\xBF");
  // Valid UTF-8 stays as it is, even where it could also be Windows-1252.
  EXPECT_EQ(utf8OrWindows1252("\xC3\xA9"), "\xC3\xA9");
}
