#include "planner/core/payment_replay.h"

#include <cassert>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

double monthlyRate(const Cinfo& info, int16_t debt) {
  return info.GetDebt(debt, Cinfo::kDebtRate).number() / 12;
}

double startBalance(const Cinfo& info, int16_t debt) {
  return roundCents(info.GetDebt(debt, Cinfo::kDebtBalance).number());
}

// The timeline's principal at the end of month k (0 past the payoff).
double principalAt(const Cdyninfo& dyn, int16_t debt, int k) {
  assert(k >= 0 && k <= INT16_MAX);
  return dyn.GetInfo(debt, static_cast<int16_t>(k), Cdyninfo::kPrincipal).number();
}

// The payment that takes `before` to `after` in one month under the replay's rule.
double plannedStep(double before, double after, double rate) {
  return roundCents(before + roundCents(before * rate) - after) + 0.0;
}

// One month of the replay: interest on the balance, rounded to the cent, then the payment.
double nextBalance(double balance, double rate, double paid) {
  const double next = roundCents(balance + roundCents(balance * rate) - paid);
  return next > 0 ? next : 0.0;
}

// What the plan pays in month k with debt terms: the model's payments are whole cents, and
// paying exactly them lands on its timeline.
double termsPayment(const Cdyninfo& dyn, int16_t debt, int k) {
  const auto rows = static_cast<int>(dyn.GetInfo(debt, 0, Cdyninfo::kRowCount).number());
  if (k >= rows) return 0.0;
  return -dyn.GetInfo(debt, static_cast<int16_t>(k), Cdyninfo::kPayment).number() + 0.0;
}

// Each debt's payments by month index 0 to `last`, matched by name to the first debt of that name.
std::vector<std::vector<double>> paidByDebt(const Cinfo& info,
                                            const std::vector<RecordedPayment>& payments,
                                            int last) {
  std::unordered_map<std::string, int16_t> positions;
  for (int16_t d = info.GetDebtCount() - 1; d >= 0; --d)
    positions[info.GetDebt(d, Cinfo::kDebtName).text()] = d;
  std::vector<std::vector<double>> paid(static_cast<size_t>(info.GetDebtCount()),
                                        std::vector<double>(static_cast<size_t>(last + 1), 0.0));
  for (const RecordedPayment& p : payments) {
    const auto found = positions.find(p.debt);
    if (found == positions.end() || p.month < 0 || p.month > last) continue;
    paid[static_cast<size_t>(found->second)][static_cast<size_t>(p.month)] = roundCents(p.amount);
  }
  return paid;
}

// The last month with a recorded payment for a debt of the plan; -1 when none.
int lastRecordedMonth(const Cinfo& info, const std::vector<RecordedPayment>& payments) {
  std::unordered_map<std::string, bool> known;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d)
    known[info.GetDebt(d, Cinfo::kDebtName).text()] = true;
  int last = -1;
  for (const RecordedPayment& p : payments) {
    if (p.month >= 0 && p.month <= INT16_MAX && known.count(p.debt)) last = std::max(last, p.month);
  }
  return last;
}

}  // namespace

const char* StatusText(TrackStatus status) {
  switch (status) {
    case TrackStatus::Ahead: return "ahead";
    case TrackStatus::Behind: return "behind";
    case TrackStatus::OnTrack: break;
  }
  return "on track";
}

std::optional<int> MonthIndex(std::chrono::year_month_day start, std::string_view month) {
  if (month.size() != 7 || month[4] != '-') return std::nullopt;
  int year = 0;
  unsigned mon = 0;
  const char* text = month.data();
  if (std::from_chars(text, text + 4, year).ptr != text + 4) return std::nullopt;
  if (std::from_chars(text + 5, text + 7, mon).ptr != text + 7) return std::nullopt;
  if (mon < 1 || mon > 12) return std::nullopt;
  return (year - static_cast<int>(start.year())) * 12 + static_cast<int>(mon) -
         static_cast<int>(static_cast<unsigned>(start.month()));
}

int LastPlanMonth(const Cinfo& CurInfo) {
  Cdyninfo dyn;
  int last = 0;
  for (const bool IsOption1 : {true, false}) {
    ComputePlan(CurInfo, dyn, IsOption1);
    last = std::max({last, static_cast<int>(dyn.GetMaxDebtTime()), dyn.GetMaxTime() - 1});
  }
  return last;
}

double PlannedPayment(const Cinfo& CurInfo, const Cdyninfo& CurDyn, int16_t debt, int month) {
  if (CurInfo.HasTerms()) return termsPayment(CurDyn, debt, month);
  const double before =
      month == 0 ? startBalance(CurInfo, debt) : principalAt(CurDyn, debt, month - 1);
  const double after = principalAt(CurDyn, debt, month);
  return plannedStep(before, after, monthlyRate(CurInfo, debt));
}

