/*
 * Tests the job-file record encoders by reading the encoded bytes back as little-endian integers
 * at fixed offsets. The header test encodes a JobHeader, checks where each field lands, then
 * decodes and re-encodes it to prove a round trip. The record tests build each record with its
 * append function and check that blockSize and trailingByteCount agree with the bytes actually
 * written. Other tests cover refused codes and lengths, UTF-8-safe title cutting, and bookmark and
 * page tables.
 */
#include "docengine/jobfile/job_records.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vemo::jobfile;

namespace {

// Assembles four bytes, low byte first. The top byte is widened to uint32_t before the 24-bit
// shift so that a byte of 0x80 or more cannot shift into int's sign bit. For example, bytes FE FF
// FF FF give 0xFFFFFFFE, which casts to -2 as checked at offset 240.
int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t le16(const uint8_t* p) {
  // The int16_t cast makes FF FF read as -1, which the negative-length test relies on.
  return static_cast<int16_t>(p[0] | p[1] << 8);
}

}  // namespace

TEST(JobRecords, HeaderFieldsLandAtTheirOffsetsAndRoundTrip) {
  JobHeader h;
  std::memcpy(h.formatVersion.data(), "1.80", 4);
  setFixedText(h.title, "Payment Schedule");
  h.inUse = 1;
  h.docState = 2;
  h.units = 1;
  h.viewCode = 128;
  h.pageCount = 3;
  h.pageTablePos = 304;
  h.wordPos[7] = 999;
  h.engineWindow = 0x12345678;
  h.viewerWindow = -2;
  h.copies = 2000;
  const auto b = encodeHeader(h);
  EXPECT_EQ(0, std::memcmp(b.data(), "1.80", 4));
  EXPECT_EQ(1, le16(&b[4]));
  EXPECT_EQ(2, le16(&b[8]));
  // The title field is padded with spaces: 16 characters then 4 spaces in the first 20 bytes.
  // b[109] is the last byte of the 100-byte field that starts at 10 (10 + 99).
  EXPECT_EQ(0, std::memcmp(&b[10], "Payment Schedule    ", 20));
  EXPECT_EQ(' ', b[109]);
  EXPECT_EQ(1, le16(&b[134]));
  EXPECT_EQ(128, le32(&b[136]));
  EXPECT_EQ(3, le32(&b[140]));
  EXPECT_EQ(304, le32(&b[148]));
  // The checked offset treats wordPos as 4-byte entries starting at 184, so index 7 sits at 184 +
  // 7 * 4 = 212.
  EXPECT_EQ(999, le32(&b[184 + 28]));
  EXPECT_EQ(0x12345678, le32(&b[236]));
  EXPECT_EQ(-2, le32(&b[240]));
  EXPECT_EQ(2000, le32(&b[252]));

  const JobHeader back = decodeHeader(b);
  // Comparing the re-encoded bytes shows that decoding keeps everything encoding wrote, padding
  // included.
  EXPECT_EQ(encodeHeader(back), b);
  // fixedText drops the trailing padding spaces again.
  EXPECT_EQ("Payment Schedule", fixedText(back.title));
}

TEST(JobRecords, TitleIsCutWithoutSplittingACharacter) {
  JobHeader h;
  std::string title(99, 'x');
  title += "\xC3\xA9";  // a two-byte character straddling the 100-byte field end
  setFixedText(h.title, title);
  // 99 bytes plus the 2-byte character need 101 bytes. The whole character is dropped rather than
  // leaving its lead byte alone in byte 100.
  EXPECT_EQ(std::string(99, 'x'), fixedText(h.title));
}

