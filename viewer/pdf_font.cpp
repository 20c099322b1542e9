#include "viewer/pdf_font.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "viewer/pdf_file.h"

namespace vemo::viewer {
namespace {

// Big-endian reads that see zeros past the end: a damaged table gives wrong numbers, never a
// read outside it.
quint32 u16(const QByteArray& t, qsizetype at) {
  if (at < 0 || at + 2 > t.size()) return 0;
  return (quint32(quint8(t[at])) << 8) | quint8(t[at + 1]);
}
quint32 u32(const QByteArray& t, qsizetype at) { return (u16(t, at) << 16) | u16(t, at + 2); }
int s16(const QByteArray& t, qsizetype at) { return static_cast<qint16>(u16(t, at)); }

quint32 u8(const QByteArray& t, qsizetype at) {
  return at < 0 || at >= t.size() ? 0 : quint8(t[at]);
}

void put16(std::string& out, quint32 v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void put32(std::string& out, quint32 v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

quint32 checksum(const std::string& data) {
  quint32 sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    quint32 word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < data.size() ? quint8(data[i + k]) : 0);
    sum += word;
  }
  return sum;
}

// An sfnt file of the given tables, sorted by tag as readers expect.
std::string sfnt(quint32 version, const std::map<std::string, std::string>& tables) {
  const auto count = static_cast<quint32>(tables.size());
  quint32 power = 1, log = 0;
  while (power * 2 <= count) power *= 2, ++log;
  std::string out;
  put32(out, version);
  put16(out, count);
  put16(out, power * 16);
  put16(out, log);
  put16(out, count * 16 - power * 16);
  auto offset = static_cast<quint32>(12 + 16 * count);
  for (const auto& [tag, data] : tables) {
    out += tag;
    put32(out, checksum(data));
    put32(out, offset);
    put32(out, static_cast<quint32>(data.size()));
    offset += static_cast<quint32>((data.size() + 3) & ~std::size_t{3});
  }
  for (const auto& [tag, data] : tables) {
    out += data;
    out.append((4 - data.size() % 4) % 4, '\0');
  }
  return out;
}

// Name characters a PDF name may hold as they are; the others are spelled #xx.
std::string pdfName(const std::string& name) {
  std::string out;
  char hex[4];
  for (unsigned char c : name) {
    if (c > 0x20 && c < 0x7F && !std::strchr("()<>[]{}/%#", c)) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "#%02X", c);
      out += hex;
    }
  }
  return out.empty() ? "Font" : out;
}

// The PostScript name (name 6), from the Windows or the Macintosh record.
std::string postScriptName(const QByteArray& name) {
  const quint32 count = u16(name, 2), strings = u16(name, 4);
  for (quint32 i = 0; i < count; ++i) {
    const qsizetype record = 6 + 12 * static_cast<qsizetype>(i);
    if (u16(name, record + 6) != 6) continue;
    const quint32 platform = u16(name, record), length = u16(name, record + 8);
    const qsizetype at = strings + u16(name, record + 10);
    if (at + length > name.size()) continue;
    std::string text;
    if (platform == 3 || platform == 0) {
      for (quint32 k = 0; k + 1 < length; k += 2) text += static_cast<char>(u16(name, at + k) & 0x7F);
    } else if (platform == 1) {
      text.assign(name.constData() + at, length);
    }
    if (!text.empty()) return text;
  }
  return {};
}

std::string scaled(double value, int unitsPerEm) {
  std::string out;
  appendNumber(out, value * 1000.0 / unitsPerEm, 3);
  return out;
}

// A CFF INDEX at `at`: where its data ends, and the range of its first element.
struct CffIndex {
  qsizetype end = -1, first = 0, firstEnd = 0;
};
CffIndex cffIndex(const QByteArray& t, qsizetype at) {
  CffIndex index;
  const quint32 count = u16(t, at), offSize = u8(t, at + 2);
  if (count == 0) {
    index.end = at + 2;
    return index;
  }
  if (offSize < 1 || offSize > 4) return index;
  auto offset = [&](quint32 i) {
    qsizetype v = 0;
    for (quint32 k = 0; k < offSize; ++k) v = v << 8 | u8(t, at + 3 + i * offSize + k);
    return v;
  };
  const qsizetype base = at + 2 + (qsizetype(count) + 1) * offSize;
  index.first = base + offset(0);
  index.firstEnd = base + offset(1);
  index.end = base + offset(count);
  if (index.end > t.size() || index.first > index.firstEnd) index.end = -1;
  return index;
}

