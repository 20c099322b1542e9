/*
 * Converts between UTF-8 bytes, UTF-32 text and Windows-1252 bytes. sequenceAt checks one UTF-8
 * sequence at a position and yields its code point, refusing overlong forms, surrogates and values
 * past U+10FFFF. isValidUtf8 walks the bytes with it, and decodeUtf8 uses it too, but where a
 * sequence is refused it takes that single byte as Windows-1252 and moves on, so decoding never
 * fails. Both encoders write through appendUtf8, one from UTF-32 text and one from Windows-1252
 * bytes.
 */
#include "textcodec/text_codec.h"

#include <cstdint>

namespace textcodec {
namespace {

// Windows-1252 at 0x80..0x9F.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The length of the valid UTF-8 sequence starting at bytes[i] (its character in cp), or 0.
// Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
std::size_t sequenceAt(std::string_view bytes, std::size_t i, char32_t& cp) {
  const auto b = static_cast<uint8_t>(bytes[i]);
  std::size_t extra = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // Lead bytes C0 and C1 would give only overlong two-byte forms, so the two-byte range starts at
  // C2 and they fall to the refusal below.
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return 0;
  }
  // The last continuation byte sits at i + extra, so it must be inside the string: a lone C3 at
  // index 0 of a one-byte string gives 0 + 1 >= 1 and is refused.
  if (i + extra >= bytes.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<uint8_t>(bytes[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Two-byte forms need no check here because their lead-byte range already excludes them; E0 80
  // AF, for example, builds 0x2F, below 0x800, and is refused as overlong.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return 0;
  return extra + 1;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char32_t fromWindows1252(unsigned char byte) {
  // Only 0x80 to 0x9F go through the table; every other byte maps to the code point of the same
  // number.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t{byte};
}

bool isValidUtf8(std::string_view bytes) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceAt(bytes, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  char32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t length = sequenceAt(bytes, i, cp); length > 0) {
      out.push_back(cp);
      i += length;
    } else {
      // A refused position takes exactly one byte, so decoding starts again at the next byte and
      // can resynchronize on a valid sequence there.
      out.push_back(fromWindows1252(static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) appendUtf8(out, fromWindows1252(static_cast<unsigned char>(b)));
  return out;
}

}  // namespace textcodec
