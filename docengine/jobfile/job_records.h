// Every byte layout of a vemo job file, in one place: the 260-byte JobHeader, the record codes
// with their fixed blocks and trailing bytes, the DocEnd record, the bookmark table and the page
// table. All numbers are little-endian; every stored position is 1-based (byte offset + 1).
//
// The writer (the engine) appends records with the append* helpers; a reader decodes with the
// read* helpers, blockSize() and trailingByteCount(), so both sides share these definitions.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vemo::jobfile {

using Bytes = std::vector<uint8_t>;

// ---- Header --------------------------------------------------------------------------------

inline constexpr std::size_t kHeaderSize = 260;
// The header fills positions 1..260; the first record starts at 261.
inline constexpr int32_t kFirstRecordPosition = 261;
inline constexpr std::string_view kFormatVersion = "1.80";
inline constexpr std::size_t kTitleSize = 100;
inline constexpr std::size_t kPasswordSealedSize = 20;
inline constexpr std::size_t kWordPosCount = 8;
// Word numbers whose last ChangeWords record the header points at, in wordPos order.
inline constexpr std::array<int16_t, kWordPosCount> kWordPosNumbers = {20, 21, 22, 23,
                                                                       19, 18, 11, 12};

// Byte offsets of the header fields.
namespace offset {
inline constexpr std::size_t formatVersion = 0;       // 4 characters "1.80"
inline constexpr std::size_t inUse = 4;               // int16
inline constexpr std::size_t fileNumber = 6;          // int16
inline constexpr std::size_t docState = 8;            // int16
inline constexpr std::size_t title = 10;              // 100 bytes, space padded
inline constexpr std::size_t backgroundView = 110;    // int16
inline constexpr std::size_t endMode = 112;           // int16
inline constexpr std::size_t deleteAfterUse = 114;    // int16
inline constexpr std::size_t selfContained = 116;     // int16
inline constexpr std::size_t alwaysOne = 118;         // int16, always 1
inline constexpr std::size_t faxFlags = 120;          // int16
inline constexpr std::size_t mailFlags = 122;         // int16
inline constexpr std::size_t flag8 = 124;             // int16: start flags AND 8
inline constexpr std::size_t flag16 = 126;            // int16: start flags AND 16
inline constexpr std::size_t flag32 = 128;            // int16: start flags AND 32
inline constexpr std::size_t ownerWindow = 130;       // int32
inline constexpr std::size_t units = 134;             // int16
inline constexpr std::size_t viewCode = 136;          // int32
inline constexpr std::size_t pageCount = 140;         // int32
inline constexpr std::size_t bookmarkCount = 144;     // int32
inline constexpr std::size_t pageTablePos = 148;      // int32
inline constexpr std::size_t bookmarkTablePos = 152;  // int32
inline constexpr std::size_t passwordLength = 156;    // int16
inline constexpr std::size_t passwordSealed = 158;    // 20 bytes
inline constexpr std::size_t reserved178 = 178;       // int16, always 0
inline constexpr std::size_t programSize = 180;       // int32
inline constexpr std::size_t wordPos = 184;           // 8 x int32
inline constexpr std::size_t flag2048 = 216;          // int32: start flags AND 2048
inline constexpr std::size_t faxOptionsPos = 220;     // int32
inline constexpr std::size_t mailOptionsPos = 224;    // int32
inline constexpr std::size_t screenOptionsPos = 228;  // int32
inline constexpr std::size_t reserved232 = 232;       // int32, always 0
inline constexpr std::size_t engineWindow = 236;      // int32
inline constexpr std::size_t viewerWindow = 240;      // int32
inline constexpr std::size_t startFlags = 244;        // int32
inline constexpr std::size_t flag8192 = 248;          // int32: start flags AND 8192
inline constexpr std::size_t copies = 252;            // int32
inline constexpr std::size_t reserved256 = 256;       // int32, always 0
}  // namespace offset

