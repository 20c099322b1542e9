// Text extents as the printer renders them: the face is chosen by fontconfig ("Arial" resolves
// to its metric-compatible Liberation Sans), advances are FreeType's hinted advances at the
// printer's resolution. Faces and advances are cached for the life of the process, so
// measuring word after word costs little.
#pragma once

#include <cstdint>
#include <string_view>

namespace vemo::platform {

class MeasuringFont;

// The font for face (cut to 31 characters), style bits (1 bold, 2 italic; underline and
// strike-through do not change widths) and size in points, at dpi pixels per inch vertically.
// Its character height is round(dpi * size / 72) pixels. nullptr when no font can be loaded.
MeasuringFont* measuringFont(std::string_view face, int16_t style, float sizePoints, int dpi);

// Width of text in device pixels: the sum of the characters' advances.
int64_t textExtent(MeasuringFont& font, std::u32string_view text);

}  // namespace vemo::platform
