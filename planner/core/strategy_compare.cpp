/*
 * Builds payoff orders by rule and works out each order's payoff months and interest. RuleOrder
 * re-sorts the engine's DebtOrder stably by rate or balance, or takes a custom list that
 * CustomOrderProblem accepts. CompareOrder runs a whole-cent month loop until every debt is paid.
 * CompareRule feeds it every rule but Plan without debt terms, which it reads from a snowball
 * timeline instead. Plans with debt terms go to the terms model.
 */
#include "planner/core/strategy_compare.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "planner/core/cent_model.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

using namespace cent_model;

// One unpaid debt in CompareOrder's loop, in whole cents; minimum is positive, the record's
// payment negated.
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

// The size is checked first, and the first problem found is returned: {1, 1} for two debts gives
// "debt position 1 is named twice".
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
  if (CurInfo.HasTerms()) return TermsRuleOrder(CurInfo, rule, custom);
  if (rule == PayoffRule::Custom) {
    const std::string problem = CustomOrderProblem(custom, CurInfo.GetDebtCount());
    if (!problem.empty()) throw std::invalid_argument(problem);
    return custom;
  }
  std::vector<int16_t> order;
  // Starting from the engine's order makes the stable sorts below leave ties in that order.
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
  if (CurInfo.HasTerms()) return TermsCompareOrder(CurInfo, IsOption1, order);
  const int count = CurInfo.GetDebtCount();
  StrategyResult result = cent_model::startResult(order, count);

  std::vector<OwedDebt> owed;  // in the chosen order
  owed.reserve(order.size());
  // Summed once over all debts and never reduced, so the budget keeps a paid-off debt's minimum.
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
    // Bounds the loop when the budget never outruns the interest.
    if (k >= kMaxMonths) {
      throw PlanError("With this payoff order the plan would take more than 32,767 months to pay "
                      "off.");
    }
    // Can be negative when Attack Money is; what remains after every minimum goes to
    // spreadRemainder.
    int64_t left = minimums + attack.cents(k);
    for (OwedDebt& d : owed) {
      // Rounds in the current mode, half to even by default: 10050 cents at 1% a month gives
      // 100.5, booked as 100.
      const double interest = std::nearbyint(static_cast<double>(d.balance) * d.rate);
      // Written negated so a NaN or infinite amount is refused too.
      if (!(std::fabs(static_cast<double>(d.balance) + interest) < kMaxCents)) {
        throw PlanError("The interest of the debt " + quoted(CurInfo, d.position) +
                        " is too large to compute.");
      }
      result.interestCents[static_cast<size_t>(d.position)] += static_cast<int64_t>(interest);
      d.due = d.balance + static_cast<int64_t>(interest);
      // The last payment is only what is due: due 3000 against a minimum of 5000 pays 3000,
      // leaving 2000 in the budget.
      d.paid = std::min(d.minimum, d.due);
      left -= d.paid;
    }
    cent_model::spreadRemainder(owed, left);
    for (OwedDebt& d : owed) {
      d.balance = d.due - d.paid;
      if (d.balance <= 0) {
        // Debts leave only when paid, so months ends as the last payoff month plus one.
        result.payoffMonth[static_cast<size_t>(d.position)] = static_cast<int16_t>(k);
        result.months = k + 1;
      }
    }
    std::erase_if(owed, [](const OwedDebt& d) { return d.balance <= 0; });
  }
  for (int64_t cents : result.interestCents) result.totalInterestCents += cents;
  return result;
}

StrategyResult CompareRule(const Cinfo& CurInfo, bool IsOption1, PayoffRule rule,
                           const std::vector<int16_t>& custom) {
  if (rule != PayoffRule::Plan || CurInfo.HasTerms()) {
    return CompareOrder(CurInfo, IsOption1, RuleOrder(CurInfo, rule, custom));
  }
  // The engine's own payoff, as the debt page shows it.
  Cdyninfo dyn;
  // A refused plan throws PlanError out of here, so no partial figures are returned.
  Ccalc().SnowBall(CurInfo, dyn, IsOption1);
  const int count = CurInfo.GetDebtCount();
  StrategyResult result;
  // The Plan rule gives DebtOrder's positions, the order the engine ran.
  result.order = RuleOrder(CurInfo, rule);
  result.payoffMonth.assign(static_cast<size_t>(count), -1);
  result.interestCents.assign(static_cast<size_t>(count), 0);
  for (int16_t d = 0; d < count; ++d) {
    const auto rows = static_cast<int16_t>(dyn.GetInfo(d, -1, Cdyninfo::kRowCount).number());
    int64_t interest = 0;
    for (int16_t k = 0; k < rows; ++k)
      interest -= std::llround(dyn.GetInfo(d, k, Cdyninfo::kInterest).number() * 100);
    // A debt's last row is the month it was paid off.
    result.payoffMonth[static_cast<size_t>(d)] = static_cast<int16_t>(rows - 1);
    result.interestCents[static_cast<size_t>(d)] = interest;
    result.totalInterestCents += interest;
  }
  result.months = dyn.GetMaxTime();
  return result;
}

}  // namespace torvane
