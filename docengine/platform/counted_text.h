// The library's counted text: a block holding the byte length (32 bits) followed by the UTF-8
// bytes and a NUL. Callers hold a pointer to the bytes, so a counted text also reads as a plain
// C text.
#pragma once

#include <string_view>

namespace vemo::platform {

// A new counted text owned by the caller, to be freed with freeCountedText; NULL when memory
// ran out (NULL reads as the empty text).
char* newCountedText(std::string_view text);
void freeCountedText(char* text);
// The bytes of a counted text, by its length (NUL bytes included); NULL is the empty text.
std::string_view countedTextView(const char* text);

}  // namespace vemo::platform