// By glyph, the CIDs of a CID-keyed CFF font (its charset); empty for a font keyed by names,
// whose glyph numbers are its CIDs in a PDF.
std::vector<quint16> cffCids(const QByteArray& cff, int glyphCount) {
  const CffIndex names = cffIndex(cff, u8(cff, 2));
  if (names.end < 0) return {};
  const CffIndex top = cffIndex(cff, names.end);
  if (top.end < 0 || top.first >= top.firstEnd) return {};
  bool cidKeyed = false;
  qsizetype charset = 0;
  std::vector<double> operands;
  for (qsizetype p = top.first; p < top.firstEnd;) {
    const quint32 b = u8(cff, p);
    if (b <= 21) {  // an operator
      const quint32 op = b == 12 ? 1200 + u8(cff, p + 1) : b;
      p += b == 12 ? 2 : 1;
      if (op == 1230) cidKeyed = true;  // ROS
      if (op == 15 && !operands.empty()) charset = static_cast<qsizetype>(operands.back());
      operands.clear();
    } else if (b == 28) {
      operands.push_back(s16(cff, p + 1)), p += 3;
    } else if (b == 29) {
      operands.push_back(static_cast<qint32>(u32(cff, p + 1))), p += 5;
    } else if (b == 30) {  // a real number: nibbles up to an end nibble; its value is not needed
      for (++p; p < top.firstEnd && (u8(cff, p) & 0x0F) != 0x0F && (u8(cff, p) >> 4) != 0x0F;) ++p;
      ++p;
      operands.push_back(0);
    } else if (b <= 246) {
      operands.push_back(int(b) - 139), ++p;
    } else if (b <= 250) {
      operands.push_back((int(b) - 247) * 256 + int(u8(cff, p + 1)) + 108), p += 2;
    } else if (b <= 254) {
      operands.push_back(-(int(b) - 251) * 256 - int(u8(cff, p + 1)) - 108), p += 2;
    } else {
      return {};
    }
  }
  if (!cidKeyed || charset <= 2 || charset >= cff.size()) return {};
  std::vector<quint16> cids(static_cast<std::size_t>(glyphCount), 0);
  const quint32 format = u8(cff, charset);
  qsizetype p = charset + 1;
  // Every range covers at least one glyph: the walk ends within the glyph count.
  for (int g = 1; g < glyphCount && p < cff.size();) {
    if (format == 0) {
      cids[static_cast<std::size_t>(g++)] = static_cast<quint16>(u16(cff, p));
      p += 2;
    } else if (format == 1 || format == 2) {
      const quint32 first = u16(cff, p), left = format == 1 ? u8(cff, p + 2) : u16(cff, p + 2);
      p += format == 1 ? 3 : 4;
      for (quint32 k = 0; k <= left && g < glyphCount; ++k)
        cids[static_cast<std::size_t>(g++)] = static_cast<quint16>(first + k);
    } else {
      return {};
    }
  }
  return cids;
}

