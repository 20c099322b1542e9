// Text arguments of the calls: UTF-8 (decoded with textcodec/text_codec.h); lengths and
// limits count characters (code points).
#pragma once

#include <string>
#include <string_view>

namespace vemo::engine {

// Surrounding spaces (code 32 only) removed.
std::string_view trimSpaces(std::string_view s);
std::u32string_view trimSpaces(std::u32string_view s);

// A C text argument as a view; NULL counts as empty.
inline std::string_view textArg(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace vemo::engine