std::vector<double> ReplayDebt(const Cinfo& CurInfo, int16_t debt,
                               const std::vector<double>& paidByMonth, int through) {
  const double rate = monthlyRate(CurInfo, debt);
  double balance = startBalance(CurInfo, debt);
  std::vector<double> balances;
  balances.reserve(static_cast<size_t>(through) + 1);
  if (CurInfo.HasTerms()) {
    // The model's rule: interest at the rate in force, deferred interest when it falls due.
    DebtInterest interest(CurInfo, debt);
    for (int k = 0; k <= through; ++k) {
      const double next = roundCents(interest.owed(k, balance) - paidByMonth[static_cast<size_t>(k)]);
      balance = next > 0 ? next : 0.0;
      balances.push_back(balance);
    }
    return balances;
  }
  for (int k = 0; k <= through; ++k) {
    balance = nextBalance(balance, rate, paidByMonth[static_cast<size_t>(k)]);
    balances.push_back(balance);
  }
  return balances;
}

double OwedInMonth(const Cinfo& CurInfo, int16_t debt, const std::vector<double>& paidByMonth,
                   int month) {
  const auto replayed = ReplayDebt(CurInfo, debt, paidByMonth, month - 1);
  const double balance = replayed.empty() ? startBalance(CurInfo, debt) : replayed.back();
  return roundCents(balance + roundCents(balance * monthlyRate(CurInfo, debt)));
}

PlanProgress ReplayPayments(const Cinfo& CurInfo, const Cdyninfo& CurDyn,
                            const std::vector<RecordedPayment>& payments) {
  PlanProgress progress;
  progress.through = lastRecordedMonth(CurInfo, payments);
  const int through = progress.through;
  const auto paid = paidByDebt(CurInfo, payments, through);
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    DebtProgress debt;
    debt.position = d;
    debt.balances = ReplayDebt(CurInfo, d, paid[static_cast<size_t>(d)], through);
    // PlannedPayment month by month, reading each principal of the timeline once.
    const double rate = monthlyRate(CurInfo, d);
    double before = startBalance(CurInfo, d);
    for (int k = 0; k <= through; ++k) {
      const double after = principalAt(CurDyn, d, k);
      debt.paid = roundCents(debt.paid + paid[static_cast<size_t>(d)][static_cast<size_t>(k)]);
      const double planned =
          CurInfo.HasTerms() ? termsPayment(CurDyn, d, k) : plannedStep(before, after, rate);
      debt.plannedPaid = roundCents(debt.plannedPaid + planned);
      before = after;
    }
    debt.balance = through < 0 ? startBalance(CurInfo, d) : debt.balances.back();
    debt.plannedBalance = through < 0 ? startBalance(CurInfo, d) : principalAt(CurDyn, d, through);
    const double difference = roundCents(debt.balance - debt.plannedBalance);
    debt.status = difference < -kOnTrackMargin  ? TrackStatus::Ahead
                  : difference > kOnTrackMargin ? TrackStatus::Behind
                                                : TrackStatus::OnTrack;
    progress.debts.push_back(std::move(debt));
  }
  return progress;
}

std::vector<double> ReplayedOwed(const Cinfo& CurInfo, const std::vector<RecordedPayment>& payments) {
  const int through = lastRecordedMonth(CurInfo, payments);
  const auto paid = paidByDebt(CurInfo, payments, through);
  std::vector<double> owed(static_cast<size_t>(through + 2), 0.0);
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    owed[0] += startBalance(CurInfo, d);
    const auto balances = ReplayDebt(CurInfo, d, paid[static_cast<size_t>(d)], through);
    for (size_t k = 0; k < balances.size(); ++k) owed[k + 1] += balances[k];
  }
  for (double& v : owed) v = roundCents(v) + 0.0;
  return owed;
}

