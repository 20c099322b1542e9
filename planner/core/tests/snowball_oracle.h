#pragma once

#include <random>
#include <string>

#include "planner/core/snowball.h"

namespace torvane {

class Cinfo;
class Cdyninfo;

// The payoff computation evaluated literally, row by row, as its rules are written: every value
// read back from the plan record and the timeline, each interest part by its own IPMT, the
// interest still to come summed payment by payment. Slow; it is the yardstick for Ccalc.
namespace snowball_oracle {

PayoffOrder DebtOrder(const Cinfo& info);
// Throws std::exception for every plan Ccalc refuses.
void SnowBall(const Cinfo& info, Cdyninfo& dyn, bool IsOption1);

struct Comparison {
  std::string difference;  // empty when both agree
  bool refused = false;    // both refused the plan
  long rows = 0;           // rows compared
};
// Runs Ccalc and the literal evaluation on the plan. They agree when the payoff order, every
// field of every row (bit for bit), both series, the horizon and the month count are the same,
// or when both refuse the plan.
Comparison Compare(const Cinfo& info, bool IsOption1);

// A plan as users enter them, with the corners that matter: ties in the payoff order, rates of
// 0, balances of a few cents, catch-ups that leave a sub-cent, growth, overrides and now and then
// a negative Attack Money that the engine refuses. Amounts are in cents.
Cinfo RandomPlan(std::mt19937_64& gen);

}  // namespace snowball_oracle

}  // namespace torvane