struct FaceDeleter {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct BlobDeleter {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct SubsetInputDeleter {
  void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};

// Longest cluster a glyph is mapped to, in UTF-16 units; a reader takes no more.
constexpr qsizetype kMaxMappedText = 64;

}  // namespace

std::optional<PdfFont> PdfFont::load(const QRawFont& font) {
  std::map<std::string, std::string> tables;
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cvt ", "fpgm", "prep",
                          "OS/2", "post", "name", "CFF "}) {
    const QByteArray data = font.fontTable(tag);
    if (!data.isEmpty()) tables.emplace(tag, data.toStdString());
  }
  auto table = [&](const char* tag) {
    const auto found = tables.find(tag);
    return found == tables.end() ? QByteArray() : QByteArray::fromStdString(found->second);
  };
  PdfFont f;
  f.m_head = table("head");
  f.m_hhea = table("hhea");
  f.m_os2 = table("OS/2");
  f.m_post = table("post");
  const QByteArray hmtx = table("hmtx");
  f.m_cff = tables.count("CFF ") != 0;
  const bool outlines = f.m_cff || (tables.count("glyf") && tables.count("loca"));
  f.m_unitsPerEm = static_cast<int>(u16(f.m_head, 18));
  const int glyphCount = static_cast<int>(u16(table("maxp"), 4));
  const quint32 metrics = u16(f.m_hhea, 34);
  if (f.m_head.size() < 54 || f.m_hhea.size() < 36 || !outlines || f.m_unitsPerEm < 16 ||
      glyphCount == 0 || metrics == 0 || metrics > quint32(glyphCount) ||
      hmtx.size() < static_cast<qsizetype>(metrics) * 4)
    return std::nullopt;
  f.m_advances.resize(static_cast<std::size_t>(glyphCount));
  f.m_used.resize(static_cast<std::size_t>(glyphCount));
  for (int g = 0; g < glyphCount; ++g)
    f.m_advances[static_cast<std::size_t>(g)] =
        static_cast<quint16>(u16(hmtx, 4 * std::min<qsizetype>(g, metrics - 1)));
  if (f.m_cff) f.m_cids = cffCids(table("CFF "), glyphCount);
  f.m_name = pdfName(postScriptName(table("name")));
  if (f.m_name == "Font") f.m_name = pdfName((font.familyName() + font.styleName()).toStdString());
  // The subsetter reads the tables as a font file.
  auto* bytes = new std::string(sfnt(f.m_cff ? 0x4F54544F : 0x00010000, tables));  // 'OTTO'
  hb_blob_t* blob = hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()),
                                   HB_MEMORY_MODE_READONLY, bytes,
                                   [](void* p) { delete static_cast<std::string*>(p); });
  f.m_face.reset(hb_face_create(blob, 0), FaceDeleter());
  hb_blob_destroy(blob);
  return f;
}

double PdfFont::width(quint32 glyph) const {
  if (glyph >= m_advances.size()) return 0;
  return m_advances[glyph] * 1000.0 / m_unitsPerEm;
}

bool PdfFont::mapText(quint32 glyph, const QString& characters) {
  if (characters.isEmpty() || characters.size() > kMaxMappedText) return false;
  const auto [at, added] = m_text.try_emplace(glyph, characters);
  return added || at->second == characters;
}

// The drawn glyphs and .notdef (and what composite glyphs are built of). A TrueType font and a
// CFF font keyed by names keep their glyph numbers, so the pages need no renumbering; a
// CID-keyed font keeps its CIDs, which the pages use.
std::string PdfFont::fontProgram() const {
  std::unique_ptr<hb_subset_input_t, SubsetInputDeleter> input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
  hb_set_add(glyphs, 0);
  for (quint32 g = 0; g < m_used.size(); ++g)
    if (m_used[g]) hb_set_add(glyphs, g);
  // Readers draw unhinted: the hints would only make the file larger.
  hb_subset_input_set_flags(input.get(), m_cids.empty() ? HB_SUBSET_FLAGS_RETAIN_GIDS |
                                                              HB_SUBSET_FLAGS_NO_HINTING
                                                        : HB_SUBSET_FLAGS_NO_HINTING);
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "cmap", "kern"})
    hb_set_add(dropped, hb_tag_from_string(tag, 4));
  const std::unique_ptr<hb_face_t, FaceDeleter> subset(hb_subset_or_fail(m_face.get(), input.get()));
  if (!subset) return {};
  // A CID-keyed font goes bare, as readers take its CIDs from it alike; in an OpenType file
  // some read the codes as glyph numbers.
  const std::unique_ptr<hb_blob_t, BlobDeleter> blob(
      m_cids.empty() ? hb_face_reference_blob(subset.get())
                     : hb_face_reference_table(subset.get(), hb_tag_from_string("CFF ", 4)));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  return std::string(data, length);
}

