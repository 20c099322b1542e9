/*
 * Reference model of paying debts in a chosen order, kept in whole cents. Each month every open
 * debt accrues interest rounded to the nearest cent, then takes its minimum. Any remaining budget
 * goes to the open debts in order, and a negative budget is taken back from the end of the order.
 * The budget is the sum of all stored minimums plus the month's Attack Money. A closed debt's
 * minimum therefore stays in the budget and flows to the debts still open. Order building reuses
 * only the engine's DebtOrder; a run is refused once 32,767 months pass without every debt
 * closing.
 */
#include "planner/core/tests/strategy_reference.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"

namespace torvane::strategy_reference {
namespace {

// Rounds to the cent in dollars first, then to integer cents, so amounts like 0.1 land on 10 and
// not on a value a hair below.
long long centsOf(double dollars) {
  return static_cast<long long>(std::nearbyint(roundCents(dollars) * 100));
}

// Base, times (1 + growth) after every 12 payments, replaced by an override in its own month.
class AttackMoney {
 public:
  // Base and growth are read from entry 0. Overrides are keyed by the month from GetFMIndex;
  // negative months are skipped.
  AttackMoney(const Cinfo& info, bool planOne)
      : m_growth(info.GetFM(0, Cinfo::kFMGrowth, planOne).number()),
        m_amount(info.GetFM(0, Cinfo::kFMBase, planOne).number()) {
    const std::vector<int16_t> at = info.GetFMIndex(planOne);
    for (size_t i = 0; i < at.size(); ++i) {
      if (at[i] < 0) continue;
      m_overrides[at[i]] = info.GetFM(static_cast<int16_t>(i), Cinfo::kFMAmount, planOne).number();
    }
  }
  // Asked for months 0, 1, 2, ... in turn.
  long long next(int k) {
    if (k > 0 && k % 12 == 0) m_amount *= 1 + m_growth;
    const auto o = m_overrides.find(k);
    return centsOf(o != m_overrides.end() ? o->second : m_amount);
  }

 private:
  std::map<int, double> m_overrides;
  double m_growth;
  double m_amount;
};

std::vector<int> orderFor(const Cinfo& info, const std::string& rule,
                          const std::vector<int>& custom) {
  if (rule == "custom") return custom;
  std::vector<int> plan;
  for (const PayoffEntry& e : Ccalc().DebtOrder(info)) plan.push_back(e.position);
  if (rule == "plan") return plan;
  // The plan-order place breaks ties after the key, so equal rates or balances keep plan order;
  // rates are negated to sort highest first.
  std::vector<std::tuple<double, int, int>> keyed;  // (key, place in plan order, position)
  for (size_t i = 0; i < plan.size(); ++i) {
    const auto d = static_cast<int16_t>(plan[i]);
    const double key = rule == "rate" ? -info.GetDebt(d, Cinfo::kDebtRate).number()
                                      : info.GetDebt(d, Cinfo::kDebtBalance).number();
    keyed.emplace_back(key, static_cast<int>(i), plan[i]);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed) order.push_back(std::get<2>(k));
  return order;
}

}  // namespace

Outcome Run(const Cinfo& info, bool planOne, const std::string& rule,
            const std::vector<int>& custom) {
  const int n = info.GetDebtCount();
  Outcome out;
  out.order = orderFor(info, rule, custom);
  out.payoffMonth.assign(static_cast<size_t>(n), -1);
  out.interest.assign(static_cast<size_t>(n), 0);
  std::vector<long long> balance(static_cast<size_t>(n));
  std::vector<long long> minimum(static_cast<size_t>(n));
  // Includes minimums of debts already closed, which is how freed minimums roll into the extra
  // payments.
  long long minimums = 0;
  for (int d = 0; d < n; ++d) {
    const auto p = static_cast<int16_t>(d);
    balance[static_cast<size_t>(d)] = centsOf(info.GetDebt(p, Cinfo::kDebtBalance).number());
    minimum[static_cast<size_t>(d)] = centsOf(-info.GetDebt(p, Cinfo::kDebtPayment).number());
    minimums += minimum[static_cast<size_t>(d)];
  }
  AttackMoney extra(info, planOne);
  std::vector<long long> owed(static_cast<size_t>(n), 0);
  std::vector<long long> pay(static_cast<size_t>(n), 0);
  int left = n;
  for (int k = 0; left > 0; ++k) {
    if (k == 32767) {
      out.refused = true;
      return out;
    }
    long long budget = minimums + extra.next(k);
    for (int d : out.order) {
      const auto i = static_cast<size_t>(d);
      if (out.payoffMonth[i] >= 0) continue;
      const double r = info.GetDebt(static_cast<int16_t>(d), Cinfo::kDebtRate).number() / 12;
      // std::nearbyint in the default rounding mode takes halves to even: 12.5 cents to 12, 37.5
      // to 38.
      const auto interest = static_cast<long long>(std::nearbyint(double(balance[i]) * r));
      out.interest[i] += interest;
      owed[i] = balance[i] + interest;
      // A debt owing less than its minimum pays only what it owes.
      pay[i] = std::min(minimum[i], owed[i]);
      budget -= pay[i];
    }
    for (int d : out.order) {
      const auto i = static_cast<size_t>(d);
      // Extra money goes to the earliest open debts in the order, each up to what it still owes.
      if (out.payoffMonth[i] >= 0 || budget <= 0) continue;
      const long long more = std::min(budget, owed[i] - pay[i]);
      pay[i] += more;
      budget -= more;
    }
    // A negative budget (Attack Money below the minimums) is taken back starting from the last
    // debt of the order.
    for (auto it = out.order.rbegin(); it != out.order.rend() && budget < 0; ++it) {
      const auto i = static_cast<size_t>(*it);
      if (out.payoffMonth[i] >= 0 || pay[i] <= 0) continue;
      const long long back = std::min(-budget, pay[i]);
      pay[i] -= back;
      budget += back;
    }
    for (int d = 0; d < n; ++d) {
      const auto i = static_cast<size_t>(d);
      if (out.payoffMonth[i] >= 0) continue;
      balance[i] = owed[i] - pay[i];
      // A payoff month is the month the balance reaches zero or below; months becomes one past the
      // latest payoff.
      if (balance[i] <= 0) {
        out.payoffMonth[i] = k;
        out.months = k + 1;
        --left;
      }
    }
  }
  for (long long c : out.interest) out.totalInterest += c;
  return out;
}

}  // namespace torvane::strategy_reference
