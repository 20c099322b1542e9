// Measuring text for a document the way its default printer renders it: the current font of the
// document at the printer's resolution. Widths are in inches, without character spacing.
#pragma once

#include <cstdint>
#include <string_view>

#include "docengine/engine/document_table.h"
#include "docengine/platform/font_metrics.h"

namespace vemo::engine {

class TextMeasure {
 public:
  enum class Status { Ready, NoPrinter, NoFont };

  explicit TextMeasure(const Document& doc);
  Status status() const { return status_; }

  // Advance of one character in pixels of the font's resolution (status must be Ready).
  int64_t advancePx(char32_t c) const;
  double toInches(int64_t px) const { return static_cast<double>(px) / dpi_; }
  double width(std::u32string_view text) const;

 private:
  Status status_ = Status::NoPrinter;
  platform::MeasuringFont* font_ = nullptr;
  // The font is sized for the printer's vertical resolution and its pixels are square: a
  // printer whose resolutions differ (1200x600 dpi) still measures the same inches.
  double dpi_ = 1;
};

}  // namespace vemo::engine
