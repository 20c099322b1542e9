/*
 * Seals plan-file lines. CL4 builds a per-line key from the stored constants, with the key number
 * as its first byte, and runs RC4 over the text. It writes each cipher byte as two upper-case hex
 * digits, or reads such digits back. EncryptCRC appends the CRC-16/ARC of those hex digits, and
 * DecryptCRC checks that CRC before deciphering, so a line that fails the check gives the empty
 * text. Each CL4 call starts a fresh keystream, so sealing and unsealing a line must use the same
 * key number.
 */
#include "planner/storage/line_seal.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace torvane {

namespace {
// The published CRC-16/ARC table (reflected polynomial 0xA001).
constexpr std::array<uint16_t, 256> kCrcArcTable = {
    0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241, 0xC601, 0x06C0, 0x0780, 0xC741,
    0x0500, 0xC5C1, 0xC481, 0x0440, 0xCC01, 0x0CC0, 0x0D80, 0xCD41, 0x0F00, 0xCFC1, 0xCE81, 0x0E40,
    0x0A00, 0xCAC1, 0xCB81, 0x0B40, 0xC901, 0x09C0, 0x0880, 0xC841, 0xD801, 0x18C0, 0x1980, 0xD941,
    0x1B00, 0xDBC1, 0xDA81, 0x1A40, 0x1E00, 0xDEC1, 0xDF81, 0x1F40, 0xDD01, 0x1DC0, 0x1C80, 0xDC41,
    0x1400, 0xD4C1, 0xD581, 0x1540, 0xD701, 0x17C0, 0x1680, 0xD641, 0xD201, 0x12C0, 0x1380, 0xD341,
    0x1100, 0xD1C1, 0xD081, 0x1040, 0xF001, 0x30C0, 0x3180, 0xF141, 0x3300, 0xF3C1, 0xF281, 0x3240,
    0x3600, 0xF6C1, 0xF781, 0x3740, 0xF501, 0x35C0, 0x3480, 0xF441, 0x3C00, 0xFCC1, 0xFD81, 0x3D40,
    0xFF01, 0x3FC0, 0x3E80, 0xFE41, 0xFA01, 0x3AC0, 0x3B80, 0xFB41, 0x3900, 0xF9C1, 0xF881, 0x3840,
    0x2800, 0xE8C1, 0xE981, 0x2940, 0xEB01, 0x2BC0, 0x2A80, 0xEA41, 0xEE01, 0x2EC0, 0x2F80, 0xEF41,
    0x2D00, 0xEDC1, 0xEC81, 0x2C40, 0xE401, 0x24C0, 0x2580, 0xE541, 0x2700, 0xE7C1, 0xE681, 0x2640,
    0x2200, 0xE2C1, 0xE381, 0x2340, 0xE101, 0x21C0, 0x2080, 0xE041, 0xA001, 0x60C0, 0x6180, 0xA141,
    0x6300, 0xA3C1, 0xA281, 0x6240, 0x6600, 0xA6C1, 0xA781, 0x6740, 0xA501, 0x65C0, 0x6480, 0xA441,
    0x6C00, 0xACC1, 0xAD81, 0x6D40, 0xAF01, 0x6FC0, 0x6E80, 0xAE41, 0xAA01, 0x6AC0, 0x6B80, 0xAB41,
    0x6900, 0xA9C1, 0xA881, 0x6840, 0x7800, 0xB8C1, 0xB981, 0x7940, 0xBB01, 0x7BC0, 0x7A80, 0xBA41,
    0xBE01, 0x7EC0, 0x7F80, 0xBF41, 0x7D00, 0xBDC1, 0xBC81, 0x7C40, 0xB401, 0x74C0, 0x7580, 0xB541,
    0x7700, 0xB7C1, 0xB681, 0x7640, 0x7200, 0xB2C1, 0xB381, 0x7340, 0xB101, 0x71C0, 0x7080, 0xB041,
    0x5000, 0x90C1, 0x9181, 0x5140, 0x9301, 0x53C0, 0x5280, 0x9241, 0x9601, 0x56C0, 0x5780, 0x9741,
    0x5500, 0x95C1, 0x9481, 0x5440, 0x9C01, 0x5CC0, 0x5D80, 0x9D41, 0x5F00, 0x9FC1, 0x9E81, 0x5E40,
    0x5A00, 0x9AC1, 0x9B81, 0x5B40, 0x9901, 0x59C0, 0x5880, 0x9841, 0x8801, 0x48C0, 0x4980, 0x8941,
    0x4B00, 0x8BC1, 0x8A81, 0x4A40, 0x4E00, 0x8EC1, 0x8F81, 0x4F40, 0x8D01, 0x4DC0, 0x4C80, 0x8C41,
    0x4400, 0x84C1, 0x8581, 0x4540, 0x8701, 0x47C0, 0x4680, 0x8641, 0x8201, 0x42C0, 0x4380, 0x8341,
    0x4100, 0x81C1, 0x8081, 0x4040,
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Deciphering reads a digit as its value when decimal, otherwise as its upper-case code minus
// "A" plus 10; other characters give odd values, which the seal check makes unlikely.
int digitValue(unsigned char c) {
  // Example: 'f' becomes 'F' and gives 15; 'G' gives 16, and a character below 'A' that is not a
  // digit gives a negative value.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return c - 'A' + 10;
}

class Rc4 {
 public:
  // Key scheduling: the 16-byte key repeats over the 256 steps, and j wraps at 256 through the
  // uint8_t casts.
  explicit Rc4(const SealKey& key) {
    for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
      j = static_cast<uint8_t>(j + s_[k] + key[k % 16]);
      std::swap(s_[k], s_[j]);
    }
  }
  // Each call advances the keystream by one byte. Because i_ and j_ start at 0, a new Rc4 under
  // the same key repeats the same stream.
  uint8_t next() {
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    return s_[static_cast<uint8_t>(s_[i_] + s_[j_])];
  }

 private:
  std::array<uint8_t, 256> s_{};
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};
}  // namespace

