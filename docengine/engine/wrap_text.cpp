// Word wrapping into rectangles (with a remainder to continue elsewhere) and tab-stop rows.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "docengine/engine/document_table.h"
#include "docengine/engine/printer_notice.h"
#include "docengine/engine/text_measure.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"
#include "textcodec/text_codec.h"

using namespace vemo::engine;

namespace {

constexpr std::size_t kScanLimit = 1999;  // characters examined for one line
constexpr std::size_t kCellLimit = 399;   // characters of one tab cell

// One line from t for width w (inches). Widths are sums of character advances, so the width of
// every prefix is kept as a running sum instead of measuring each prefix anew.
std::u32string nextLine(std::u32string_view t, double w, const TextMeasure& m) {
  auto fits = [&](int64_t px) { return m.toInches(px) <= w; };
  // The candidate line is t[0, candidate); when it ends at a carriage return, that character
  // becomes the line's closing space.
  std::optional<std::size_t> candidate;
  bool closedByReturn = false;
  bool stopped = false;
  int64_t px = 0;  // width of t[0, i)
  const std::size_t limit = std::min(t.size(), kScanLimit);
  std::size_t i = 0;
  for (; i < limit; ++i) {
    const char32_t c = t[i];
    if (c == U' ' && i > 0) {
      if (!fits(px)) {
        stopped = true;
        break;
      }
      candidate = i;
    } else if (c == U'\r') {
      if (i == 0 || fits(px + m.advancePx(U' '))) {
        candidate = i + 1;
        closedByReturn = true;
      }
      stopped = true;
      break;
    }
    px += m.advancePx(c);
  }

  std::u32string line;
  if (candidate) {
    // Reaching the end of t, the whole of it is taken when it fits.
    const bool whole = !stopped && i == t.size() && fits(px);
    line = std::u32string(t.substr(0, whole ? t.size() : *candidate));
    if (!whole && closedByReturn) line.back() = U' ';
  } else {
    // No break opportunity fits: the text, or its first word, cut inside the word to fit.
    std::u32string_view part = t;
    if (trimSpaces(t).find(U' ') != std::u32string_view::npos) {
      const std::size_t wordStart = t.find_first_not_of(U' ');
      part = t.substr(0, t.find(U' ', wordStart) + 1);
    }
    std::size_t n = 1;
    int64_t sum = part.empty() ? 0 : m.advancePx(part[0]);
    while (n < part.size() && fits(sum + m.advancePx(part[n]))) sum += m.advancePx(part[n++]);
    line = std::u32string(part.substr(0, n));
  }
  // A line feed opening the line moves to its end, keeping the length the caller cuts by.
  if (!line.empty() && line.front() == U'\n') {
    line.erase(0, 1);
    line += U' ';
  }
  return line;
}

bool noPrinterNoticeShown = false;

int32_t wrapText(Document& d, double x1, double y1, double x2, double y2, double lineHeight,
                 std::u32string_view text) {
  vpFontSpacing(d.number, 0);
  d.wrapCount = 0;
  const bool centimetres = d.header.units == 1;
  if (centimetres) {
    for (double* v : {&x1, &y1, &x2, &y2, &lineHeight}) *v /= 2.54;
  }
  const double width = std::fabs(x2 - x1);
  double linesLeft = lineHeight == 0 ? 0 : std::nearbyint(std::fabs((y2 - y1) / lineHeight));
  if (!(linesLeft >= 1)) return 0;

  const TextMeasure measure(d);
  if (measure.status() == TextMeasure::Status::NoPrinter) {
    if (!noPrinterNoticeShown) showNoPrinterNotice();
    noPrinterNoticeShown = true;
    return 0;
  }
  if (measure.status() != TextMeasure::Status::Ready) return 0;

  std::u32string_view rest = text;
  double y = y1;
  while (!rest.empty() && linesLeft >= 1) {
    std::u32string line = nextLine(rest, width, measure);
    rest = line.size() < rest.size() ? trimSpaces(rest.substr(line.size())) : std::u32string_view();
    if (const auto trimmed = trimSpaces(line); !trimmed.empty() && trimmed.front() == U'\n')
      line.erase(0, line.find(U'\n') + 1);
    if (!trimSpaces(line).empty()) {
      const double scale = centimetres ? 2.54 : 1.0;
      vpText(d.number, static_cast<float>(x1 * scale), static_cast<float>(y * scale), 0,
             textcodec::encodeUtf8(line).c_str());
    }
    d.wrapCount += 1;
    y += lineHeight;
    linesLeft -= 1;
  }
  const auto used = static_cast<int32_t>(text.size() - rest.size());
  d.wrapRemainder = std::u32string(rest);
  return used;
}

// A number at the start of s, as a person would read it ("4.5", "3W2" gives 3); 0 when none.
double leadingNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() ? value : 0;
}