namespace {

// The terms from the new start month on: rate changes before it become the debt's rate, a
// promotion over by then is dropped, one-off payments before it too, and a percentage minimum
// gives the new start month's minimum. A deferred promotion still running is refused: the
// interest it has added up so far has no place in a plan that starts inside it.
void MoveTerms(const Cinfo& CurInfo, Cinfo& plan, int from) {
  if (!CurInfo.HasTerms()) return;
  const std::chrono::year_month_day old = CurInfo.GetStartDate();
  const auto start = std::chrono::year_month{old.year(), old.month()} + std::chrono::months{from};
  for (int16_t d = 0; d < plan.GetDebtCount(); ++d) {
    DebtTerms terms = plan.GetDebtTerms(d);
    if (terms.empty()) continue;
    double rate = plan.GetDebt(d, Cinfo::kDebtRate).number();
    std::erase_if(terms.rates, [&](const RateChange& change) {
      if (change.from > start) return false;
      rate = change.rate;
      return true;
    });
    // A deferred promotion is charged at the start of the month after it: replayed only when
    // that month is before the new start.
    if (terms.promo && terms.promo->deferred && terms.promo->until + std::chrono::months{1} >= start) {
      throw PlanError("The debt \"" + plan.GetDebt(d, Cinfo::kDebtName).text() +
                      "\" has deferred interest until " + MonthText(terms.promo->until) +
                      ": plan again from the month after that.");
    }
    if (terms.promo && terms.promo->until < start) terms.promo.reset();
    plan.UpdateDebt(d, plan.GetDebt(d, Cinfo::kDebtName).text(),
                    plan.GetDebt(d, Cinfo::kDebtBalance).number(),
                    plan.GetDebt(d, Cinfo::kDebtPayment).number(), rate);
    plan.SetDebtTerms(d, terms);
    if (terms.minimum) {
      plan.UpdateDebt(d, plan.GetDebt(d, Cinfo::kDebtName).text(),
                      plan.GetDebt(d, Cinfo::kDebtBalance).number(), StartMinimum(plan, d), rate);
    }
  }
  std::vector<OneOffPayment> oneOff = plan.GetOneOff();
  std::erase_if(oneOff, [&](const OneOffPayment& p) { return p.month < start; });
  plan.SetOneOff(oneOff);
}

}  // namespace

Cinfo ReplanFrom(const Cinfo& CurInfo, const std::vector<RecordedPayment>& payments, int from) {
  if (from < 0 || from > INT16_MAX) throw PlanError("The month to plan from is out of range");
  const auto paid = paidByDebt(CurInfo, payments, from - 1);
  Cinfo plan = CurInfo;
  bool anyOwed = false;
  double freed = 0;  // the minimums of the debts paid off by then
  // From the end, so the positions still to visit do not move.
  for (int16_t d = CurInfo.GetDebtCount() - 1; d >= 0; --d) {
    const auto replayed = ReplayDebt(CurInfo, d, paid[static_cast<size_t>(d)], from - 1);
    const double balance = replayed.empty() ? startBalance(CurInfo, d) : replayed.back();
    if (balance == 0) {
      freed += std::fabs(CurInfo.GetDebt(d, Cinfo::kDebtPayment).number());
      if (!plan.DeleteDebt(d)) throw PlanError("Every debt is paid off by then: nothing to plan");
      continue;
    }
    anyOwed = true;
    plan.UpdateDebt(d, CurInfo.GetDebt(d, Cinfo::kDebtName).text(), balance,
                    CurInfo.GetDebt(d, Cinfo::kDebtPayment).number(),
                    CurInfo.GetDebt(d, Cinfo::kDebtRate).number());
  }
  if (!anyOwed) throw PlanError("Every debt is paid off by then: nothing to plan");

  const std::chrono::year_month_day start = CurInfo.GetStartDate();
  const auto moved = std::chrono::year_month{start.year(), start.month()} + std::chrono::months{from};
  plan.SetStartDate(moved / std::chrono::day{1});

  for (const bool IsOption1 : {true, false}) {
    // The amount the yearly growth had reached, compounded as the series builds it.
    double base = CurInfo.GetFM(0, Cinfo::kFMBase, IsOption1).number();
    const double growth = CurInfo.GetFM(0, Cinfo::kFMGrowth, IsOption1).number();
    for (int year = 0; year < from / 12; ++year) base *= 1 + growth;
    plan.SetFMbase(base + freed, IsOption1);

    const std::vector<int16_t> months = CurInfo.GetFMIndex(IsOption1);
    if (months == std::vector<int16_t>{-1} && CurInfo.IsFMOverride(-1, IsOption1) < 0) continue;
    for (const int16_t m : months) plan.DeleteFM(m, IsOption1);
    for (size_t i = 0; i < months.size(); ++i) {
      if (months[i] < from) continue;
      plan.AddFM(static_cast<int16_t>(months[i] - from),
                 CurInfo.GetFM(static_cast<int16_t>(i), Cinfo::kFMAmount, IsOption1).number(),
                 IsOption1, true);
    }
  }

  // A plan the engine refuses (a minimum that no longer covers a grown balance's interest) is
  // said now, not when it is first shown.
  MoveTerms(CurInfo, plan, from);
  Cdyninfo check;
  ComputePlan(plan, check, true);
  ComputePlan(plan, check, false);
  return plan;
}

}  // namespace torvane
