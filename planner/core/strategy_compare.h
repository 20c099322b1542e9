#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {

class Cinfo;

// Payoff orders compared side by side. Every order runs through one model, month by month in
// whole cents, so that the rows compare fairly: each month every debt still owed accrues its
// interest (half to even on the cent) and gets its minimum payment; the budget is every debt's
// minimum, paid off or not, plus the month's Attack Money; what is left goes down the order, and
// a shortfall (negative Attack Money) is taken back from the end of the order.
enum class PayoffRule {
  Plan,     // the engine's own order (fewest months at the minimum first)
  Rate,     // highest annual rate first
  Balance,  // smallest balance first
  Custom,   // the order the user gives
};

// "plan", "rate", "balance", "custom".
const char* RuleName(PayoffRule rule);

struct StrategyResult {
  std::vector<int16_t> order;          // plan-record positions, first paid first
  std::vector<int16_t> payoffMonth;    // by plan-record position: month index of the last payment
  std::vector<int64_t> interestCents;  // by plan-record position: interest paid
  int months = 0;                      // last payoff month index + 1
  int64_t totalInterestCents = 0;
};

// The positions in the order of `rule`; ties keep the engine's order. A plan with debt terms is
// ordered by each debt's start-month rate and minimum. `custom` is used only by
// PayoffRule::Custom and must name every position once (std::invalid_argument otherwise).
// Throws PlanError when the engine's order cannot be made (a debt never paid off).
std::vector<int16_t> RuleOrder(const Cinfo& CurInfo, PayoffRule rule,
                               const std::vector<int16_t>& custom = {});

// Runs the model for one Attack Money plan and one order (every position once). Throws
// PlanError when not every debt is paid off within 32,767 months or an amount is too large.
StrategyResult CompareOrder(const Cinfo& CurInfo, bool IsOption1, const std::vector<int16_t>& order);

// The figures of one rule. The plan's own order gives the debt page's figures: the snowball
// engine's for a plan without debt terms, the model's otherwise; every other rule the model's.
StrategyResult CompareRule(const Cinfo& CurInfo, bool IsOption1, PayoffRule rule,
                           const std::vector<int16_t>& custom = {});

// Why a custom order is not one: empty when `order` names every position below `count` once.
std::string CustomOrderProblem(const std::vector<int16_t>& order, int count);

}  // namespace torvane
