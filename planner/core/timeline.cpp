/*
 * Holds each debt's month rows and the two Attack Money series of a snowball run. InitDyn sizes
 * the timelines, AddDyn appends rounded rows that keep a running payment total, and GetInfo and
 * SetSaveInterest read or amend them. BuildFM builds the planned series up to the horizon, IncFM
 * raises it from a month onward, and BuildCalcFM copies it into the applied series read by
 * GetCalcFM. A bad position is checked with an assert, and throws std::out_of_range when asserts
 * are off.
 */
#include "planner/core/timeline.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"

namespace torvane {

namespace {

void checkPosition(bool ok, const char* what) {
  assert(ok && "position out of range");
  if (!ok) throw std::out_of_range(what);
}

}  // namespace

void Cdyninfo::InitDyn(int16_t DebtCount) {
  // A negative debt count is refused.
  checkPosition(DebtCount >= 0, "debt count");
  // Reusing the rows' room spares the allocator on every edit; only an unusually long timeline
  // gives its memory back.
  constexpr size_t kKeptRows = 1024;
  // Shrinking drops the timelines past the new count, and the remaining ones keep their storage.
  timelines_.resize(static_cast<size_t>(DebtCount));
  for (auto& rows : timelines_) {
    if (rows.capacity() > kKeptRows) {
      // Assigning an empty vector frees the storage, whereas clear keeps the capacity.
      rows = {};
    } else {
      rows.clear();
    }
  }
  debtCount_ = DebtCount;
}

const std::vector<Cdyninfo::Row>& Cdyninfo::rowsOf(int16_t Debt) const {
  checkPosition(Debt >= 0 && Debt < debtCount_, "timeline debt position");
  return timelines_[static_cast<size_t>(Debt)];
}

void Cdyninfo::AddDyn(int16_t Index, double PrincDate, double PayToday, double IntDate) {
  // Called only for its debt-position check; the row vector is then indexed mutably.
  rowsOf(Index);
  auto& rows = timelines_[static_cast<size_t>(Index)];
  if (rows.size() >= kMaxRows) throw std::length_error("A timeline holds at most 32,767 months.");
  appendRow(rows, PrincDate, PayToday, IntDate);
}

bool Cdyninfo::SetSaveInterest(int16_t Debt, int16_t Index, double value) {
  rowsOf(Debt);
  auto& rows = timelines_[static_cast<size_t>(Debt)];
  // An out-of-range row is reported as false rather than as a position error.
  if (Index < 0 || static_cast<size_t>(Index) >= rows.size()) return false;
  rows[static_cast<size_t>(Index)].saved = roundCents(value > 0 ? 0 : value);
  return true;
}

Value Cdyninfo::GetInfo(int16_t Debt, int16_t Index, int32_t Field) const {
  const auto& rows = rowsOf(Debt);
  // The row count is answered before any row check, so a debt without rows answers 0.
  if (Field == kRowCount) return Value::number(static_cast<int16_t>(rows.size()));
  // Codes outside 1 to 6 answer empty.
  if (Field < kPayment || Field > kPrincipal) return Value();
  const int last = static_cast<int>(rows.size()) - 1;
  const int row = Index == -1 ? last : Index;
  // An index below -1, or a debt with no rows, is a position error.
  checkPosition(row >= 0 && last >= 0, "timeline row");
  if (row > last && Field == kPayment) return Value::text("Paid Off");
  // Past the last row, the read clamps to the last row: with five rows, index 7 reads row 4.
  const Row& r = rows[static_cast<size_t>(std::min(row, last))];
  switch (Field) {
    case kPayment:
      return Value::number(r.payment);
    case kCumulative:
      return Value::number(r.cumulative);
    case kInterest:
      return Value::number(r.interest);
    case kSaved:
      return Value::number(r.saved);
    default:
      return Value::number(r.principal);
  }
}

int16_t Cdyninfo::GetMaxTime() const {
  size_t most = 0;
  for (const auto& rows : timelines_) most = std::max(most, rows.size());
  // The longest timeline fits in int16_t because AddDyn caps each timeline at 32,767 rows.
  return static_cast<int16_t>(most);
}

void Cdyninfo::BuildFM(const Cinfo& CurInfo, int16_t MaxTime, bool IsOption1) {
  // MaxTime + 2 months: the element past the horizon stays 0.
  planned_.assign(static_cast<size_t>(std::max(0, MaxTime + 2)), 0.0);
  horizon_ = MaxTime;
  const std::vector<int16_t> months = CurInfo.GetFMIndex(IsOption1);
  // p walks the listed override months in step with m, and an override after MaxTime is never
  // reached.
  size_t p = 0;
  const double growth = CurInfo.GetFM(0, Cinfo::kFMGrowth, IsOption1).number();
  double amount = CurInfo.GetFM(0, Cinfo::kFMBase, IsOption1).number();
  int k = 0;
  for (int m = 0; m <= MaxTime; ++m) {
    // k counts months since the last raise. At 12 the exact amount grows, so 3.5% gives 107.1225
    // at month 24, which is stored as 107.12.
    if (k == 12) {
      amount = amount * (1 + growth);
      k = 0;
    }
    double value = amount;
    // An override replaces only that month, and the grown amount resumes in the next month.
    if (p < months.size() && m == months[p]) {
      value = CurInfo.GetFM(static_cast<int16_t>(p), Cinfo::kFMAmount, IsOption1).number();
      ++p;
    }
    planned_[static_cast<size_t>(m)] = roundCents(value);
    ++k;
  }
}

void Cdyninfo::IncFM(int16_t Index, double value, const Cinfo&, bool) {
  checkPosition(Index >= 0, "planned month");
  const double add = roundCents(value);
  // Months from Index through the horizon are raised; month horizon + 1 stays 0, and an Index past
  // the horizon changes nothing.
  for (int m = Index; m <= horizon_; ++m) planned_[static_cast<size_t>(m)] += add;
}

void Cdyninfo::BuildCalcFM() {
  // Copies months 0 through the horizon, leaving out the extra zero month.
  applied_.assign(planned_.begin(), planned_.begin() + std::max(0, horizon_ + 1));
}

double Cdyninfo::GetFM(int16_t Index) const {
  checkPosition(Index >= 0 && static_cast<size_t>(Index) < planned_.size(), "planned month");
  return planned_[static_cast<size_t>(Index)];
}

double Cdyninfo::GetCalcFM(int16_t Index) const {
  checkPosition(Index >= 0, "applied month");
  // Months beyond the applied series answer 0 instead of failing.
  if (static_cast<size_t>(Index) >= applied_.size()) return 0;
  return applied_[static_cast<size_t>(Index)];
}

std::array<int16_t, 2> Cdyninfo::GetYearsMonths(int16_t TotalMonths) const {
  int16_t years = 0;
  int16_t months = TotalMonths;
  // A negative total skips the loop, so -5 gives {0, -5}.
  while (months > 11) {
    months -= 12;
    ++years;
  }
  return {years, months};
}

}  // namespace torvane
