#include "planner/storage/password.h"

#include "planner/storage/password_hash.h"

namespace torvane {

void SetPW(Cinfo& info, const std::string& newPW) {
  // A hash string is already the stored form (GetPW handed it out, or a plan export holds it).
  if (newPW.empty() || isPasswordHash(newPW))
    info.SetStoredPW(newPW);
  else
    // Kept as typed only if libsodium cannot run now; SaveInfo hashes it or refuses to save.
    info.SetStoredPW(hashPassword(newPW).value_or(newPW));
}

bool CheckPW(const Cinfo& info, const std::string& chkPW) {
  return verifyPassword(info.GetPW(), chkPW);
}

}  // namespace torvane
