#pragma once
// Commands on plan files: the planner's own sealed file, or one named on the command line.
#include <string>
#include <vector>

// import PLAN.json [FILE]: writes FILE from a JSON plan.
int runImport(const std::vector<std::string>& args);
// export [FILE]: prints FILE as a JSON plan.
int runExport(const std::vector<std::string>& args);
// check [FILE]: says whether FILE reads whole; exit 1 with the failing line when not.
int runCheck(const std::vector<std::string>& args);
// schedule PLAN [options]: as runSchedule, and PLAN may also be a plan file.
int runSchedulePlan(const std::vector<std::string>& args);
