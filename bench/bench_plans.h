#pragma once

#include "planner/core/plan_record.h"

// The plans the benchmarks run on.

// 236 debts, the most a plan file holds, whose minimum payments alone need 12 to 360 months.
Cinfo largestPlan();

// ../shared/bench/plan200.json; the program stops when it cannot be read.
Cinfo benchPlan();
