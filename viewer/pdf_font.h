// A font as a PDF file carries it: its glyphs addressed by glyph number (Identity-H), widths for
// the reader's layout, a map back to Unicode so the text can be searched and copied, and the
// font program itself. TrueType outlines are cut down to the glyphs the document draws; an
// OpenType font with CFF outlines is embedded whole.
#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vemo::viewer {

class PdfFile;

class PdfFont {
 public:
  // Reads the font's tables. Nothing when the font has none a PDF can carry (a Type 1 font, a
  // bitmap font) or they are damaged: its glyphs are then drawn as outlines.
  static std::optional<PdfFont> load(const QRawFont& font);

  // The glyph's advance in thousandths of the font size, as the reader will advance.
  double width(quint32 glyph) const;
  // OpenType with CFF outlines: carried whole, and needs PDF 1.6.
  bool cff() const { return m_cff; }
  // Marks a glyph as drawn: only drawn glyphs are carried.
  void use(quint32 glyph) {
    if (glyph < m_used.size()) m_used[glyph] = true;
  }
  // Writes the font's objects; `id` is the object the pages' resources name.
  void write(PdfFile& file, int id) const;

 private:
  PdfFont() = default;
  QByteArray table(const char* tag) const;
  std::string fontProgram() const;
  std::string widths() const;
  std::string toUnicode() const;

  QRawFont m_font;
  std::map<std::string, QByteArray> m_tables;
  std::string m_name;  // the PostScript name
  bool m_cff = false;
  int m_unitsPerEm = 1000;
  int m_glyphCount = 0;
  std::vector<quint16> m_advances;  // by glyph, in font units
  std::vector<bool> m_used;  // by glyph
};

}  // namespace vemo::viewer
