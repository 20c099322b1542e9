/*
 * Valid UTF-8 is moved out untouched; any invalid byte makes the whole string convert from
 * Windows-1252.
 */
#include "planner/storage/text_encoding.h"

#include <utility>

#include "textcodec/text_codec.h"

namespace torvane {

std::string utf8OrWindows1252(std::string bytes) {
  return textcodec::isValidUtf8(bytes) ? std::move(bytes) : textcodec::windows1252ToUtf8(bytes);
}

}  // namespace torvane
