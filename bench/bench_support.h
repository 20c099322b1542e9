// Pieces shared by the benchmark programs.
#pragma once

#include <string>

#include "planner/core/plan_record.h"

// `count` debts whose minimum payments alone need 12 to 360 months; Attack Money 250 growing
// 3 % a year in Plan 1, starting January 2027.
torvane::Cinfo randomPlan(int count);
// The same with 236 debts, the most a plan file holds.
torvane::Cinfo largestPlan();
// The 200-debt plan in bench/data/plan200.json; the program stops when it cannot be read.
torvane::Cinfo benchPlan();

// Job files and the profile go to a private temporary folder, made on first use and removed at
// exit; the profile pins the printer to the built-in 600 dpi one, so figures do not depend on the
// machine's CUPS set-up. Answers the folder.
const std::string& benchFolder();