// docState values.
inline constexpr int16_t kDocStarted = 0;  // after vpStartDoc, before the first page
inline constexpr int16_t kDocEnded = 1;    // after vpEndDoc
inline constexpr int16_t kDocPages = 2;    // while pages are written

// In-memory form of the header; encodeHeader/decodeHeader map it byte for byte.
struct JobHeader {
  std::array<char, 4> formatVersion{};
  int16_t inUse = 0;
  int16_t fileNumber = 0;
  int16_t docState = 0;
  std::array<char, kTitleSize> title{};  // space padded
  int16_t backgroundView = 0;
  int16_t endMode = 0;
  int16_t deleteAfterUse = 0;
  int16_t selfContained = 0;
  int16_t alwaysOne = 0;
  int16_t faxFlags = 0;
  int16_t mailFlags = 0;
  int16_t flag8 = 0;
  int16_t flag16 = 0;
  int16_t flag32 = 0;
  int32_t ownerWindow = 0;
  int16_t units = 0;
  int32_t viewCode = 0;
  int32_t pageCount = 0;
  int32_t bookmarkCount = 0;
  int32_t pageTablePos = 0;
  int32_t bookmarkTablePos = 0;
  int16_t passwordLength = 0;
  std::array<char, kPasswordSealedSize> passwordSealed{};
  int16_t reserved178 = 0;
  int32_t programSize = 0;
  std::array<int32_t, kWordPosCount> wordPos{};
  int32_t flag2048 = 0;
  int32_t faxOptionsPos = 0;
  int32_t mailOptionsPos = 0;
  int32_t screenOptionsPos = 0;
  int32_t reserved232 = 0;
  int32_t engineWindow = 0;
  int32_t viewerWindow = 0;
  int32_t startFlags = 0;
  int32_t flag8192 = 0;
  int32_t copies = 0;
  int32_t reserved256 = 0;
};

std::array<uint8_t, kHeaderSize> encodeHeader(const JobHeader& h);
JobHeader decodeHeader(std::span<const uint8_t, kHeaderSize> bytes);

// Stores text in a fixed, space-padded field, cut at a UTF-8 character boundary.
template <std::size_t N>
void setFixedText(std::array<char, N>& field, std::string_view text);
// The field's text without the trailing padding spaces.
template <std::size_t N>
std::string_view fixedText(const std::array<char, N>& field);

// ---- Records -------------------------------------------------------------------------------

// Each record: int16 code, a fixed block, then trailing bytes whose length the block gives.
enum class RecordCode : int16_t {
  NewPage = 1,         // paper i16, orientation i16, pageValue i16, 4 zero bytes (10)
  Text = 2,            // x f32, y f32, alignment i16, length i16 (12) + text
  AngleText = 3,       // x f32, y f32, angle i16, length i16 (12) + text
  PageNo = 4,          // x f32, y f32, alignment i16, fourth i16 (12)
  Line = 5,            // x1 y1 x2 y2 width f32, 2 zero bytes, colour i32 (26)
  Rect = 6,            // x1 y1 x2 y2 width f32, 2 zero bytes, colour1 i32, colour2 i32 (30)
  Font = 7,            // style i16, size f32, colour i32, length i16 (12) + face name
  Graphic = 8,         // x1 y1 x2 y2 f32, length i16 (18) + file name
  DocEnd = 9,          // no block
  PageCount = 10,      // as PageNo (12)
  ChangeWords = 11,    // word number i16, length i16 (4) + text
  EmbedGraphic = 12,   // x1 y1 x2 y2 f32, data length i32 (20) + picture bytes
  ScreenOptions = 13,  // left top right bottom value i32 (20)
  EMailOptions = 14,   // option1 i32, option2 i32, six lengths i16 (20) + non-empty texts
  FaxOptions = 15,     // option i32, 0 i32, six lengths i16, fourth 0 (20) + non-empty texts
  ClipText = 16,       // x f32, y f32, width f32, alignment i16, length i16 (16) + text
  AddGraphic = 17,     // data length i32 (4) + picture bytes
  DrawGraphic = 18,    // data position i32, data length i32, x1 y1 x2 y2 f32 (24)
  StretchMode = 19,    // mode i32 (4)
  Ellipse = 20,        // as Rect (30)
  FontSpacing = 21,    // spacing f64 in points (8)
  Arc = 22,            // eight 4-byte values in argument order (32)
  Pie = 23,            // nine 4-byte values in argument order (36)
};

