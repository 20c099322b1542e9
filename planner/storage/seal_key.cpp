/*
 * Turns the 32-hex-digit text of a seal key into its 16 bytes, and picks the key in force from the
 * environment setting or from the program's own text.
 */
#include "planner/storage/seal_key.h"

#include <cstdlib>

namespace torvane {

namespace {
// Kept as text so that the default reads exactly like a value of the setting.
constexpr const char* kOwnConstants = "0E5ABF6BB8B34AEE6A6BE1C83E1C811C";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

// Byte k comes from digits 2k and 2k+1, high digit first: "1F" gives 31. Any length other than 32,
// or any non-hex character, gives nothing.
std::optional<SealKey> parseSealKey(const std::string& hex) {
  if (hex.size() != 32) return std::nullopt;
  SealKey key{};
  for (size_t k = 0; k < key.size(); ++k) {
    const int high = hexValue(hex[2 * k]);
    const int low = hexValue(hex[2 * k + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[k] = static_cast<uint8_t>(high * 16 + low);
  }
  return key;
}

SealKey defaultSealKey() {
  // The program's own text is parsed the same way as the setting.
  return *parseSealKey(kOwnConstants);
}

std::optional<SealKey> sealKeySetting(std::string* why) {
  const char* value = std::getenv(kSealKeySetting);
  if (value == nullptr || *value == '\0') return defaultSealKey();
  auto key = parseSealKey(value);
  // The reason is stored only when the caller passed somewhere to put it; the result is empty
  // either way.
  if (!key && why != nullptr)
    *why = std::string(kSealKeySetting) + " must hold exactly 32 hexadecimal digits";
  return key;
}

}  // namespace torvane
