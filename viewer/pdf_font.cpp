#include "viewer/pdf_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

}  // namespace

std::optional<PdfFont> PdfFont::load(const QRawFont& font) {
  PdfFont f;
  f.m_font = font;
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cvt ", "fpgm", "prep",
                          "OS/2", "post", "name", "cmap", "CFF "}) {
    const QByteArray data = font.fontTable(tag);
    if (!data.isEmpty()) f.m_tables.emplace(tag, data);
  }
  const QByteArray head = f.table("head"), hhea = f.table("hhea"), hmtx = f.table("hmtx");
  f.m_cff = f.m_tables.count("CFF ") != 0;
  const bool outlines = f.m_cff || (f.m_tables.count("glyf") && f.m_tables.count("loca"));
  f.m_unitsPerEm = static_cast<int>(u16(head, 18));
  f.m_glyphCount = static_cast<int>(u16(f.table("maxp"), 4));
  const quint32 metrics = u16(hhea, 34);
  if (head.size() < 54 || hhea.size() < 36 || !outlines || f.m_unitsPerEm < 16 ||
      f.m_glyphCount == 0 || metrics == 0 || metrics > quint32(f.m_glyphCount) ||
      hmtx.size() < static_cast<qsizetype>(metrics) * 4)
    return std::nullopt;
  f.m_advances.resize(static_cast<std::size_t>(f.m_glyphCount));
  f.m_used.resize(static_cast<std::size_t>(f.m_glyphCount));
  for (int g = 0; g < f.m_glyphCount; ++g)
    f.m_advances[static_cast<std::size_t>(g)] =
        static_cast<quint16>(u16(hmtx, 4 * std::min<qsizetype>(g, metrics - 1)));
  f.m_name = pdfName(postScriptName(f.table("name")));
  if (f.m_name == "Font") f.m_name = pdfName((font.familyName() + font.styleName()).toStdString());
  return f;
}

QByteArray PdfFont::table(const char* tag) const {
  const auto found = m_tables.find(tag);
  return found == m_tables.end() ? QByteArray() : found->second;
}

double PdfFont::width(quint32 glyph) const {
  if (glyph >= m_advances.size()) return 0;
  return m_advances[glyph] * 1000.0 / m_unitsPerEm;
}