inline constexpr int16_t kFirstRecordCode = 1;
inline constexpr int16_t kLastRecordCode = 23;
inline constexpr std::size_t kCodeSize = 2;
// Trailing texts carry an int16 length, so no text record can hold more bytes than this.
inline constexpr std::size_t kMaxTextBytes = 32767;

// Fixed block size of a record code (without the 2 code bytes); nullopt for an unknown code.
// Asked twice for every record read or drawn: defined here, where it can be inlined.
constexpr std::optional<std::size_t> blockSize(int16_t code) {
  constexpr std::array<uint8_t, kLastRecordCode + 1> sizes = {
      0,   // (no code 0)
      10,  // NewPage
      12,  // Text
      12,  // AngleText
      12,  // PageNo
      26,  // Line
      30,  // Rect
      12,  // Font
      18,  // Graphic
      0,   // DocEnd
      12,  // PageCount
      4,   // ChangeWords
      20,  // EmbedGraphic
      20,  // ScreenOptions
      20,  // EMailOptions
      20,  // FaxOptions
      16,  // ClipText
      4,   // AddGraphic
      24,  // DrawGraphic
      4,   // StretchMode
      30,  // Ellipse
      8,   // FontSpacing
      32,  // Arc
      36,  // Pie
  };
  if (code < kFirstRecordCode || code > kLastRecordCode) return std::nullopt;
  return sizes[static_cast<std::size_t>(code)];
}

// Text alignment codes of Text, ClipText, PageNo, PageCount.
inline constexpr int16_t kAlignLeft = 0;
inline constexpr int16_t kAlignCentre = 1;
inline constexpr int16_t kAlignRight = 2;

// ---- Little-endian primitives --------------------------------------------------------------

void putI16(Bytes& out, int16_t v);
void putI32(Bytes& out, int32_t v);
void putF32(Bytes& out, float v);
void putF64(Bytes& out, double v);
void putText(Bytes& out, std::string_view text);

// Defined here, where they can be inlined: the reader and the viewer take every field of every
// record through them.
template <typename U>
U getLE(const uint8_t* p) {
  U v = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
  return v;
}
inline int16_t readI16(const uint8_t* p) {
  return static_cast<int16_t>(getLE<uint16_t>(p));
}
inline int32_t readI32(const uint8_t* p) {
  return static_cast<int32_t>(getLE<uint32_t>(p));
}
inline float readF32(const uint8_t* p) {
  return std::bit_cast<float>(getLE<uint32_t>(p));
}
inline double readF64(const uint8_t* p) {
  return std::bit_cast<double>(getLE<uint64_t>(p));
}

// Trailing byte count given by a record's fixed block (block must hold blockSize(code) bytes);
// nullopt when a length field is negative. Asked twice for every record, as blockSize is.
inline std::optional<int64_t> trailingByteCount(int16_t code, std::span<const uint8_t> block) {
  const auto need = blockSize(code);
  if (!need || block.size() < *need) return std::nullopt;
  const uint8_t* p = block.data();
  int64_t n = 0;
  switch (static_cast<RecordCode>(code)) {
    case RecordCode::Text:
    case RecordCode::AngleText:
    case RecordCode::Font:
      n = readI16(p + 10);
      break;
    case RecordCode::Graphic:
      n = readI16(p + 16);
      break;
    case RecordCode::ChangeWords:
      n = readI16(p + 2);
      break;
    case RecordCode::ClipText:
      n = readI16(p + 14);
      break;
    case RecordCode::EmbedGraphic:
      n = readI32(p + 16);
      break;
    case RecordCode::AddGraphic:
      n = readI32(p);
      break;
    case RecordCode::EMailOptions:
    case RecordCode::FaxOptions:
      for (std::size_t i = 0; i < 6; ++i) {
        const int16_t len = readI16(p + 8 + 2 * i);
        if (len < 0) return std::nullopt;
        n += len;
      }
      break;
    default:
      n = 0;
      break;
  }
  if (n < 0) return std::nullopt;
  return n;
}

