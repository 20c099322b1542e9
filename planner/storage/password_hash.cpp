#include "planner/storage/password_hash.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace torvane {

namespace {
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr std::string_view kArgon2idPrefix = "$argon2id$";

// Reads the whole number at the front of `text` after `label`, and moves past both.
bool take(std::string_view& text, std::string_view label, uint64_t& value) {
  if (!text.starts_with(label)) return false;
  text.remove_prefix(label.size());
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// hashPassword writes costs from libsodium's interactive to its moderate limits, one lane. A
// hash outside them was not written here, and checking a password against it could take hours
// or gigabytes.
bool costWithinLimits(std::string_view hash) {
  hash.remove_prefix(kArgon2idPrefix.size());
  uint64_t version = 0, kib = 0, passes = 0, lanes = 0;
  if (!take(hash, "v=", version) || !take(hash, "$m=", kib) || !take(hash, ",t=", passes) ||
      !take(hash, ",p=", lanes) || !hash.starts_with('$'))
    return false;
  return version == 19 && lanes == 1 && passes >= crypto_pwhash_OPSLIMIT_INTERACTIVE &&
         passes <= crypto_pwhash_OPSLIMIT_MODERATE &&
         kib >= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 &&
         kib <= crypto_pwhash_MEMLIMIT_MODERATE / 1024;
}
}  // namespace

std::optional<std::string> hashPassword(const std::string& password) {
  if (!sodiumReady()) return std::nullopt;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out);
}

bool isPasswordHash(const std::string& stored) {
  if (stored.size() >= crypto_pwhash_STRBYTES || !stored.starts_with(kArgon2idPrefix) ||
      stored.find('\0') != std::string::npos || !costWithinLimits(stored) || !sodiumReady())
    return false;
  // -1 means the text does not parse as an Argon2id hash string.
  return crypto_pwhash_argon2id_str_needs_rehash(stored.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool isRefusedPasswordHash(const std::string& stored) {
  // An older version kept passwords of up to 12 characters as typed; a hash is far longer.
  const auto characters = std::count_if(stored.begin(), stored.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return stored.starts_with(kArgon2idPrefix) && characters > 12 && !isPasswordHash(stored);
}

bool verifyPassword(const std::string& stored, const std::string& typed) {
  if (isPasswordHash(stored))
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
  return stored.size() == typed.size() &&
         (stored.empty() || sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0);
}

}  // namespace torvane