struct TabStop {
  int16_t alignment = 0;
  double position = 0;
  double width = 0;
};

TabStop parseStop(std::string_view stop) {
  TabStop t;
  if (!stop.empty() &&
      std::string_view("0123456789.").find(stop.front()) == std::string_view::npos) {
    const char letter = stop.front();
    t.alignment = letter == 'R' || letter == 'r' ? 2 : letter == 'C' || letter == 'c' ? 1 : 0;
    stop.remove_prefix(1);
  }
  // Only an upper-case W separates position and width.
  const auto w = stop.find('W');
  t.position = leadingNumber(stop.substr(0, w));
  if (w != std::string_view::npos) t.width = leadingNumber(stop.substr(w + 1));
  return t;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

extern "C" {

int32_t vpWrapText(int16_t doc, float x1, float y1, float x2, float y2, float lineHeight,
                   const char* text) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  return wrapText(*d, x1, y1, x2, y2, lineHeight, textcodec::decodeUtf8(textArg(text)));
}

int32_t vpWrapContinue(int16_t doc, float x1, float y1, float x2, float y2, float lineHeight) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  vpFontSpacing(doc, 0);
  if (d->wrapRemainder.empty()) return 0;
  const std::u32string before = d->wrapRemainder;
  wrapText(*d, x1, y1, x2, y2, lineHeight, before);
  // A call that places nothing ends the run, so a caller's continue loop always ends.
  if (d->wrapRemainder == before) {
    d->wrapRemainder.clear();
    return 0;
  }
  return d->wrapRemainder.empty() ? 0 : 1;
}

int32_t vpWrapCount(int16_t doc) {
  const Document* d = findDocument(doc);
  return d ? d->wrapCount : 0;
}

void vpSetTabs(int16_t doc, const char* tabs) {
  if (Document* d = findDocument(doc)) d->tabs = std::string(textArg(tabs));
}

void vpTabText(int16_t doc, float y, const char* text) {
  Document* d = findDocument(doc);
  if (!d) return;
  const std::string_view list = trimSpaces(d->tabs);
  if (trimSpaces(textArg(text)).empty() || list.empty()) return;
  const auto stops = split(list, ' ');
  const auto cells = split(textArg(text), '\t');
  for (std::size_t i = 0; i < stops.size() && i < cells.size(); ++i) {
    const TabStop stop = parseStop(stops[i]);
    const std::u32string chars = textcodec::decodeUtf8(trimSpaces(cells[i]));
    const std::string cell =
        textcodec::encodeUtf8(std::u32string_view(chars).substr(0, kCellLimit));
    if (cell.empty()) continue;
    if (stop.width < 0.1)
      vpText(doc, static_cast<float>(stop.position), y, stop.alignment, cell.c_str());
    else
      vpClipText(doc, static_cast<float>(stop.position), y, static_cast<float>(stop.width),
                 stop.alignment, cell.c_str());
  }
}

}  // extern "C"
