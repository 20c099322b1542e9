#include "planner/core/strategy_compare.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

constexpr int kMaxMonths = 32767;
// Cent counts stay exact in a double, and sums of 236 of them within 64 bits.
constexpr double kMaxCents = 9.0e15;

std::string quoted(const Cinfo& info, int16_t d) {
  return "\"" + info.GetDebt(d, Cinfo::kDebtName).text() + "\"";
}

// An amount rounded to the cent as the engine stores it, counted in cents.
int64_t toCents(double amount, const std::string& what) {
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

struct OwedDebt {
  int16_t position;
  int64_t balance;  // cents
  int64_t minimum;  // cents
  double rate;      // monthly
  int64_t due = 0;  // this month: balance plus interest
  int64_t paid = 0;
};

}  // namespace

const char* RuleName(PayoffRule rule) {
  switch (rule) {
    case PayoffRule::Plan:
      return "plan";
    case PayoffRule::Rate:
      return "rate";
    case PayoffRule::Balance:
      return "balance";
    case PayoffRule::Custom:
      break;
  }
  return "custom";
}

std::string CustomOrderProblem(const std::vector<int16_t>& order, int count) {
  if (static_cast<int>(order.size()) != count) {
    return "the order must name each of the " + std::to_string(count) + " debts once";
  }
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int16_t p : order) {
    if (p < 0 || p >= count) {
      return "debt position " + std::to_string(p) + " does not exist (0 to " +
             std::to_string(count - 1) + ")";
    }
    if (seen[static_cast<size_t>(p)]) return "debt position " + std::to_string(p) + " is named twice";
    seen[static_cast<size_t>(p)] = true;
  }
  return {};
}

std::vector<int16_t> RuleOrder(const Cinfo& CurInfo, PayoffRule rule,
                               const std::vector<int16_t>& custom) {
  if (rule == PayoffRule::Custom) {
    const std::string problem = CustomOrderProblem(custom, CurInfo.GetDebtCount());
    if (!problem.empty()) throw std::invalid_argument(problem);
    return custom;
  }
  std::vector<int16_t> order;
  for (const PayoffEntry& e : Ccalc().DebtOrder(CurInfo)) order.push_back(e.position);
  const auto field = [&](int16_t d, int32_t code) { return CurInfo.GetDebt(d, code).number(); };
  if (rule == PayoffRule::Rate) {
    std::stable_sort(order.begin(), order.end(), [&](int16_t a, int16_t b) {
      return field(a, Cinfo::kDebtRate) > field(b, Cinfo::kDebtRate);
    });
  } else if (rule == PayoffRule::Balance) {
    std::stable_sort(order.begin(), order.end(), [&](int16_t a, int16_t b) {
      return field(a, Cinfo::kDebtBalance) < field(b, Cinfo::kDebtBalance);
    });
  }
  return order;
}

StrategyResult CompareOrder(const Cinfo& CurInfo, bool IsOption1,
                            const std::vector<int16_t>& order) {
  const int count = CurInfo.GetDebtCount();
  if (count == 0) throw PlanError("The plan holds no debts.");
  if (const std::string problem = CustomOrderProblem(order, count); !problem.empty()) {
    throw std::invalid_argument(problem);
  }
  StrategyResult result;
  result.order = order;
  result.payoffMonth.assign(static_cast<size_t>(count), -1);
  result.interestCents.assign(static_cast<size_t>(count), 0);

  std::vector<OwedDebt> owed;  // in the chosen order
  owed.reserve(order.size());
  int64_t minimums = 0;  // a paid-off debt's minimum rolls on to the others
  for (int16_t d : order) {
    const std::string name = "The debt " + quoted(CurInfo, d);
    owed.push_back({d, toCents(CurInfo.GetDebt(d, Cinfo::kDebtBalance).number(), name),
                    -toCents(CurInfo.GetDebt(d, Cinfo::kDebtPayment).number(), name),
                    CurInfo.GetDebt(d, Cinfo::kDebtRate).number() / 12});
    minimums += owed.back().minimum;
  }

  AttackMoney attack(CurInfo, IsOption1);
  for (int k = 0; !owed.empty(); ++k) {
    if (k >= kMaxMonths) {
      throw PlanError("With this payoff order the plan would take more than 32,767 months to pay "
                      "off.");
    }
    int64_t left = minimums + attack.cents(k);
    for (OwedDebt& d : owed) {
      const double interest = std::nearbyint(static_cast<double>(d.balance) * d.rate);
      if (!(std::fabs(static_cast<double>(d.balance) + interest) < kMaxCents)) {
        throw PlanError("The interest of the debt " + quoted(CurInfo, d.position) +
                        " is too large to compute.");
      }
      result.interestCents[static_cast<size_t>(d.position)] += static_cast<int64_t>(interest);
      d.due = d.balance + static_cast<int64_t>(interest);
      d.paid = std::min(d.minimum, d.due);
      left -= d.paid;
    }
    if (left > 0) {
      for (OwedDebt& d : owed) {
        const int64_t more = std::min(left, d.due - d.paid);
        d.paid += more;
        left -= more;
        if (left == 0) break;
      }
    } else if (left < 0) {
      // Negative Attack Money: the last debts in the order give their payments back first.
      for (auto d = owed.rbegin(); d != owed.rend() && left < 0; ++d) {
        const int64_t back = std::max<int64_t>(0, std::min(-left, d->paid));
        d->paid -= back;
        left += back;
      }
    }
    for (OwedDebt& d : owed) {
      d.balance = d.due - d.paid;
      if (d.balance <= 0) {
        result.payoffMonth[static_cast<size_t>(d.position)] = static_cast<int16_t>(k);
        result.months = k + 1;
      }
    }
    std::erase_if(owed, [](const OwedDebt& d) { return d.balance <= 0; });
  }
  for (int64_t cents : result.interestCents) result.totalInterestCents += cents;
  return result;
}

}  // namespace torvane
