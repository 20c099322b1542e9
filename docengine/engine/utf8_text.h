// Texts cross the interface as UTF-8; lengths and limits count characters (code points).
#pragma once

#include <string>
#include <string_view>

namespace vemo::engine {

// Decodes UTF-8; a byte that does not start a valid sequence is read as Windows-1252 (older
// texts), so no input is lost or refused.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// Surrounding spaces (code 32 only) removed.
std::string_view trimSpaces(std::string_view s);
std::u32string_view trimSpaces(std::u32string_view s);

// A C text argument as a view; NULL counts as empty.
inline std::string_view textArg(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace vemo::engine
