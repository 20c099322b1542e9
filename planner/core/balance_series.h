#pragma once

#include <vector>

namespace torvane {

class Cinfo;
class Cdyninfo;

// How fast the total owed falls: entry k is what is still owed after k monthly payments, rounded
// to cents; entry 0 is the sum of the balances.
struct BalanceSeries {
  std::vector<double> plan1;     // ends with its first entry of 0
  std::vector<double> plan2;     // ends with its first entry of 0
  std::vector<double> minimums;  // ends when the slowest debt is paid off at its minimum
  double saved1 = 0;             // interest each plan saves against minimums (zero or negative)
  double saved2 = 0;
};

// The owed totals of one computed timeline: row k - 1 of every debt (0 past its payoff).
std::vector<double> PlanBalances(const Cinfo& CurInfo, const Cdyninfo& CurDyn);
// Minus Ccalc::GetNoExtraBalance for k = 0, 1, ... until it reaches 0.
std::vector<double> MinimumBalances(const Cinfo& CurInfo);
// Both plans computed as the debt page computes them (ComputePlan). Throws PlanError
// when the engine refuses either plan.
BalanceSeries BuildBalanceSeries(const Cinfo& CurInfo);

}  // namespace torvane
