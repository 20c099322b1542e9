#pragma once
// The month-by-month whole-cent model with debt terms. A plan with terms (Cinfo::HasTerms) gets
// every figure from it; a plan without them from the snowball engine, exactly as before.
//
// Each month, for every debt still owed, in the order: a deferred promotion's added-up interest
// is charged first when the promotion ended the month before; then interest at the rate in
// force (the promotion's, else the last rate change's, else the debt's own rate), rounded half
// to even on the cent; then the month's minimum (the stored one, or the percentage minimum) up
// to what is owed. The budget is every debt's stored minimum, paid off or not, plus the month's
// Attack Money and one-off payments; what is left goes down the order, and a shortfall is taken
// back from the end of the order.
#include <cstdint>
#include <memory>
#include <vector>

#include "planner/core/snowball.h"
#include "planner/core/strategy_compare.h"

namespace torvane {

class Cinfo;
class Cdyninfo;

// The yearly rate in force in the start month, and the start month's minimum in currency units
// (positive): what the debt's stored minimum payment must be when it has a percentage minimum.
double StartRate(const Cinfo& CurInfo, int16_t debt);
double StartMinimum(const Cinfo& CurInfo, int16_t debt);

// The plan's payoff order as the debt page lists it: the engine's, with each debt's start-month
// rate and stored minimum for a plan with terms. Throws PlanError as Ccalc::DebtOrder does.
PayoffOrder PlanDebtOrder(const Cinfo& CurInfo);

// The order of `rule` taken with each debt's start-month rate and stored minimum.
std::vector<int16_t> TermsRuleOrder(const Cinfo& CurInfo, PayoffRule rule,
                                    const std::vector<int16_t>& custom = {});
// The model for one order (every position once). Throws PlanError as CompareOrder does.
StrategyResult TermsCompareOrder(const Cinfo& CurInfo, bool IsOption1,
                                 const std::vector<int16_t>& order);

// A month in which a debt got less than its minimum (a shortfall was taken back from it).
struct ShortMonth {
  int16_t debt;     // plan-record position
  int16_t month;    // month index
  double paid;      // what it got
  double minimum;   // what its minimum was, up to what it owed
};

struct PlanFigures {
  PayoffOrder order;                    // as PlanDebtOrder
  std::vector<double> minimumInterest;  // by position: interest at the minimum alone, zero or
                                        // negative (the record's field 5 for a plan without terms)
  std::vector<ShortMonth> shortMonths;  // months below the minimum, by month then order
};

// The plan's payoff timeline, the one every window, report and command shows: the snowball
// engine's for a plan without terms, the model's in the plan order for a plan with them (rows,
// saved interest against each debt alone at its own minimum with the same terms, the planned
// and applied Attack Money). Throws PlanError (CurDyn then left empty) when the plan cannot be
// computed, also when a debt with terms is never paid off by its own minimum.
PlanFigures ComputePlan(const Cinfo& CurInfo, Cdyninfo& CurDyn, bool IsOption1);

// What is still owed after k months of minimum payments only, k = 0 until it reaches 0, each debt
// with its own terms, rounded to cents (entry 0: the sum of the balances).
std::vector<double> TermsMinimumBalances(const Cinfo& CurInfo);

// One debt's interest under its terms, month by month from month 0, for replaying what was
// really paid: owed(k, b) is what a balance b entering month k owes once the month's interest
// (and a deferred promotion's added-up interest, in the month after it ends) is charged.
class DebtInterest {
 public:
  DebtInterest(const Cinfo& CurInfo, int16_t debt);
  ~DebtInterest();
  double owed(int k, double balance);

 private:
  struct Impl;
  const Cinfo& m_info;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace torvane
