#include "planner/storage/text_encoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Visa card", true},
      {"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x92\xB3", true},
      {"\xFC", false},              // Windows-1252 u-umlaut alone
      {"caf\xE9", false},           // Windows-1252 e-acute at the end
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},          // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // stray continuation
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, InvalidUtf8IsReadAsWindows1252) {
  EXPECT_EQ(utf8OrWindows1252("Caf\xE9 \x80 \x93x\x94"),
            "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
  EXPECT_EQ(utf8OrWindows1252("\x81\xFF"), "\xC2\x81\xC3\xBF");
  // Valid UTF-8 stays as it is, even where it could also be Windows-1252.
  EXPECT_EQ(utf8OrWindows1252("\xC3\xA9"), "\xC3\xA9");
}
