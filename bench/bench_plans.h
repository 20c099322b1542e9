#pragma once
// The plans every benchmark measures against.
#include "planner/core/plan_record.h"

// 236 debts, the most a plan file holds, whose minimum payments alone need 12 to 360 months.
Cinfo largestPlan();
// ../shared/bench/plan200.json; exits when it cannot be read.
Cinfo benchPlan();
