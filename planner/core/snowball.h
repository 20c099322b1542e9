#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "planner/core/value.h"

namespace torvane {

class Cinfo;
class Cdyninfo;

// A plan the engine cannot compute: a debt whose minimum payment never pays it off, Attack
// Money so negative that a debt is not paid off in time, a payoff beyond 32,767 months, or a
// plan without debts. what() is a message for the user.
class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One entry of the payoff order: months at minimum payment (unrounded) and plan-record position.
struct PayoffEntry {
  double months;
  int16_t position;
};
using PayoffOrder = std::vector<PayoffEntry>;

// The snowball engine and the financial calculator. No state between calls.
class Ccalc {
 public:
  // Throws PlanError when a debt's months at minimum payment have no answer.
  PayoffOrder DebtOrder(const Cinfo& CurInfo) const;
  // Fills CurDyn with the payoff timeline of the chosen plan. On PlanError CurDyn is left
  // empty (no debts, no series), never half filled.
  void SnowBall(const Cinfo& CurInfo, Cdyninfo& CurDyn, bool IsOption1) const;
  // Saved interest of one debt, or of all debts when Debt is negative; zero or negative.
  double SavedInterest(int16_t Debt, const Cinfo& CurInfo, const Cdyninfo& CurDyn) const;
  // Minus the total balance left after CurMonth months of minimum payments only.
  double GetNoExtraBalance(int16_t CurMonth, const Cinfo& CurInfo) const;

  // rtn 1 present value, 2 monthly payment, 3 yearly rate, 4 months, 5 future value; Future is
  // the amount still owed (sign of Pvalue). Answers a number, the text "number,description" when
  // the computation fails, or empty for an unknown code. Never throws.
  Value FinCalc(int32_t rtn, double Pvalue, double Pay, double AnnRate, int16_t NumMonth,
                double Future) const;

 private:
  static void SortOrder(PayoffOrder& order);
};

}  // namespace torvane
