/*
 * Stores and edits the plan record behind Cinfo, and every setter raises the updated flag so the
 * caller knows the record needs saving. Debt reads and writes go through debtAt, which checks the
 * position first. AddDebt and UpdateDebt recompute a debt's lifetime interest with the fin annuity
 * functions. The two Attack Money plans are picked by IsOption1 through plan(). Overrides are
 * found by their month with IsFMOverride, which lets AddFM replace an existing amount and DeleteFM
 * remove one by month.
 */
#include "planner/core/plan_record.h"

#include <cassert>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "planner/core/financial.h"
#include "planner/core/rounding.h"

namespace torvane {

namespace {

// The largest value an int16_t holds, so GetDebtCount and GetFMCount, which cast the sizes to
// int16_t, never turn negative.
constexpr size_t kMaxCount = 32767;

// Asserts in debug builds; without asserts it throws std::out_of_range, with `what` naming the
// list.
void checkPosition(bool ok, const char* what) {
  assert(ok && "position out of range");
  if (!ok) throw std::out_of_range(what);
}

}  // namespace

bool Cinfo::SetStartDate(std::chrono::year_month_day NewDate) {
  if (!NewDate.ok()) return false;
  startDate_ = NewDate;
  updated_ = true;
  return true;
}

void Cinfo::SetStoredPW(const std::string& stored) {
  password_ = stored;
  updated_ = true;
}

void Cinfo::SetIncome(double value) {
  income_ = value;
  updated_ = true;
}

const Cinfo::Debt& Cinfo::debtAt(int16_t Index) const {
  // Every position-based debt access and edit checks here first, so a bad Index never reaches the
  // vector.
  checkPosition(Index >= 0 && static_cast<size_t>(Index) < debts_.size(), "debt position");
  return debts_[static_cast<size_t>(Index)];
}

Value Cinfo::GetDebt(int16_t Index, int32_t Field) const {
  const Debt& d = debtAt(Index);
  switch (Field) {
    case kDebtName:
      return Value::text(d.name);
    case kDebtBalance:
      return Value::number(d.balance);
    case kDebtPayment:
      return Value::number(d.payment);
    case kDebtRate:
      return Value::number(d.rate);
    case kDebtMinInterest:
      return Value::number(d.minInterest);
    default:
      return Value();
  }
}

void Cinfo::SetDebtTerms(int16_t Index, DebtTerms Terms) {
  // Called only for its range check; the write then goes through the non-const vector.
  debtAt(Index);
  debts_[static_cast<size_t>(Index)].terms = std::move(Terms);
  updated_ = true;
}

void Cinfo::SetOneOff(std::vector<OneOffPayment> Payments) {
  oneOff_ = std::move(Payments);
  updated_ = true;
}

bool Cinfo::HasTerms() const {
  // One-off payments alone are enough to send the plan to the terms model.
  if (!oneOff_.empty()) return true;
  for (const Debt& d : debts_)
    if (!d.terms.empty()) return true;
  return false;
}

std::optional<TermsProblem> Cinfo::CheckTerms() const {
  const std::chrono::year_month start{startDate_.year(), startDate_.month()};
  for (size_t i = 0; i < debts_.size(); ++i) {
    if (debts_[i].terms.empty()) continue;
    if (auto problem = CheckDebtTerms(debts_[i].terms, start)) {
      // CheckDebtTerms sees only the terms, so the debt's position is filled in here; the first
      // debt with a problem is reported.
      problem->debt = static_cast<int>(i);
      return problem;
    }
  }
  return CheckOneOff(oneOff_, start);
}

void Cinfo::AddDebt(const std::string& Name, double Balance, double Pay, double Interest) {
  if (debts_.size() >= kMaxCount) throw std::length_error("A plan holds at most 32,767 debts.");
  // Balance and payment are kept as given here; minInterest starts at 0 until CalcMinInterest sets
  // it.
  Debt d{Name, Balance, Pay, Interest, 0, {}};
  CalcMinInterest(d);
  debts_.push_back(std::move(d));
  updated_ = true;
}

void Cinfo::UpdateDebt(int16_t Index, const std::string& Name, double Balance, double Pay,
                       double Interest) {
  debtAt(Index);
  Debt& d = debts_[static_cast<size_t>(Index)];
  d.name = Name;
  // Signs are forced: a balance of -500 and a payment of 20 are stored as 500 and -20.
  d.balance = std::fabs(Balance);
  d.payment = -std::fabs(Pay);
  d.rate = Interest;
  CalcMinInterest(d);
  updated_ = true;
}

bool Cinfo::DeleteDebt(int16_t Index) {
  debtAt(Index);
  // The last debt is never removed; ReplanFrom turns this false into a PlanError.
  if (debts_.size() == 1) return false;
  debts_.erase(debts_.begin() + Index);
  updated_ = true;
  return true;
}

double Cinfo::GetDebtRatio() const {
  // No income gives a ratio of 0 rather than a division by zero.
  if (income_ == 0) return 0;
  double pay = 0;
  for (const Debt& d : debts_) pay += -d.payment;
  return pay / income_;
}

void Cinfo::CalcMinInterest(Debt& debt) {
  const double r = debt.rate / 12;
  // n is the fractional number of payments that clears the balance; it is NaN when the payment
  // cannot.
  const double n = fin::NPER(r, debt.payment, debt.balance, 0);
  // A debt that its payment never pays off (only from a file that skipped the payoff test)
  // has no lifetime interest; the engine refuses such a plan.
  const double N = std::isnan(n) ? 0 : roundWhole(n);
  // IPMTSum adds the interest parts of payments 1 to N on a schedule of n periods.
  debt.minInterest = N <= 0 ? 0 : fin::IPMTSum(r, N, n, debt.balance);
}

void Cinfo::SetFMbase(double Base, bool IsOption1) {
  plan(IsOption1).base = Base;
  updated_ = true;
}

void Cinfo::SetFMgrowth(double Growth, bool IsOption1) {
  // 5 becomes 0.05 and 0.05 stays 0.05; exactly 1 is read as 1 %, giving 0.01.
  SetFMgrowthFraction(Growth >= 1 ? Growth / 100 : Growth, IsOption1);
}

void Cinfo::SetFMgrowthFraction(double Growth, bool IsOption1) {
  plan(IsOption1).growth = Growth;
  updated_ = true;
}

void Cinfo::AddFM(int16_t Offset, double Extra, bool IsOption1, bool DoSort) {
  AttackPlan& p = plan(IsOption1);
  const int16_t at = IsFMOverride(Offset, IsOption1);
  // A month already overridden has its amount replaced, so each month appears at most once in the
  // list.
  if (at >= 0) {
    p.overrides[static_cast<size_t>(at)].amount = Extra;
  } else {
    if (p.overrides.size() >= kMaxCount) {
      throw std::length_error("An Attack Money plan holds at most 32,767 overrides.");
    }
    p.overrides.push_back({Offset, Extra});
  }
  updated_ = true;
  // Without DoSort the new override stays at the end, and GetFMIndex returns months in insertion
  // order.
  if (DoSort) SortFM(IsOption1);
}

void Cinfo::DeleteFM(int16_t Index, bool IsOption1) {
  // Index here is a month, not a position; a month with no override is ignored.
  const int16_t at = IsFMOverride(Index, IsOption1);
  if (at < 0) return;
  auto& list = plan(IsOption1).overrides;
  list.erase(list.begin() + at);
  updated_ = true;
}

Value Cinfo::GetFM(int16_t Index, int32_t Field, bool IsOption1) const {
  const AttackPlan& p = plan(IsOption1);
  switch (Field) {
    case kFMMonth:
    case kFMAmount: {
      // Only these two fields need a position; growth and base ignore Index.
      checkPosition(Index >= 0 && static_cast<size_t>(Index) < p.overrides.size(),
                    "override position");
      const Override& o = p.overrides[static_cast<size_t>(Index)];
      return Value::number(Field == kFMMonth ? o.month : o.amount);
    }
    case kFMGrowth:
      return Value::number(p.growth);
    case kFMBase:
      return Value::number(p.base);
    default:
      return Value();
  }
}

std::vector<int16_t> Cinfo::GetFMIndex(bool IsOption1) const {
  const AttackPlan& p = plan(IsOption1);
  // {-1} marks an empty list; ReplanFrom tests for exactly this.
  if (p.overrides.empty()) return {-1};
  std::vector<int16_t> months;
  months.reserve(p.overrides.size());
  for (const Override& o : p.overrides) months.push_back(o.month);
  return months;
}

int16_t Cinfo::IsFMOverride(int16_t Index, bool IsOption1) const {
  const auto& list = plan(IsOption1).overrides;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].month == Index) return static_cast<int16_t>(i);
  }
  return -1;
}

void Cinfo::SortFM(bool IsOption1) {
  auto& list = plan(IsOption1).overrides;
  // After pass i, slot i holds the smallest remaining month, giving ascending order in O(n²)
  // swaps.
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i; j < list.size(); ++j) {
      if (list[j].month < list[i].month) std::swap(list[i], list[j]);
    }
  }
}

}  // namespace torvane
