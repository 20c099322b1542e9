// Typed text goes through the regional number reader; whatever it accepts must show and read
// again without trouble, in a locale with a decimal point and one with a comma.
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "planner/regional/regional.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Regional locales[] = {Regional("en_US"), Regional("de_DE")};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& regional : locales) {
    const auto value = regional.readNumber(text);
    assert(regional.isNumber(text) == value.has_value());
    if (value) {
      assert(std::isfinite(*value));
      assert(regional.readNumber(regional.currencyText(*value, 2)));
      const auto plain = regional.readNumber(regional.plainText(*value));
      assert(plain && std::fabs(*plain - *value) <= std::fabs(*value) * 6e-15);
    }
  }
  return 0;
}
