/*
 * Trims spaces (code 32 only) from both ends of byte or code-point text and returns a view into
 * the argument, valid only while the argument is. Text of only spaces gives an empty view: "
 * Arial  " becomes "Arial".
 */
#include "docengine/engine/utf8_text.h"

namespace vemo::engine {

std::string_view trimSpaces(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::u32string_view trimSpaces(std::u32string_view s) {
  const auto first = s.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(U' ') - first + 1);
}

}  // namespace vemo::engine
