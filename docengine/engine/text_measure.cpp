/*
 * Sets up measuring from the default printer and the document's current font, and turns pixel
 * extents into inches. Status starts as NoPrinter, and the constructor leaves it there or sets
 * NoFont or Ready. The other methods need Ready, since they dereference the font.
 */
#include "docengine/engine/text_measure.h"

#include "docengine/platform/default_printer.h"

namespace vemo::engine {

TextMeasure::TextMeasure(const Document& doc) {
  const auto printer = platform::defaultPrinter();
  if (!printer) return;
  font_ = platform::measuringFont(doc.fontFace, doc.fontStyle, doc.fontSize, printer->dpiY);
  if (!font_) {
    status_ = Status::NoFont;
    return;
  }
  dpi_ = printer->dpiY;
  status_ = Status::Ready;
}

int64_t TextMeasure::advancePx(char32_t c) const {
  return platform::textExtent(*font_, std::u32string_view(&c, 1));
}

double TextMeasure::width(std::u32string_view text) const {
  // Example: 892 px at 600 dpi is 892 / 600 ≈ 1.487 inches.
  return toInches(platform::textExtent(*font_, text));
}

}  // namespace vemo::engine
