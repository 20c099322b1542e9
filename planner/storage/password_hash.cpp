#include "planner/storage/password_hash.h"

#include <sodium.h>

#include <cstring>

namespace {
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr const char* kArgon2idPrefix = "$argon2id$";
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
  if (stored.size() >= crypto_pwhash_STRBYTES || stored.rfind(kArgon2idPrefix, 0) != 0 ||
      stored.find('\0') != std::string::npos || !sodiumReady())
    return false;
  // -1 means the text does not parse as an Argon2id hash string.
  return crypto_pwhash_argon2id_str_needs_rehash(stored.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool verifyPassword(const std::string& stored, const std::string& typed) {
  if (isPasswordHash(stored))
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
  return stored.size() == typed.size() &&
         (stored.empty() || sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0);
}