// Six capital letters that name this cut of the font, the same for the same glyphs.
std::string PdfFont::subsetTag() const {
  quint64 hash = 1469598103934665603ULL;
  auto mix = [&](quint64 v) { hash = (hash ^ v) * 1099511628211ULL; };
  for (char c : m_name) mix(static_cast<unsigned char>(c));
  for (quint32 g = 0; g < m_used.size(); ++g)
    if (m_used[g]) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

std::string PdfFont::widths() const {
  std::map<quint32, double> byCode;
  for (quint32 g = 0; g < m_used.size(); ++g)
    if (m_used[g]) byCode.emplace(code(g), width(g));
  std::string out = "[";
  for (const auto& [c, w] : byCode) {
    out += std::to_string(c) + " [";
    appendNumber(out, w, 3);
    out += "] ";
  }
  out += ']';
  return out;
}

// Each drawn glyph back to the characters it was shaped from.
std::string PdfFont::toUnicode() const {
  std::map<quint32, QString> byCode;
  for (const auto& [glyph, characters] : m_text)
    if (glyph < m_used.size() && m_used[glyph]) byCode.emplace(code(glyph), characters);
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char hex[16];
  auto it = byCode.begin();
  while (it != byCode.end()) {
    const auto block = std::min<std::ptrdiff_t>(100, std::distance(it, byCode.end()));
    out += std::to_string(block) + " beginbfchar\n";
    for (std::ptrdiff_t k = 0; k < block; ++k, ++it) {
      std::snprintf(hex, sizeof hex, "<%04X> <", it->first);
      out += hex;
      for (QChar c : it->second) {  // UTF-16, as the map wants it
        std::snprintf(hex, sizeof hex, "%04X", c.unicode());
        out += hex;
      }
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

void PdfFont::write(PdfFile& file, int id) const {
  const int cidFont = file.reserve(), descriptor = file.reserve(), unicode = file.reserve();
  const int em = m_unitsPerEm;
  const int capHeight =
      u16(m_os2, 0) >= 2 && m_os2.size() >= 90 ? s16(m_os2, 88) : s16(m_hhea, 4);
  const double italicAngle = static_cast<qint32>(u32(m_post, 4)) / 65536.0;
  int flags = 32;  // nonsymbolic
  if (u32(m_post, 12) != 0) flags |= 1;
  if (italicAngle != 0) flags |= 64;
  std::string angle;
  appendNumber(angle, italicAngle);
  const std::string bytes = fontProgram();
  // A font whose cut failed is named, not carried: the reader puts in a font of its own.
  const std::string name = bytes.empty() ? m_name : subsetTag() + '+' + m_name;
  std::string program;
  if (!bytes.empty()) {
    const int programId = file.reserve();
    file.writeStream(programId,
                     m_cff ? std::string(m_cids.empty() ? "/Subtype /OpenType" : "/Subtype /CIDFontType0C")
                           : "/Length1 " + std::to_string(bytes.size()),
                     bytes, true);
    program = std::string(m_cff ? " /FontFile3 " : " /FontFile2 ") + std::to_string(programId) +
              " 0 R";
  }

  file.writeObject(id, "<</Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                           " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R>>");
  file.writeObject(cidFont, "<</Type /Font /Subtype /" +
                                std::string(m_cff ? "CIDFontType0" : "CIDFontType2") +
                                " /BaseFont /" + name +
                                " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) "
                                "/Supplement 0>> /FontDescriptor " +
                                std::to_string(descriptor) + " 0 R /DW 0 /W " + widths() +
                                (m_cff ? "" : " /CIDToGIDMap /Identity") + ">>");
  file.writeObject(
      descriptor,
      "<</Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
          " /FontBBox [" + scaled(s16(m_head, 36), em) + ' ' + scaled(s16(m_head, 38), em) + ' ' +
          scaled(s16(m_head, 40), em) + ' ' + scaled(s16(m_head, 42), em) + "] /ItalicAngle " +
          angle + " /Ascent " + scaled(s16(m_hhea, 4), em) + " /Descent " +
          scaled(s16(m_hhea, 6), em) + " /CapHeight " + scaled(capHeight, em) + " /StemV 80" +
          program + ">>");
  file.writeStream(unicode, "", toUnicode());
}

}  // namespace vemo::viewer
