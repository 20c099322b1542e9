/*
 * Holds the writer side of the job file layout: little-endian primitive writers, a fixed 260-byte
 * header image built and parsed at the offsets in offset, and append* functions that each write
 * one whole record as its int16 code, its fixed block and any trailing bytes. Every text goes
 * through storedText, so the length field and the bytes that follow it agree and never exceed
 * kMaxTextBytes. encodeHeader and decodeHeader mirror each other field for field, so a header
 * written and read back compares equal. The bookmark and page tables after DocEnd are written with
 * no record code.
 */
#include "docengine/jobfile/job_records.h"

#include <bit>
#include <cstring>

namespace vemo::jobfile {

namespace {

// Writes least significant byte first; U must be unsigned so the shift brings in zeros. For
// example 0x1234 as uint16 gives the bytes 34 12.
template <typename U>
void putLE(Bytes& out, U v) {
  for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A text as stored after a length field: at most kMaxTextBytes, whole characters only.
std::string_view storedText(std::string_view text) {
  return cutUtf8(text, kMaxTextBytes);
}

// The cast cannot overflow: storedText never returns more than 32767 bytes, which is the int16
// maximum.
int16_t storedLength(std::string_view text) {
  return static_cast<int16_t>(storedText(text).size());
}

// The code takes kCodeSize (2) bytes, which is what blockSize leaves out of its sizes.
void putCode(Bytes& out, RecordCode code) {
  putI16(out, static_cast<int16_t>(code));
}

// Writes a value into a fixed-size header image.
struct HeaderImage {
  // Zero-initialised, so any byte that no field covers stays 0.
  std::array<uint8_t, kHeaderSize> bytes{};
  // Low byte first. For example -2 becomes 0xFFFE and is stored as FE FF, which readI16 turns back
  // into -2.
  void i16(std::size_t at, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    bytes[at] = static_cast<uint8_t>(u);
    bytes[at + 1] = static_cast<uint8_t>(u >> 8);
  }
  void i32(std::size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  // Copies exactly N raw bytes with no terminator; N comes from the field's own array type, so the
  // copy length always matches the field.
  template <std::size_t N>
  void chars(std::size_t at, const std::array<char, N>& field) {
    std::memcpy(bytes.data() + at, field.data(), N);
  }
};

}  // namespace

// The signed value goes through its unsigned form so putLE shifts it without sign extension; -1 is
// stored as FF FF.
void putI16(Bytes& out, int16_t v) {
  putLE(out, static_cast<uint16_t>(v));
}
void putI32(Bytes& out, int32_t v) {
  putLE(out, static_cast<uint32_t>(v));
}
// Stores the IEEE bit pattern unchanged; readF32 reverses it with the same bit_cast.
void putF32(Bytes& out, float v) {
  putLE(out, std::bit_cast<uint32_t>(v));
}
void putF64(Bytes& out, double v) {
  putLE(out, std::bit_cast<uint64_t>(v));
}
// Raw bytes only, with no length or terminator; each caller writes the matching length field
// before this.
void putText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// When the text is too long, text[n] is the first byte that would be dropped. If it is a
// continuation byte (10xxxxxx), the cut steps back until it falls just before a lead byte. For
// "aé" (61 C3 A9) with maxBytes 2, text[2] is A9, so n drops to 1 and the result is "a".
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t n = maxBytes;
  // Step back over continuation bytes so the cut never splits a character.
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// The wordPos loop fills 8 x 4 bytes from 184 to 215, ending just where flag2048 starts at 216.
std::array<uint8_t, kHeaderSize> encodeHeader(const JobHeader& h) {
  HeaderImage img;
  img.chars(offset::formatVersion, h.formatVersion);
  img.i16(offset::inUse, h.inUse);
  img.i16(offset::fileNumber, h.fileNumber);
  img.i16(offset::docState, h.docState);
  img.chars(offset::title, h.title);
  img.i16(offset::backgroundView, h.backgroundView);
  img.i16(offset::endMode, h.endMode);
  img.i16(offset::deleteAfterUse, h.deleteAfterUse);
  img.i16(offset::selfContained, h.selfContained);
  img.i16(offset::alwaysOne, h.alwaysOne);
  img.i16(offset::faxFlags, h.faxFlags);
  img.i16(offset::mailFlags, h.mailFlags);
  img.i16(offset::flag8, h.flag8);
  img.i16(offset::flag16, h.flag16);
  img.i16(offset::flag32, h.flag32);
  img.i32(offset::ownerWindow, h.ownerWindow);
  img.i16(offset::units, h.units);
  img.i32(offset::viewCode, h.viewCode);
  img.i32(offset::pageCount, h.pageCount);
  img.i32(offset::bookmarkCount, h.bookmarkCount);
  img.i32(offset::pageTablePos, h.pageTablePos);
  img.i32(offset::bookmarkTablePos, h.bookmarkTablePos);
  img.i16(offset::passwordLength, h.passwordLength);
  img.chars(offset::passwordSealed, h.passwordSealed);
  img.i16(offset::reserved178, h.reserved178);
  img.i32(offset::programSize, h.programSize);
  for (std::size_t i = 0; i < kWordPosCount; ++i) img.i32(offset::wordPos + 4 * i, h.wordPos[i]);
  img.i32(offset::flag2048, h.flag2048);
  img.i32(offset::faxOptionsPos, h.faxOptionsPos);
  img.i32(offset::mailOptionsPos, h.mailOptionsPos);
  img.i32(offset::screenOptionsPos, h.screenOptionsPos);
  img.i32(offset::reserved232, h.reserved232);
  img.i32(offset::engineWindow, h.engineWindow);
  img.i32(offset::viewerWindow, h.viewerWindow);
  img.i32(offset::startFlags, h.startFlags);
  img.i32(offset::flag8192, h.flag8192);
  img.i32(offset::copies, h.copies);
  img.i32(offset::reserved256, h.reserved256);
  return img.bytes;
}

// The fixed-extent span guarantees all 260 bytes are there, so every offset read, up to
// reserved256 at 256..259, stays inside it.
JobHeader decodeHeader(std::span<const uint8_t, kHeaderSize> b) {
  const uint8_t* p = b.data();
  JobHeader h;
  std::memcpy(h.formatVersion.data(), p + offset::formatVersion, h.formatVersion.size());
  h.inUse = readI16(p + offset::inUse);
  h.fileNumber = readI16(p + offset::fileNumber);
  h.docState = readI16(p + offset::docState);
  std::memcpy(h.title.data(), p + offset::title, h.title.size());
  h.backgroundView = readI16(p + offset::backgroundView);
  h.endMode = readI16(p + offset::endMode);
  h.deleteAfterUse = readI16(p + offset::deleteAfterUse);
  h.selfContained = readI16(p + offset::selfContained);
  h.alwaysOne = readI16(p + offset::alwaysOne);
  h.faxFlags = readI16(p + offset::faxFlags);
  h.mailFlags = readI16(p + offset::mailFlags);
  h.flag8 = readI16(p + offset::flag8);
  h.flag16 = readI16(p + offset::flag16);
  h.flag32 = readI16(p + offset::flag32);
  h.ownerWindow = readI32(p + offset::ownerWindow);
  h.units = readI16(p + offset::units);
  h.viewCode = readI32(p + offset::viewCode);
  h.pageCount = readI32(p + offset::pageCount);
  h.bookmarkCount = readI32(p + offset::bookmarkCount);
  h.pageTablePos = readI32(p + offset::pageTablePos);
  h.bookmarkTablePos = readI32(p + offset::bookmarkTablePos);
  h.passwordLength = readI16(p + offset::passwordLength);
  std::memcpy(h.passwordSealed.data(), p + offset::passwordSealed, h.passwordSealed.size());
  h.reserved178 = readI16(p + offset::reserved178);
  h.programSize = readI32(p + offset::programSize);
  for (std::size_t i = 0; i < kWordPosCount; ++i)
    h.wordPos[i] = readI32(p + offset::wordPos + 4 * i);
  h.flag2048 = readI32(p + offset::flag2048);
  h.faxOptionsPos = readI32(p + offset::faxOptionsPos);
  h.mailOptionsPos = readI32(p + offset::mailOptionsPos);
  h.screenOptionsPos = readI32(p + offset::screenOptionsPos);
  h.reserved232 = readI32(p + offset::reserved232);
  h.engineWindow = readI32(p + offset::engineWindow);
  h.viewerWindow = readI32(p + offset::viewerWindow);
  h.startFlags = readI32(p + offset::startFlags);
  h.flag8192 = readI32(p + offset::flag8192);
  h.copies = readI32(p + offset::copies);
  h.reserved256 = readI32(p + offset::reserved256);
  return h;
}

// Block: three int16 values plus 4 zero bytes, 10 in all, matching blockSize(NewPage).
void appendNewPage(Bytes& out, int16_t paper, int16_t orientation, int16_t pageValue) {
  putCode(out, RecordCode::NewPage);
  putI16(out, paper);
  putI16(out, orientation);
  putI16(out, pageValue);
  putI32(out, 0);
}

// Block: 4 + 4 + 2 + 2 = 12 bytes. The length field at block offset 10 is where trailingByteCount
// reads it.
void appendText(Bytes& out, RecordCode code, float x, float y, int16_t alignmentOrAngle,
                std::string_view text) {
  putCode(out, code);
  putF32(out, x);
  putF32(out, y);
  putI16(out, alignmentOrAngle);
  putI16(out, storedLength(text));
  putText(out, storedText(text));
}

// 12-byte block with no trailing bytes; PageNo and PageCount share this layout.
void appendPageField(Bytes& out, RecordCode code, float x, float y, int16_t alignment,
                     int16_t fourth) {
  putCode(out, code);
  putF32(out, x);
  putF32(out, y);
  putI16(out, alignment);
  putI16(out, fourth);
}

// Five floats (20 bytes), 2 zero bytes and a colour (4 bytes) make the 26-byte block.
void appendLine(Bytes& out, float x1, float y1, float x2, float y2, float width, int32_t colour) {
  putCode(out, RecordCode::Line);
  for (float v : {x1, y1, x2, y2, width}) putF32(out, v);
  putI16(out, 0);
  putI32(out, colour);
}

// As Line plus a second colour: 30 bytes, for both Rect and Ellipse.
void appendShape(Bytes& out, RecordCode code, float x1, float y1, float x2, float y2, float width,
                 int32_t colour1, int32_t colour2) {
  putCode(out, code);
  for (float v : {x1, y1, x2, y2, width}) putF32(out, v);
  putI16(out, 0);
  putI32(out, colour1);
  putI32(out, colour2);
}

// 2 + 4 + 4 + 2 = 12 bytes. The face-name length sits at block offset 10, as it does for Text.
void appendFont(Bytes& out, int16_t style, float size, int32_t colour, std::string_view face) {
  putCode(out, RecordCode::Font);
  putI16(out, style);
  putF32(out, size);
  putI32(out, colour);
  putI16(out, storedLength(face));
  putText(out, storedText(face));
}

// Four floats and the length make 18 bytes. The length at offset 16 is the one trailingByteCount
// reads for Graphic.
void appendGraphic(Bytes& out, float x1, float y1, float x2, float y2, std::string_view fileName) {
  putCode(out, RecordCode::Graphic);
  for (float v : {x1, y1, x2, y2}) putF32(out, v);
  putI16(out, storedLength(fileName));
  putText(out, storedText(fileName));
}

void appendDocEnd(Bytes& out) {
  putCode(out, RecordCode::DocEnd);
}

// 4-byte block, then the text.
void appendChangeWords(Bytes& out, int16_t word, std::string_view text) {
  putCode(out, RecordCode::ChangeWords);
  putI16(out, word);
  putI16(out, storedLength(text));
  putText(out, storedText(text));
}

// 20-byte block; the int32 at block offset 16 tells a reader how many picture bytes to skip after
// it.
void appendEmbedGraphicHead(Bytes& out, float x1, float y1, float x2, float y2,
                            int32_t dataLength) {
  putCode(out, RecordCode::EmbedGraphic);
  for (float v : {x1, y1, x2, y2}) putF32(out, v);
  putI32(out, dataLength);
}

// Five int32 values, 20 bytes, with no trailing bytes.
void appendScreenOptions(Bytes& out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t value) {
  putCode(out, RecordCode::ScreenOptions);
  for (int32_t v : {left, top, right, bottom, value}) putI32(out, v);
}

// All six lengths are written before any text, and in the same order, so trailingByteCount can sum
// them. An empty text adds 0 bytes; the block is 4 + 4 + 12 = 20.
void appendEMailOptions(Bytes& out, int32_t option1, int32_t option2,
                        const std::array<std::string_view, 6>& texts) {
  putCode(out, RecordCode::EMailOptions);
  putI32(out, option1);
  putI32(out, option2);
  for (auto t : texts) putI16(out, storedLength(t));
  for (auto t : texts) putText(out, storedText(t));
}

// The second int32 is always 0 here. The fourth slot is an empty view, so its stored length is 0
// and it adds no bytes, leaving texts[3] and texts[4] in slots five and six.
void appendFaxOptions(Bytes& out, int32_t option, const std::array<std::string_view, 5>& texts) {
  putCode(out, RecordCode::FaxOptions);
  putI32(out, option);
  putI32(out, 0);
  const std::array<std::string_view, 6> slots = {texts[0],           texts[1], texts[2],
                                                 std::string_view(), texts[3], texts[4]};
  for (auto t : slots) putI16(out, storedLength(t));
  for (auto t : slots) putText(out, storedText(t));
}

// 4 + 4 + 4 + 2 + 2 = 16 bytes; the length sits at block offset 14.
void appendClipText(Bytes& out, float x, float y, float width, int16_t alignment,
                    std::string_view text) {
  putCode(out, RecordCode::ClipText);
  putF32(out, x);
  putF32(out, y);
  putF32(out, width);
  putI16(out, alignment);
  putI16(out, storedLength(text));
  putText(out, storedText(text));
}

// 4-byte block that is only the data length, read at block offset 0; the picture bytes follow.
void appendAddGraphicHead(Bytes& out, int32_t dataLength) {
  putCode(out, RecordCode::AddGraphic);
  putI32(out, dataLength);
}

// 24-byte block with no trailing bytes; the picture is located by dataPosition and dataLength.
void appendDrawGraphic(Bytes& out, int32_t dataPosition, int32_t dataLength, float x1, float y1,
                       float x2, float y2) {
  putCode(out, RecordCode::DrawGraphic);
  putI32(out, dataPosition);
  putI32(out, dataLength);
  for (float v : {x1, y1, x2, y2}) putF32(out, v);
}

void appendStretchMode(Bytes& out, int32_t mode) {
  putCode(out, RecordCode::StretchMode);
  putI32(out, mode);
}

// 8-byte block: the double's bit pattern, little-endian.
void appendFontSpacing(Bytes& out, double spacing) {
  putCode(out, RecordCode::FontSpacing);
  putF64(out, spacing);
}

// Eight floats, 32 bytes.
void appendArc(Bytes& out, const std::array<float, 8>& values) {
  putCode(out, RecordCode::Arc);
  for (float v : values) putF32(out, v);
}

// Eight floats plus the colour, 36 bytes.
void appendPie(Bytes& out, const std::array<float, 8>& values, int32_t colour) {
  putCode(out, RecordCode::Pie);
  for (float v : values) putF32(out, v);
  putI32(out, colour);
}

// An empty text is stored as one space, so no entry has a length of 0. Like the tables, the entry
// has no record code.
void appendBookmarkEntry(Bytes& out, int16_t page, std::string_view text) {
  const std::string_view stored = text.empty() ? std::string_view(" ") : storedText(text);
  putI16(out, page);
  putI16(out, static_cast<int16_t>(stored.size()));
  putText(out, stored);
}

// Only the 4-byte positions are written, with no count; a reader takes the count from the header's
// pageCount.
void appendPageTable(Bytes& out, std::span<const int32_t> pagePositions) {
  for (int32_t p : pagePositions) putI32(out, p);
}

}  // namespace vemo::jobfile