// TrueType: every glyph keeps its number, so the page contents need no renumbering; the glyphs
// not drawn (nor used by a drawn composite glyph) are left empty.
std::string PdfFont::fontProgram() const {
  std::map<std::string, std::string> tables;
  auto copy = [&](const char* tag) {
    const QByteArray data = table(tag);
    if (!data.isEmpty()) tables[tag] = data.toStdString();
  };
  if (m_cff) {
    for (const char* tag : {"CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post"})
      copy(tag);
    return sfnt(0x4F54544F, tables);  // 'OTTO'
  }
  const QByteArray head = table("head"), loca = table("loca"), glyf = table("glyf");
  const bool longOffsets = s16(head, 50) == 1;
  auto glyphRange = [&](quint32 g) -> std::pair<qsizetype, qsizetype> {
    const qsizetype from =
        longOffsets ? u32(loca, 4 * qsizetype(g)) : 2 * qsizetype(u16(loca, 2 * qsizetype(g)));
    const qsizetype to = longOffsets ? u32(loca, 4 * qsizetype(g + 1))
                                     : 2 * qsizetype(u16(loca, 2 * qsizetype(g + 1)));
    if (from < 0 || to < from || to > glyf.size()) return {0, 0};
    return {from, to};
  };
  // The drawn glyphs, .notdef, and the parts composite glyphs are built of.
  std::vector<bool> keep = m_used;
  keep[0] = true;
  std::vector<quint32> pending;
  for (quint32 g = 0; g < keep.size(); ++g)
    if (keep[g]) pending.push_back(g);
  while (!pending.empty()) {
    const quint32 g = pending.back();
    pending.pop_back();
    auto [at, end] = glyphRange(g);
    if (end - at < 10 || s16(glyf, at) >= 0) continue;
    qsizetype p = at + 10;
    for (quint32 flags = 0x20; (flags & 0x20) && p + 4 <= end;) {
      flags = u16(glyf, p);
      const quint32 part = u16(glyf, p + 2);
      if (part < keep.size() && !keep[part]) {
        keep[part] = true;
        pending.push_back(part);
      }
      p += 4 + ((flags & 0x01) ? 4 : 2);
      p += (flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    }
  }
  std::string newGlyf, newLoca;
  for (int g = 0; g < m_glyphCount; ++g) {
    put32(newLoca, static_cast<quint32>(newGlyf.size()));
    if (!keep[static_cast<std::size_t>(g)]) continue;
    auto [at, end] = glyphRange(static_cast<quint32>(g));
    newGlyf.append(glyf.constData() + at, static_cast<std::size_t>(end - at));
    newGlyf.append((4 - newGlyf.size() % 4) % 4, '\0');
  }
  put32(newLoca, static_cast<quint32>(newGlyf.size()));
  for (const char* tag : {"hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep", "OS/2"}) copy(tag);
  std::string newHead = head.toStdString();
  std::memset(newHead.data() + 8, 0, 4);  // checkSumAdjustment: no longer the file's
  newHead[50] = 0;
  newHead[51] = 1;  // long loca offsets
  tables["head"] = newHead;
  tables["loca"] = newLoca;
  tables["glyf"] = newGlyf;
  const QByteArray post = table("post");
  if (post.size() >= 32) {  // version 3: the metrics without glyph names
    std::string newPost = post.left(32).toStdString();
    newPost[0] = 0, newPost[1] = 3, newPost[2] = 0, newPost[3] = 0;
    tables["post"] = newPost;
  }
  return sfnt(0x00010000, tables);
}

std::string PdfFont::widths() const {
  std::string out = "[";
  for (quint32 g = 0; g < m_used.size(); ++g) {
    if (!m_used[g]) continue;
    out += std::to_string(g) + " [";
    appendNumber(out, width(g), 3);
    out += "] ";
  }
  out += ']';
  return out;
}

// Each drawn glyph back to the lowest character the font's Unicode cmap maps to it.
std::string PdfFont::toUnicode() const {
  std::map<quint32, quint32> unicode;
  auto add = [&](quint32 c, quint32 g) {
    if (g == 0 || g >= m_used.size() || !m_used[g]) return;
    auto [at, added] = unicode.emplace(g, c);
    if (!added && c < at->second) at->second = c;
  };
  const QByteArray cmap = table("cmap");
  qsizetype bmp = -1, full = -1;
  for (quint32 i = 0, n = u16(cmap, 2); i < n; ++i) {
    const qsizetype record = 4 + 8 * static_cast<qsizetype>(i);
    const quint32 platform = u16(cmap, record), encoding = u16(cmap, record + 2);
    const qsizetype at = u32(cmap, record + 4);
    const quint32 format = u16(cmap, at);
    if (format == 12 && (platform == 0 || (platform == 3 && encoding == 10))) full = at;
    if (format == 4 && (platform == 0 || (platform == 3 && encoding == 1))) bmp = at;
  }
  if (full >= 0) {
    for (quint32 k = 0, groups = u32(cmap, full + 12); k < groups; ++k) {
      const qsizetype group = full + 16 + 12 * static_cast<qsizetype>(k);
      if (group + 12 > cmap.size()) break;
      const quint32 first = u32(cmap, group), last = std::min<quint32>(u32(cmap, group + 4), 0x10FFFF);
      for (quint32 c = first; c <= last && c >= first; ++c) add(c, u32(cmap, group + 8) + (c - first));
    }
  } else if (bmp >= 0) {
    const qsizetype segments = u16(cmap, bmp + 6) / 2;
    const qsizetype ends = bmp + 14, starts = ends + 2 * segments + 2,
                    deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
    for (qsizetype k = 0; k < segments; ++k) {
      const quint32 first = u16(cmap, starts + 2 * k), last = u16(cmap, ends + 2 * k);
      const quint32 delta = u16(cmap, deltas + 2 * k), offset = u16(cmap, offsets + 2 * k);
      for (quint32 c = first; c <= last && c != 0xFFFF; ++c) {
        quint32 g = c;
        if (offset != 0) {
          g = u16(cmap, offsets + 2 * k + offset + 2 * qsizetype(c - first));
          if (g == 0) continue;
        }
        add(c, (g + delta) & 0xFFFF);
      }
    }
  }
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char line[32];
  auto it = unicode.begin();
  while (it != unicode.end()) {
    const std::size_t block = std::min<std::size_t>(100, static_cast<std::size_t>(std::distance(it, unicode.end())));
    out += std::to_string(block) + " beginbfchar\n";
    for (std::size_t k = 0; k < block; ++k, ++it) {
      const quint32 c = it->second;
      if (c > 0xFFFF)  // as UTF-16: a surrogate pair
        std::snprintf(line, sizeof line, "<%04X> <%04X%04X>\n", it->first,
                      0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF));
      else
        std::snprintf(line, sizeof line, "<%04X> <%04X>\n", it->first, c);
      out += line;
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

void PdfFont::write(PdfFile& file, int id) const {
  const int cidFont = file.reserve(), descriptor = file.reserve(), program = file.reserve(),
            unicode = file.reserve();
  const QByteArray head = table("head"), hhea = table("hhea"), os2 = table("OS/2"),
                   post = table("post");
  const int em = m_unitsPerEm;
  const int capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4);
  const double italicAngle = static_cast<qint32>(u32(post, 4)) / 65536.0;
  int flags = 32;  // nonsymbolic
  if (u32(post, 12) != 0) flags |= 1;
  if (italicAngle != 0) flags |= 64;
  std::string angle;
  appendNumber(angle, italicAngle);

  file.writeObject(id, "<</Type /Font /Subtype /Type0 /BaseFont /" + m_name +
                           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                           " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R>>");
  file.writeObject(cidFont, "<</Type /Font /Subtype /" +
                                std::string(m_cff ? "CIDFontType0" : "CIDFontType2") +
                                " /BaseFont /" + m_name +
                                " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) "
                                "/Supplement 0>> /FontDescriptor " +
                                std::to_string(descriptor) + " 0 R /DW 0 /W " + widths() +
                                (m_cff ? "" : " /CIDToGIDMap /Identity") + ">>");
  file.writeObject(
      descriptor,
      "<</Type /FontDescriptor /FontName /" + m_name + " /Flags " + std::to_string(flags) +
          " /FontBBox [" + scaled(s16(head, 36), em) + ' ' + scaled(s16(head, 38), em) + ' ' +
          scaled(s16(head, 40), em) + ' ' + scaled(s16(head, 42), em) + "] /ItalicAngle " + angle +
          " /Ascent " + scaled(s16(hhea, 4), em) + " /Descent " + scaled(s16(hhea, 6), em) +
          " /CapHeight " + scaled(capHeight, em) + " /StemV 80 /" +
          (m_cff ? "FontFile3 " : "FontFile2 ") + std::to_string(program) + " 0 R>>");
  const std::string bytes = fontProgram();
  file.writeStream(program,
                   m_cff ? std::string("/Subtype /OpenType")
                         : "/Length1 " + std::to_string(bytes.size()),
                   bytes, true);
  file.writeStream(unicode, "", toUnicode());
}

}  // namespace vemo::viewer
