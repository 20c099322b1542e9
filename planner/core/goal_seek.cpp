#include "planner/core/goal_seek.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

// The engine's month count with `base` as the plan's Attack Money; empty when it refuses.
class EngineAt {
 public:
  EngineAt(const Cinfo& info, bool IsOption1) : m_plan(info), m_option1(IsOption1) {}

  std::optional<int> months(double base) {
    m_plan.SetFMbase(base, m_option1);
    try {
      ComputePlan(m_plan, m_dyn, m_option1);
    } catch (const PlanError& e) {
      m_refusal = e.what();
      return std::nullopt;
    }
    return m_dyn.GetMaxTime();
  }
  const std::string& refusal() const { return m_refusal; }

 private:
  Cinfo m_plan;
  bool m_option1;
  Cdyninfo m_dyn;
  std::string m_refusal;
};

}  // namespace

AttackMoneyGoal SeekAttackMoney(const Cinfo& CurInfo, bool IsOption1, int byMonths) {
  if (CurInfo.GetDebtCount() == 0) throw PlanError("The plan holds no debts.");
  // A plan whose debts cannot be ordered is refused whatever the Attack Money.
  PlanDebtOrder(CurInfo);

  EngineAt engine(CurInfo, IsOption1);
  const auto reaches = [&](double base) {
    const std::optional<int> n = engine.months(base);
    return n && *n <= byMonths;
  };
  AttackMoneyGoal goal;
  if (const std::optional<int> n = engine.months(0); n && *n <= byMonths) {
    goal.outcome = AttackMoneyGoal::Outcome::Reached;
    goal.months = *n;
    return goal;
  }

  // Twice everything owed, a month's interest included, pays the whole plan off in the first
  // month that has no override; doubling helps only while overrides keep the debts growing.
  double owed = 0;
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    // With terms, the highest rate the debt can have.
    double rate = std::fabs(CurInfo.GetDebt(d, Cinfo::kDebtRate).number());
    const DebtTerms& terms = CurInfo.GetDebtTerms(d);
    for (const RateChange& change : terms.rates) rate = std::max(rate, std::fabs(change.rate));
    if (terms.promo) rate = std::max(rate, std::fabs(terms.promo->rate));
    owed += std::fabs(CurInfo.GetDebt(d, Cinfo::kDebtBalance).number()) * (1 + rate / 12);
  }
  double hi = std::ceil(2 * owed) + 1;
  std::optional<int> best = engine.months(hi);
  for (int doubling = 0; doubling < 16 && !(best && *best <= byMonths); ++doubling) {
    const std::optional<int> more = engine.months(2 * hi);
    if (!more || (best && *more >= *best)) break;
    hi *= 2;
    best = more;
  }
  goal.attackMoney = hi;
  if (!best) {
    goal.outcome = AttackMoneyGoal::Outcome::Refused;
    goal.refusal = engine.refusal();
    return goal;
  }
  if (*best > byMonths) {
    goal.months = *best;
    return goal;
  }

  // 0 misses the month and hi reaches it; keep it so until they are a dollar apart.
  double lo = 0;
  while (hi - lo > 1) {
    const double mid = std::floor((lo + hi) / 2);
    (reaches(mid) ? hi : lo) = mid;
  }
  goal.outcome = AttackMoneyGoal::Outcome::Reached;
  goal.attackMoney = hi;
  goal.months = *engine.months(hi);
  return goal;
}

}  // namespace torvane
