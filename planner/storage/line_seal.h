#pragma once
// The line seal of the plan file: each line enciphered with RC4 under a key of its own and
// written as upper-case hex digits followed by a CRC-16/ARC of those digits.
#include <array>
#include <cstdint>
#include <string>

#include "planner/storage/seal_key.h"

namespace torvane {

// CRC-16/ARC over the characters of a text (one byte each), as four upper-case hex digits.
class Ccrc {
 public:
  // Must run once on a new instance before CRC16.
  void CRC16Setup();
  std::string CRC16(const std::string& sMessage) const;

 private:
  std::array<uint16_t, 256> table_{};
  bool ready_ = false;
};

class Cencrypt {
 public:
  // `constants` are the two 8-byte key constants (see sealKeySetting).
  explicit Cencrypt(const SealKey& constants);

  // Plain line to sealed line: 2n hex digits of the cipher text, then four of the CRC.
  std::string EncryptCRC(const std::string& Source, int16_t EncryptKey);
  // Sealed line to plain line; the empty text when the line is too short or fails its CRC.
  std::string DecryptCRC(const std::string& Source, int16_t EncryptKey);
  // Enciphers to hex text, or deciphers hex text, under key number IsCopyStop (0 to 255).
  std::string CL4(const std::string& Orig, bool IsEncrypt, int16_t IsCopyStop);

 private:
  void buildLineKey(int16_t keyNumber);

  SealKey constants_;
  SealKey lineKey_{};
};

}  // namespace torvane
