#include "textcodec/text_codec.h"

#include <gtest/gtest.h>

using namespace textcodec;

TEST(TextCodec, Utf8Validity) {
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

// Job texts are decoded byte by byte: valid sequences as UTF-8, every other byte as
// Windows-1252, the undefined codes as the C1 controls of their number.
TEST(TextCodec, DecodingFallsBackToWindows1252ByteByByte) {
  EXPECT_EQ(decodeUtf8("Caf\xE9 \xC3\xA9 \x80\x81\x9F \xED\xA0\x80"),
            U"Caf\u00E9 \u00E9 \u20AC\u0081\u0178 \u00ED\u00A0\u20AC");
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x92\xB3"), U"\U0001F4B3");
  EXPECT_EQ(windows1252ToUtf8("\x93x\x94\xC3\xA9"), "\xE2\x80\x9Cx\xE2\x80\x9D\xC3\x83\xC2\xA9");
}

TEST(TextCodec, EncodingRoundTripsEveryLength) {
  const std::u32string text = U"a\u00E9\u20AC\U0001F4B3";
  EXPECT_EQ(encodeUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xB3");
  EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
}
