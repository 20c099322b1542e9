/*
 * Tests the line seal on plan file lines. Ccrc computes a CRC-16 as four upper hex digits, and
 * Cencrypt::CL4 ciphers text to hex and back under a key number. EncryptCRC and DecryptCRC add and
 * check that CRC, so a damaged or short line reads as the empty string. The key constants come
 * from defaultSealKey, from parseSealKey, or from the environment setting named by kSealKeySetting
 * through sealKeySetting.
 */
#include "planner/storage/line_seal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace torvane;

namespace {
std::string crc16(const std::string& text) {
  Ccrc crc;
  // CRC16Setup fills the lookup table, so it has to run before CRC16 is called.
  crc.CRC16Setup();
  return crc.CRC16(text);
}

// CRC-16/ARC computed bit by bit, to hold the table to its definition.
std::string crc16Bitwise(const std::string& text) {
  unsigned crc = 0;
  for (const char ch : text) {
    crc ^= static_cast<unsigned char>(ch);
    // One bit at a time, least significant first: shift right, and xor the constant in when the
    // bit shifted out was 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  char buf[16];
  // Formatted like Ccrc's result, four upper hex digits, so the two strings can be compared
  // directly.
  std::snprintf(buf, sizeof buf, "%04X", crc);
  return buf;
}

Cencrypt sealer() {
  return Cencrypt(defaultSealKey());
}
}  // namespace

TEST(Crc16, PublishedCheckValueAndEmptyText) {
  EXPECT_EQ(crc16("123456789"), "BB3D");
  // The CRC of empty text is 0, which is why an empty line seals to "0000" below.
  EXPECT_EQ(crc16(""), "0000");
}

TEST(Crc16, TableMatchesTheBitwiseDefinitionForEveryByte) {
  // Checking all 256 single bytes covers every table entry.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_EQ(crc16(one), crc16Bitwise(one)) << "byte " << b;
  }
  EXPECT_EQ(crc16("PASS="), crc16Bitwise("PASS="));
}

