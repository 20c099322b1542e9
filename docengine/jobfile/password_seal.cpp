/*
 * Stores a document password in the job header as a random 4-byte salt followed by an Argon2id
 * hash, and checks typed passwords by rehashing them with the stored salt. sealPassword writes
 * passwordLength and passwordSealed; isLocked reads only passwordLength; passwordMatches trims the
 * typed text, rehashes it and compares.
 */
#include "docengine/jobfile/password_seal.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vemo::jobfile {

namespace {

constexpr std::size_t kSaltBytes = 4;
constexpr std::size_t kHashBytes = kPasswordSealedSize - kSaltBytes;
static_assert(kHashBytes >= crypto_pwhash_BYTES_MIN);
// Argon2id wants a 16-byte salt; the random part is what the header has room for.
constexpr std::string_view kSaltPadding = "vemo-job-pwd";
// The random 4 bytes plus the fixed padding must fill libsodium's salt exactly, since hashWith
// copies both into one salt array.
static_assert(kSaltBytes + kSaltPadding.size() == crypto_pwhash_SALTBYTES);

// Strips spaces only, not tabs; an all-space string gives empty, and "  ab " gives "ab".
std::string_view trimSpaces(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool hashWith(std::string_view password, const uint8_t* salt4, uint8_t* out) {
  if (sodium_init() < 0) return false;
  std::array<uint8_t, crypto_pwhash_SALTBYTES> salt{};
  std::memcpy(salt.data(), salt4, kSaltBytes);
  std::memcpy(salt.data() + kSaltBytes, kSaltPadding.data(), kSaltPadding.size());
  return crypto_pwhash(out, kHashBytes, password.data(), password.size(), salt.data(),
                       crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

bool sealPassword(JobHeader& header, std::string_view password) {
  header.passwordSealed.fill(' ');
  header.passwordLength = 0;
  if (password.empty()) return true;
  // Only the stored length is capped to fit int16; the hash covers the whole password.
  header.passwordLength = static_cast<int16_t>(std::min<std::size_t>(password.size(), 32767));
  std::array<uint8_t, kPasswordSealedSize> sealed{};
  bool ok = sodium_init() >= 0;
  if (ok) {
    randombytes_buf(sealed.data(), kSaltBytes);
    ok = hashWith(password, sealed.data(), sealed.data() + kSaltBytes);
  }
  // A failed hash leaves the spaces, which no hash equals: the document stays locked.
  if (ok) std::memcpy(header.passwordSealed.data(), sealed.data(), sealed.size());
  return ok;
}

// Decided by the length alone, so a header whose hashing failed (nonzero length, spaces in the
// seal) still counts as locked.
bool isLocked(const JobHeader& header) {
  return header.passwordLength != 0;
}

bool passwordMatches(const JobHeader& header, std::string_view password) {
  if (!isLocked(header)) return true;
  const std::string_view typed = trimSpaces(password);
  if (typed.empty()) return false;
  const auto* sealed = reinterpret_cast<const uint8_t*>(header.passwordSealed.data());
  std::array<uint8_t, kHashBytes> hash{};
  if (!hashWith(typed, sealed, hash.data())) return false;
  // sodium_memcmp takes the same time wherever the bytes differ.
  return sodium_memcmp(hash.data(), sealed + kSaltBytes, kHashBytes) == 0;
}

}  // namespace vemo::jobfile
