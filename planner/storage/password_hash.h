#pragma once
// The stored form of a plan password: a salted Argon2id hash string (libsodium).
#include <optional>
#include <string>

namespace torvane {

// The Argon2id hash string of `password` at libsodium's interactive limits; nothing when
// libsodium cannot run (no memory).
std::optional<std::string> hashPassword(const std::string& password);
// True when `stored` is an Argon2id hash string with a cost hashPassword could have written;
// anything else is a password kept as typed by an
// older version.
bool isPasswordHash(const std::string& stored);
// True when `stored` has the form of an Argon2id hash string but is not one this program takes:
// damaged, or with a cost outside those hashPassword writes.
bool isRefusedPasswordHash(const std::string& stored);
// Whether `typed` opens a plan whose stored password is `stored` (hash or as typed). The empty
// stored password is no lock and is opened by the empty text only.
bool verifyPassword(const std::string& stored, const std::string& typed);

}  // namespace torvane