// Cuts text to at most maxBytes without splitting a UTF-8 character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

// ---- Record encoders (each appends one whole record) ---------------------------------------

void appendNewPage(Bytes& out, int16_t paper, int16_t orientation, int16_t pageValue);
// code: Text (alignment) or AngleText (angle in degrees).
void appendText(Bytes& out, RecordCode code, float x, float y, int16_t alignmentOrAngle,
                std::string_view text);
// code: PageNo or PageCount.
void appendPageField(Bytes& out, RecordCode code, float x, float y, int16_t alignment,
                     int16_t fourth);
void appendLine(Bytes& out, float x1, float y1, float x2, float y2, float width, int32_t colour);
// code: Rect or Ellipse.
void appendShape(Bytes& out, RecordCode code, float x1, float y1, float x2, float y2, float width,
                 int32_t colour1, int32_t colour2);
void appendFont(Bytes& out, int16_t style, float size, int32_t colour, std::string_view face);
void appendGraphic(Bytes& out, float x1, float y1, float x2, float y2, std::string_view fileName);
void appendDocEnd(Bytes& out);
void appendChangeWords(Bytes& out, int16_t word, std::string_view text);
// Only the record head; the caller appends the dataLength picture bytes.
void appendEmbedGraphicHead(Bytes& out, float x1, float y1, float x2, float y2, int32_t dataLength);
void appendScreenOptions(Bytes& out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t value);
void appendEMailOptions(Bytes& out, int32_t option1, int32_t option2,
                        const std::array<std::string_view, 6>& texts);
// Five texts; their lengths are stored as texts 1, 2, 3, a 0, texts 4, 5.
void appendFaxOptions(Bytes& out, int32_t option, const std::array<std::string_view, 5>& texts);
void appendClipText(Bytes& out, float x, float y, float width, int16_t alignment,
                    std::string_view text);
// Only the record head; the caller appends the dataLength picture bytes.
void appendAddGraphicHead(Bytes& out, int32_t dataLength);
void appendDrawGraphic(Bytes& out, int32_t dataPosition, int32_t dataLength, float x1, float y1,
                       float x2, float y2);
void appendStretchMode(Bytes& out, int32_t mode);
void appendFontSpacing(Bytes& out, double spacing);
// Arc: box x1 y1 x2 y2, start point x3 y3, end point x4 y4 (f32).
void appendArc(Bytes& out, const std::array<float, 8>& values);
// Pie: as Arc, then the fill colour (i32).
void appendPie(Bytes& out, const std::array<float, 8>& values, int32_t colour);

// ---- After DocEnd: bookmark table and page table (no record codes) -------------------------

// One bookmark entry: page i16, length i16, text; an empty text is written as one space.
void appendBookmarkEntry(Bytes& out, int16_t page, std::string_view text);
// For pages 1..pageCount the position of the page's NewPage record.
void appendPageTable(Bytes& out, std::span<const int32_t> pagePositions);

// ---- Template definitions ------------------------------------------------------------------

template <std::size_t N>
void setFixedText(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  const std::string_view cut = cutUtf8(text, N);
  for (std::size_t i = 0; i < cut.size(); ++i) field[i] = cut[i];
}

template <std::size_t N>
std::string_view fixedText(const std::array<char, N>& field) {
  std::size_t n = N;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return std::string_view(field.data(), n);
}

}  // namespace vemo::jobfile
