#pragma once
// Pieces the whole-cent month-by-month model shares between its plain form (payoff orders
// compared) and its form with debt terms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/strategy_compare.h"
#include "planner/core/timeline.h"

namespace torvane::cent_model {

inline constexpr int kMaxMonths = 32767;
// Cent counts stay exact in a double, and sums of 236 of them within 64 bits.
inline constexpr double kMaxCents = 9.0e15;

inline std::string quoted(const Cinfo& info, int16_t d) {
  return "\"" + info.GetDebt(d, Cinfo::kDebtName).text() + "\"";
}

// An amount rounded to the cent as the engine stores it, counted in cents.
inline int64_t toCents(double amount, const std::string& what) {
  const double cents = roundCents(amount) * 100;
  if (!(std::fabs(cents) < kMaxCents)) throw PlanError(what + " is too large to compute.");
  return std::llround(cents);
}

// The plan's Attack Money month by month, exactly the series the engine plans, built further
// whenever the payoff runs past what was built so far.
class AttackMoney {
 public:
  AttackMoney(const Cinfo& info, bool IsOption1) : m_info(info), m_plan(IsOption1) {}

  int64_t cents(int month) {
    if (month > m_built) {
      m_built = std::min(kMaxMonths, std::max(month, 2 * m_built + 1));
      m_series.BuildFM(m_info, static_cast<int16_t>(m_built), m_plan);
    }
    return toCents(m_series.GetFM(static_cast<int16_t>(month)),
                   "The Attack Money of payment " + std::to_string(month + 1));
  }

 private:
  const Cinfo& m_info;
  bool m_plan;
  Cdyninfo m_series;
  int m_built = -1;
};

// A result for `order` before its first month: nothing paid off, no interest. Throws PlanError
// for a plan without debts and std::invalid_argument for an order that does not name every one.
inline StrategyResult startResult(const std::vector<int16_t>& order, int count) {
  if (count == 0) throw PlanError("The plan holds no debts.");
  if (const std::string problem = CustomOrderProblem(order, count); !problem.empty()) {
    throw std::invalid_argument(problem);
  }
  StrategyResult result;
  result.order = order;
  result.payoffMonth.assign(static_cast<size_t>(count), -1);
  result.interestCents.assign(static_cast<size_t>(count), 0);
  return result;
}

// What is left of the month's budget once every debt has its minimum: more goes down the order,
// each debt up to what it owes; a shortfall is taken back from the end of the order first.
// `Debt` has int64_t `due` and `paid` in cents.
template <class Debt>
void spreadRemainder(std::vector<Debt>& owed, int64_t left) {
  if (left > 0) {
    for (Debt& d : owed) {
      const int64_t more = std::min(left, d.due - d.paid);
      d.paid += more;
      left -= more;
      if (left == 0) break;
    }
  } else if (left < 0) {
    for (auto d = owed.rbegin(); d != owed.rend() && left < 0; ++d) {
      const int64_t back = std::max<int64_t>(0, std::min(-left, d->paid));
      d->paid -= back;
      left += back;
    }
  }
}

}  // namespace torvane::cent_model
