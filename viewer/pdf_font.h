// A font as a PDF file carries it: its glyphs addressed by glyph number (Identity-H), or by CID
// for a CID-keyed CFF font, widths for the reader's layout, a map back to the characters each
// glyph was shaped from, so the text can be searched and copied, and the font program cut down
// to the drawn glyphs by HarfBuzz's subsetter.
#pragma once

#include <QRawFont>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_face_t;

namespace vemo::viewer {

class PdfFile;

class PdfFont {
 public:
  // Reads the font's tables. Nothing when the font has no outlines a PDF can carry (a Type 1
  // font, a bitmap font) or they are damaged: its glyphs are then drawn another way.
  static std::optional<PdfFont> load(const QRawFont& font);

  // The glyph's advance in thousandths of the font size, as the reader will advance.
  double width(quint32 glyph) const;
  // The two bytes the page writes for the glyph.
  quint32 code(quint32 glyph) const {
    return glyph < m_cids.size() ? m_cids[glyph] : glyph;
  }
  // OpenType with CFF outlines: needs PDF 1.6.
  bool cff() const { return m_cff; }
  // Marks a glyph as drawn: only drawn glyphs are carried.
  void use(quint32 glyph) {
    if (glyph < m_used.size()) m_used[glyph] = true;
  }
  // The characters a drawn glyph stands for (its cluster, as the text was shaped). False when
  // the glyph already stands for other characters, or for too many to map: the caller then
  // spells the text out where it draws it.
  bool mapText(quint32 glyph, const QString& characters);
  // Writes the font's objects; `id` is the object the pages' resources name.
  void write(PdfFile& file, int id) const;

 private:
  PdfFont() = default;
  std::string fontProgram() const;
  std::string subsetTag() const;
  std::string widths() const;
  std::string toUnicode() const;

  std::shared_ptr<hb_face_t> m_face;
  QByteArray m_head, m_hhea, m_os2, m_post;
  std::string m_name;  // the PostScript name
  bool m_cff = false;
  int m_unitsPerEm = 1000;
  std::vector<quint16> m_advances;  // by glyph, in font units
  std::vector<quint16> m_cids;      // by glyph, for a CID-keyed CFF font; else empty
  std::vector<bool> m_used;         // by glyph
  std::unordered_map<quint32, QString> m_text;  // by glyph
};

}  // namespace vemo::viewer
