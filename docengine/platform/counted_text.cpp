#include "docengine/platform/counted_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vemo::platform {

namespace {
constexpr std::size_t kPrefix = sizeof(uint32_t);
}

char* newCountedText(std::string_view text) {
  const auto length = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX - 8));
  auto* block = static_cast<char*>(std::malloc(kPrefix + length + 1));
  if (!block) return nullptr;  // read as the empty text
  std::memcpy(block, &length, kPrefix);
  // An empty view may hold no pointer at all, and memcpy must never be given one.
  if (length > 0) std::memcpy(block + kPrefix, text.data(), length);
  block[kPrefix + length] = '\0';
  return block + kPrefix;
}

void freeCountedText(char* text) {
  if (text) std::free(text - kPrefix);
}

std::string_view countedTextView(const char* text) {
  if (!text) return {};
  uint32_t length = 0;
  std::memcpy(&length, text - kPrefix, kPrefix);
  return {text, length};
}

}  // namespace vemo::platform