// CRC16 asserts that this has run; the table is copied into the instance.
void Ccrc::CRC16Setup() {
  table_ = kCrcArcTable;
  ready_ = true;
}

// Example: a CRC of 0x1A2B fills the output from the right, low digit first, giving "1A2B"; the
// empty text gives "0000".
std::string Ccrc::CRC16(const std::string& sMessage) const {
  assert(ready_ && "CRC16Setup must run first");
  uint16_t crc = 0;
  for (const char ch : sMessage) {
    const auto b = static_cast<uint8_t>(ch);
    crc = static_cast<uint16_t>((crc >> 8) ^ table_[(b ^ crc) & 0xFF]);
  }
  std::string out(4, '0');
  for (int k = 3; k >= 0; --k, crc >>= 4) out[k] = kHexDigits[crc & 0xF];
  return out;
}

Cencrypt::Cencrypt(const SealKey& constants) : constants_(constants) {}

void Cencrypt::buildLineKey(int16_t keyNumber) {
  // An out-of-range number stops debug builds at the assert and otherwise throws std::out_of_range
  // before lineKey_ is touched.
  if (keyNumber < 0 || keyNumber > 255) {
    assert(false && "key number must fit one byte");
    throw std::out_of_range("line key number must be 0 to 255");
  }
  // Only the first key byte varies per line; the other bytes are the constants unchanged.
  lineKey_ = constants_;
  lineKey_[0] = static_cast<uint8_t>(keyNumber);
}

std::string Cencrypt::CL4(const std::string& Orig, bool IsEncrypt, int16_t IsCopyStop) {
  buildLineKey(IsCopyStop);
  Rc4 rc4(lineKey_);
  std::string out;
  if (IsEncrypt) {
    out.reserve(Orig.size() * 2);
    for (const char ch : Orig) {
      // Example: a cipher byte 0x3C is written as "3C", so n input bytes give 2n digits.
      const uint8_t b = static_cast<uint8_t>(ch) ^ rc4.next();
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0xF];
    }
  } else {
    // A lone last digit of an uneven head makes no byte.
    out.reserve(Orig.size() / 2);
    // Digits are read in pairs, high digit first, and each pair takes the next keystream byte in
    // the order enciphering used, so a byte must keep its position to decipher.
    for (size_t k = 0; k + 1 < Orig.size(); k += 2) {
      const int value = 16 * digitValue(static_cast<unsigned char>(Orig[k])) +
                        digitValue(static_cast<unsigned char>(Orig[k + 1]));
      out += static_cast<char>(static_cast<uint8_t>(value) ^ rc4.next());
    }
  }
  return out;
}

std::string Cencrypt::EncryptCRC(const std::string& Source, int16_t EncryptKey) {
  const std::string cipher = CL4(Source, true, EncryptKey);
  Ccrc crc;
  crc.CRC16Setup();
  // The CRC covers the hex digits, not the plain text, so DecryptCRC can check a line before
  // deciphering it.
  return cipher + crc.CRC16(cipher);
}

std::string Cencrypt::DecryptCRC(const std::string& Source, int16_t EncryptKey) {
  // A line of three or fewer characters cannot hold the four CRC digits.
  if (Source.size() <= 3) return {};
  // A 4-character line has an empty head; its CRC still decides.
  const std::string head = Source.substr(0, Source.size() - 4);
  Ccrc crc;
  crc.CRC16Setup();
  // Example: a 10-character line has a 6-digit head, checked against its last 4 characters, that
  // deciphers to 3 bytes. A mismatch returns the empty text, which is also what a sealed empty
  // line ("0000") unseals to.
  if (Source.compare(head.size(), 4, crc.CRC16(head)) != 0) return {};
  return CL4(head, false, EncryptKey);
}

}  // namespace torvane
