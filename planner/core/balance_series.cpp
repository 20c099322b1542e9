/*
 * Turns a plan's computed timeline into monthly totals owed. PlanBalances sums each debt's
 * principal row by row, and MinimumBalances asks Ccalc for the no-extra balance month by month.
 * BuildBalanceSeries runs ComputePlan twice into one reused Cdyninfo. It reads each plan's
 * balances and saved interest before the next run overwrites them.
 */
#include "planner/core/balance_series.h"

#include <cstdint>
#include <limits>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

// -0.00 (a sum of sub-cent credits) is stored as 0.
double cents(double x) {
  // Adding 0.0 turns -0.0 into +0.0, so the entry compares and prints as 0.
  return roundCents(x) + 0.0;
}

}  // namespace

std::vector<double> PlanBalances(const Cinfo& CurInfo, const Cdyninfo& CurDyn) {
  const int16_t debts = CurInfo.GetDebtCount();
  double owed = 0;
  for (int16_t d = 0; d < debts; ++d) owed += CurInfo.GetDebt(d, Cinfo::kDebtBalance).number();
  std::vector<double> series{cents(owed)};
  const int16_t months = CurDyn.GetMaxTime();
  // Stops after GetMaxTime months or once the total reaches 0, so a series ends at its first zero.
  for (int k = 1; k <= months && series.back() != 0; ++k) {
    owed = 0;
    const auto row = static_cast<int16_t>(k - 1);
    // Past its payoff a debt's principal reads 0.
    for (int16_t d = 0; d < debts; ++d)
      owed += CurDyn.GetInfo(d, row, Cdyninfo::kPrincipal).number();
    series.push_back(cents(owed));
  }
  return series;
}

std::vector<double> MinimumBalances(const Cinfo& CurInfo) {
  const Ccalc calc;
  std::vector<double> series;
  // Runs until an entry rounds to 0 or k passes 32767, the largest row an int16_t can index.
  for (int k = 0; k <= std::numeric_limits<int16_t>::max(); ++k) {
    series.push_back(cents(-calc.GetNoExtraBalance(static_cast<int16_t>(k), CurInfo)));
    if (series.back() == 0) break;
  }
  return series;
}

BalanceSeries BuildBalanceSeries(const Cinfo& CurInfo) {
  const Ccalc calc;
  BalanceSeries result;
  Cdyninfo dyn;
  ComputePlan(CurInfo, dyn, true);
  result.plan1 = PlanBalances(CurInfo, dyn);
  result.saved1 = calc.SavedInterest(-1, CurInfo, dyn);
  ComputePlan(CurInfo, dyn, false);
  result.plan2 = PlanBalances(CurInfo, dyn);
  result.saved2 = calc.SavedInterest(-1, CurInfo, dyn);
  // With terms each debt runs its own minimum under the same terms.
  result.minimums = CurInfo.HasTerms() ? TermsMinimumBalances(CurInfo) : MinimumBalances(CurInfo);
  return result;
}

}  // namespace torvane