TEST(JobRecords, EncodedRecordsMatchTheirBlockSizeAndTrailingCount) {
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t trailing;
  };
  auto make = [](auto fn) {
    Bytes b;
    fn(b);
    return b;
  };
  // Each case pairs a record with the count of bytes after its fixed block. Text " A " has 3.
  // EMailOptions has 1+0+3+2+0+1 = 7. FaxOptions has 1+2+3+0+1 = 7.
  const std::vector<Case> cases = {
      {"NewPage", make([](Bytes& b) { appendNewPage(b, 0, 1, 0); }), 0},
      {"Text", make([](Bytes& b) { appendText(b, RecordCode::Text, 1, 2, 0, " A "); }), 3},
      {"AngleText", make([](Bytes& b) { appendText(b, RecordCode::AngleText, 1, 2, 90, "ab"); }),
       2},
      {"PageNo", make([](Bytes& b) { appendPageField(b, RecordCode::PageNo, 1, 2, 0, 0); }), 0},
      {"Line", make([](Bytes& b) { appendLine(b, 1, 2, 3, 4, 0.65f, 0); }), 0},
      {"Rect", make([](Bytes& b) { appendShape(b, RecordCode::Rect, 1, 2, 3, 4, 1, 2, 3); }), 0},
      {"Font", make([](Bytes& b) { appendFont(b, 1, 12, 0, "Arial"); }), 5},
      {"Graphic", make([](Bytes& b) { appendGraphic(b, 1, 2, 3, 4, "a.png"); }), 5},
      {"DocEnd", make([](Bytes& b) { appendDocEnd(b); }), 0},
      {"ChangeWords", make([](Bytes& b) { appendChangeWords(b, 20, "Print"); }), 5},
      {"EmbedGraphic", make([](Bytes& b) { appendEmbedGraphicHead(b, 1, 2, 3, 4, 1000); }), 1000},
      {"ScreenOptions", make([](Bytes& b) { appendScreenOptions(b, 1, 2, 3, 4, 5); }), 0},
      {"EMailOptions", make([](Bytes& b) {
         appendEMailOptions(b, 1, 2, {"a", "", "ccc", "dd", "", "e"});
       }),
       7},
      {"FaxOptions", make([](Bytes& b) {
         appendFaxOptions(b, 1, {"a", "bb", "ccc", "", "e"});
       }),
       7},
      {"ClipText", make([](Bytes& b) { appendClipText(b, 1, 2, 3, 1, "clip"); }), 4},
      {"AddGraphic", make([](Bytes& b) { appendAddGraphicHead(b, 77); }), 77},
      {"DrawGraphic", make([](Bytes& b) { appendDrawGraphic(b, 308, 1000, 1, 2, 3, 4); }), 0},
      {"StretchMode", make([](Bytes& b) { appendStretchMode(b, 3); }), 0},
      {"FontSpacing", make([](Bytes& b) { appendFontSpacing(b, 0); }), 0},
      {"Arc", make([](Bytes& b) {
         appendArc(b, {1, 2, 3, 4, 5, 6, 7, 8});
       }),
       0},
      {"Pie", make([](Bytes& b) {
         appendPie(b, {1, 2, 3, 4, 5, 6, 7, 8}, 255);
       }),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two bytes of every record are its code.
    const int16_t code = le16(c.bytes.data());
    const auto block = blockSize(code);
    ASSERT_TRUE(block);
    const auto trailing =
        trailingByteCount(code, std::span<const uint8_t>(c.bytes.data() + 2, *block));
    ASSERT_TRUE(trailing);
    EXPECT_EQ(c.trailing, *trailing);
    const bool headOnly = code == 12 || code == 17;  // picture bytes are appended by the caller
    // The size is 2 code bytes plus the block plus the trailing bytes. The two head-only codes are
    // the exception: their declared trailing count (1000 and 77 here) is not in the buffer.
    EXPECT_EQ(2 + *block + (headOnly ? 0 : c.trailing), c.bytes.size());
  }
}

// Five floats fill bytes 2 to 21, a 2-byte zero gap fills 22 to 23, and the colour fills 24 to 27:
// 2 + 20 + 2 + 4 = 28.
TEST(JobRecords, LineIsTwentyEightBytesWithZeroGapBeforeColour) {
  Bytes b;
  appendLine(b, 1.5f, 2, 3, 4, 0.65f, 0x00FF00);
  ASSERT_EQ(28u, b.size());
  EXPECT_EQ(5, le16(&b[0]));
  float x1;
  std::memcpy(&x1, &b[2], 4);
  // Exact float equality holds because the value was copied bytewise.
  EXPECT_EQ(1.5f, x1);
  EXPECT_EQ(0, le16(&b[22]));
  EXPECT_EQ(0x00FF00, le32(&b[24]));
}

TEST(JobRecords, UnknownCodesAndNegativeLengthsAreRefused) {
  EXPECT_FALSE(blockSize(0));
  EXPECT_FALSE(blockSize(24));
  EXPECT_FALSE(blockSize(-1));
  Bytes b;
  appendText(b, RecordCode::Text, 0, 0, 0, "x");
  // Bytes 12 to 13 are the Text record's length field, 10 bytes into its block. Here they are
  // overwritten with -1.
  b[12] = 0xFF;
  b[13] = 0xFF;  // length -1
  EXPECT_FALSE(trailingByteCount(2, std::span<const uint8_t>(b.data() + 2, 12)));
  // A block one byte shorter than the first call's is refused as well.
  EXPECT_FALSE(trailingByteCount(2, std::span<const uint8_t>(b.data() + 2, 11)));
}

TEST(JobRecords, BookmarkAndPageTables) {
  Bytes b;
  appendBookmarkEntry(b, 2, "");
  appendBookmarkEntry(b, 3, "Year 2026");
  appendPageTable(b, std::vector<int32_t>{261, 5000});
  // The empty bookmark is written as a single space with length 1 (2+2+1 = 5). "Year 2026" takes
  // 2+2+9 = 13 bytes. The page table holds two int32 values, 8 bytes.
  ASSERT_EQ(5u + 13u + 8u, b.size());
  EXPECT_EQ(2, le16(&b[0]));
  EXPECT_EQ(1, le16(&b[2]));
  EXPECT_EQ(' ', b[4]);
  EXPECT_EQ(3, le16(&b[5]));
  EXPECT_EQ(9, le16(&b[7]));
  // The page table starts at 5 + 13 = 18.
  EXPECT_EQ(261, le32(&b[18]));
  EXPECT_EQ(5000, le32(&b[22]));
}
