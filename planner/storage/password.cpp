#include "planner/core/plan_record.h"
#include "planner/storage/password_hash.h"

// The record keeps the password only as its Argon2id hash string; the empty text is no lock.
void Cinfo::SetPW(const std::string& newPW) {
  // A hash string is already the stored form (GetPW handed it out, or a plan export holds it).
  if (newPW.empty() || isPasswordHash(newPW))
    password_ = newPW;
  else
    // Kept as typed only if libsodium cannot run now; SaveInfo hashes it or refuses to save.
    password_ = hashPassword(newPW).value_or(newPW);
  updated_ = true;
}

std::string Cinfo::GetPW() const {
  return password_;
}

bool Cinfo::ReqPW() const {
  return !password_.empty();
}

bool Cinfo::CheckPW(const std::string& chkPW) const {
  return verifyPassword(password_, chkPW);
}
