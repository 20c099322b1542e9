#pragma once
// Commands on plan files: the planner's own sealed file, or one named on the command line.
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "planner/core/plan_record.h"

// import PLAN.json [FILE]: writes FILE from a JSON plan.
int runImport(const Arguments& args);
// export [FILE]: prints FILE as a JSON plan.
int runExport(const Arguments& args);
// check [FILE]: says whether FILE reads whole; exit 1 with the failing line when not.
int runCheck(const Arguments& args);
// A plan named on the command line: a JSON plan, or a plan file (asking for its password).
// Empty, with the reason, when it cannot be read or has no start month.
std::optional<torvane::Cinfo> readPlanArgument(const std::string& path, std::string& why);
