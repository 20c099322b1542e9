/*
 * Measures text widths with FreeType faces chosen by fontconfig. measuringFont cuts the face name,
 * turns points into a pixel size, and keeps one MeasuringFont per family, weight, slant and pixel
 * size in a cache that owns it for the life of the process. Callers therefore get a raw pointer
 * that stays valid. Each MeasuringFont remembers the advance of every character it has measured,
 * and textExtent sums them. The FreeType library and the fontconfig configuration are each set up
 * once, on first use.
 */
#include "docengine/platform/font_metrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace vemo::platform {

class MeasuringFont {
 public:
  explicit MeasuringFont(FT_Face face) : face_(face) {}
  ~MeasuringFont() { FT_Done_Face(face_); }
  MeasuringFont(const MeasuringFont&) = delete;
  MeasuringFont& operator=(const MeasuringFont&) = delete;

  int64_t advance(char32_t c) {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    int64_t px = 0;
    // Advances are in 26.6 fixed point. Adding 32 and shifting by 6 rounds to whole pixels: 1000
    // (15.625 px) becomes 16. A character the face cannot load counts as zero wide, and that zero
    // is cached too.
    if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0) px = (face_->glyph->advance.x + 32) >> 6;
    advances_.emplace(c, px);
    return px;
  }

 private:
  FT_Face face_;
  std::unordered_map<char32_t, int64_t> advances_;
};

namespace {

FT_Library library() {
  // A failed initialisation is remembered as nullptr, so every later measuringFont call returns
  // nullptr.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

// The font file fontconfig picks for a family, weight and slant.
bool matchFile(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Config and default substitution complete the pattern, so that FcFontMatch can pick a related
  // family when the named one is not installed.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

MeasuringFont* measuringFont(std::string_view face, int16_t style, float sizePoints, int dpi) {
  // Face names are cut to 31 bytes, stepping back so no character is split.
  std::size_t cut = std::min<std::size_t>(face.size(), 31);
  // A UTF-8 continuation byte (10xxxxxx) at the cut point means a character straddles it, so the
  // cut moves back to that character's first byte.
  while (cut < face.size() && cut > 0 && (static_cast<unsigned char>(face[cut]) & 0xC0) == 0x80)
    --cut;
  const std::string family(face.substr(0, cut));
  const bool bold = style & 1;
  const bool italic = style & 2;
  // At 600 dpi a 10-point font is round(600*10/72) = 83 pixels. Tiny sizes are held to at least
  // one pixel.
  const long pixels = std::max(1L, std::lround(dpi * static_cast<double>(sizePoints) / 72.0));
  using Key = std::tuple<std::string, bool, bool, long>;
  static std::map<Key, std::unique_ptr<MeasuringFont>> cache;
  const Key key{family, bold, italic, pixels};
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();

  std::string file;
  int index = 0;
  FT_Face ftFace = nullptr;
  // Failures are not cached, so a later call for the same key tries fontconfig and FreeType again.
  if (!library() || !matchFile(family, bold, italic, file, index) ||
      FT_New_Face(library(), file.c_str(), index, &ftFace) != 0)
    return nullptr;
  if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixels)) != 0) {
    FT_Done_Face(ftFace);
    return nullptr;
  }
  auto font = std::make_unique<MeasuringFont>(ftFace);
  MeasuringFont* raw = font.get();
  cache.emplace(key, std::move(font));
  return raw;
}

int64_t textExtent(MeasuringFont& font, std::u32string_view text) {
  int64_t px = 0;
  for (char32_t c : text) px += font.advance(c);
  return px;
}

}  // namespace vemo::platform
