#pragma once
// The debt terms of a plan file live in a file of their own beside it (PLAN.terms): a build that
// keeps no terms never writes that file, so saving the plan there cannot drop them. It holds one
// sealed line, as the plan file's lines are sealed, of the terms in their JSON form, each debt's
// terms under its name.
#include <filesystem>
#include <string>

#include "planner/core/plan_record.h"

namespace torvane {

std::filesystem::path termsFilePath(const std::filesystem::path& planFile);

// Gives the record the terms kept beside `planFile`; true, and no change, when there are none.
// False, with the reason, when the file is not whole, not ours, or names a debt the plan lacks.
bool readTermsFile(Cinfo& info, const std::filesystem::path& planFile, std::string& why);
// Writes the record's terms beside `planFile` (nothing when it has none). False, with the reason.
bool writeTermsFile(const Cinfo& info, const std::filesystem::path& planFile, std::string* why);
// Removes the terms file beside `planFile`, if any. False, with the reason, when it stays.
bool removeTermsFile(const std::filesystem::path& planFile, std::string* why);

}  // namespace torvane
