#pragma once
// The plan's password lock over the plan record: the record keeps only the password's Argon2id
// hash string; the empty text is no lock.
#include <string>

#include "planner/core/plan_record.h"

namespace torvane {

// Stores newPW as the lock (hashed), or removes the lock when it is empty, and marks the record
// changed.
void SetPW(Cinfo& info, const std::string& newPW);
// True when chkPW is the password, exactly and with case.
bool CheckPW(const Cinfo& info, const std::string& chkPW);

}  // namespace torvane
