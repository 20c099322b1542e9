#pragma once
// The two 8-byte constants that every line key of the plan file starts from.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace torvane {

using SealKey = std::array<uint8_t, 16>;

// Name of the setting (an environment variable) that may replace the constants: 32 hex digits,
// the first constant then the second. Unset or empty means the program's own values.
inline constexpr const char* kSealKeySetting = "TORVANE_SEAL_KEY";

// The program's own constants.
SealKey defaultSealKey();

// The constants in force: the setting when it holds 32 hex digits, the program's own when it is
// unset or empty; nothing (and the reason in `why`) when it holds anything else.
std::optional<SealKey> sealKeySetting(std::string* why = nullptr);

// 32 hex digits (either case) to 16 bytes; nothing for any other text.
std::optional<SealKey> parseSealKey(const std::string& hex);

}  // namespace torvane
