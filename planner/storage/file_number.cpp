#include "planner/storage/file_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

std::string fileNumber(double v) {
  if (!std::isfinite(v)) throw std::domain_error("a number that is not finite has no file form");
  if (v == 0) return "0";  // also for -0, which would otherwise read "-0"
  char buffer[32];
  // Like printf's %.15g: trailing zeros dropped, exponent only for very large or small values.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

std::optional<double> readFileNumber(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);

  // Check the whole shape first: from_chars alone would take "inf", "nan" or "0x1p3" and stop
  // quietly before trailing junk.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);  // from_chars takes no "+"
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace torvane