TEST(LineSeal, Rc4MatchesPublishedKeystream) {
  // Published RC4 vector for the 128-bit key 0102...0F10: with key number 1 in byte 0 and the
  // constants supplying bytes 1 to 15, the line key is exactly that key.
  SealKey constants = {0xEE, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Cencrypt c(constants);
  // CL4 with true ciphers and returns upper hex, two digits for each byte.
  EXPECT_EQ(c.CL4(std::string(16, '\0'), true, 1), "9AC7CC9A609D1EF7B2932899CDE41B97");
  // Deciphering the same digits gives back the zero bytes: a fresh state per call.
  EXPECT_EQ(c.CL4("9AC7CC9A609D1EF7B2932899CDE41B97", false, 1), std::string(16, '\0'));
}

TEST(LineSeal, EmptyLineSealsToFourZeros) {
  auto c = sealer();
  // EncryptCRC gives no cipher digits for empty text, only the four-digit CRC of nothing.
  EXPECT_EQ(c.EncryptCRC("", 10), "0000");
  // It passes the seal and gives back the empty text.
  EXPECT_EQ(c.DecryptCRC("0000", 10), "");
}

TEST(LineSeal, ShortLinesGiveTheEmptyText) {
  auto c = sealer();
  // Anything shorter than the four CRC digits cannot carry a seal and reads as empty.
  for (const std::string s : {"0", "00", "000", "ABC"}) EXPECT_EQ(c.DecryptCRC(s, 10), "") << s;
}

TEST(LineSeal, SealedFormIsUpperHexOfLengthTwoNPlusFour) {
  auto c = sealer();
  for (const std::string& plain :
       std::vector<std::string>{"PASS=", "D0=Car loan,12000,-250,0.059", "VER=2.0",
                                std::string("\0\x01\xff\x80 ", 5), "Zürich €"}) {
    const std::string sealed = c.EncryptCRC(plain, 12);
    // Two hex digits for each input byte plus four CRC digits, for any bytes including NUL, high
    // bytes and multibyte UTF-8.
    ASSERT_EQ(sealed.size(), 2 * plain.size() + 4);
    EXPECT_EQ(sealed.find_first_not_of("0123456789ABCDEF"), std::string::npos) << sealed;
    EXPECT_EQ(c.DecryptCRC(sealed, 12), plain);
  }
}

TEST(LineSeal, AnySingleCharacterChangeFailsTheSeal) {
  auto c = sealer();
  const std::string sealed = c.EncryptCRC("NET=3200.5", 13);
  // Every position and every wrong character is tried, including lower-case hex, which shows the
  // seal is checked against the digits exactly as written.
  for (size_t k = 0; k < sealed.size(); ++k) {
    for (const char other : std::string("0123456789ABCDEFabcdefXz")) {
      if (other == sealed[k]) continue;
      std::string damaged = sealed;
      damaged[k] = other;
      ASSERT_EQ(c.DecryptCRC(damaged, 13), "") << "position " << k << " to " << other;
    }
  }
}

TEST(LineSeal, KeyNumberChangesTheCipherAndAWrongKeyPassesTheSealWithWrongText) {
  auto c = sealer();
  const std::string a = c.EncryptCRC("FMB1=250", 10);
  const std::string b = c.EncryptCRC("FMB1=250", 11);
  EXPECT_EQ(a.size(), b.size());
  // The last four digits are the CRC and are left out of the comparison; only the cipher digits
  // must differ between key numbers 10 and 11.
  EXPECT_NE(a.substr(0, a.size() - 4), b.substr(0, b.size() - 4));
  // Deciphering under the wrong key number still passes the seal and returns text of the right
  // length but with the wrong content, so the seal cannot catch a wrong key number.
  const std::string wrong = c.DecryptCRC(a, 11);
  EXPECT_EQ(wrong.size(), 8u);
  EXPECT_NE(wrong, "FMB1=250");
}

TEST(LineSeal, LowerCaseCipherDigitsDecipherAlikeWhenTheCrcIsRecomputed) {
  auto c = sealer();
  const std::string cipher = c.CL4("SD=7/2031", true, 12);
  std::string lower = cipher;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // CL4 reads lower-case hex, so the refusal of lower-case digits in the single-change test comes
  // from the seal check alone.
  EXPECT_EQ(c.CL4(lower, false, 12), "SD=7/2031");
}

TEST(LineSeal, OtherKeyConstantsPassTheSealButDecipherToOtherText) {
  auto mine = sealer();
  Cencrypt theirs(*parseSealKey("00112233445566778899AABBCCDDEEFF"));
  const std::string sealed = theirs.EncryptCRC("VER=2.0", 11);
  // The seal passes under other key constants too, and only the deciphered text shows the
  // mismatch.
  const std::string read = mine.DecryptCRC(sealed, 11);
  EXPECT_EQ(read.size(), 7u);
  EXPECT_NE(read, "VER=2.0");
}

TEST(SealKey, SettingReplacesTheConstantsAndRefusesMalformedValues) {
  ASSERT_EQ(unsetenv(kSealKeySetting), 0);
  // With the setting unset, the default constants are used.
  EXPECT_EQ(sealKeySetting(), defaultSealKey());
  // Hex digits are accepted in either case; 32 digits make the 16 key bytes.
  setenv(kSealKeySetting, "00112233445566778899aabbccddeeff", 1);
  const auto key = sealKeySetting();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[0], 0x00);
  EXPECT_EQ((*key)[15], 0xFF);
  for (const char* bad :
       {"0011", "00112233445566778899AABBCCDDEEFG", "00112233445566778899AABBCCDDEEFF00"}) {
    setenv(kSealKeySetting, bad, 1);
    std::string why;
    EXPECT_FALSE(sealKeySetting(&why).has_value()) << bad;
    EXPECT_NE(why.find(kSealKeySetting), std::string::npos);
  }
  // An empty value counts as unset and falls back to the default.
  setenv(kSealKeySetting, "", 1);
  EXPECT_EQ(sealKeySetting(), defaultSealKey());
  unsetenv(kSealKeySetting);
}
