#include "planner/core/snowball.h"

#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include "planner/core/financial.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

constexpr int kMaxMonth = 32767;

struct DebtFacts {
  double B;  // balance, positive
  double M;  // minimum payment, negative
  double r;  // monthly rate
  double I;  // lifetime interest at the minimum payment
};

DebtFacts factsOf(const Cinfo& info, int16_t d) {
  return {info.GetDebt(d, Cinfo::kDebtBalance).number(),
          info.GetDebt(d, Cinfo::kDebtPayment).number(),
          info.GetDebt(d, Cinfo::kDebtRate).number() / 12,
          info.GetDebt(d, Cinfo::kDebtMinInterest).number()};
}

std::string quoted(const Cinfo& info, int16_t d) {
  return "\"" + info.GetDebt(d, Cinfo::kDebtName).text() + "\"";
}

Value finError(int number, const char* description) {
  return Value::text(std::to_string(number) + "," + description);
}

}  // namespace

// One snowball run. It writes the rows straight into the timeline and keeps, per debt, the sum
// of the interest stored so far (the saved interest of a row needs it; summing afresh per row
// would make the run quadratic in the months).
class SnowballRun {
 public:
  SnowballRun(const Cinfo& info, Cdyninfo& dyn, const PayoffOrder& order)
      : info_(info),
        dyn_(dyn),
        order_(order),
        paid_(static_cast<size_t>(info.GetDebtCount()), 0.0) {
    facts_.reserve(paid_.size());
    for (int16_t d = 0; d < info.GetDebtCount(); ++d) facts_.push_back(factsOf(info, d));
  }

  void fill(bool IsOption1) {
    const int16_t H = static_cast<int16_t>(wholeMonths(order_.back()));
    dyn_.BuildFM(info_, H, IsOption1);

    int m = 0;  // runs on from one debt to the next
    for (size_t j = 0; j < order_.size(); ++j) {
      const int16_t d = order_[j].position;
      const DebtFacts& f = facts(d);
      Rows& out = rows(d);
      const int A = wholeMonths(order_[j]);
      bool paidOff = false;
      for (int repeat = 0; repeat < A + 2 && !paidOff; ++repeat) {
        // Past the planned series the debt is overdue; the plan cannot be computed.
        if (m > H + 1 || m > kMaxMonth) break;
        assert(out.size() == static_cast<size_t>(m));
        double payment = f.M - dyn_.planned_[static_cast<size_t>(m)];
        const double prev = m > 0 ? out.back().principal : f.B;
        const double interest = prev * f.r;
        double principal = prev + interest + payment;
        ++m;
        double leftover = 0;
        if (principal <= 0) {
          paidOff = true;
          payment = payment - principal;
          leftover = principal;
          if (m <= H) dyn_.IncFM(static_cast<int16_t>(m), -f.M, info_, IsOption1);
          principal = 0;
        }
        addRow(d, principal, payment, -interest);
        StoreSavedInterest(d, m - 1, principal, m - 1);
        if (paidOff && j + 1 < order_.size()) {
          const int e = ApplySurplus(static_cast<int>(j) + 1, m - 1, leftover);
          if (e > static_cast<int>(j)) {
            for (int l = static_cast<int>(j) + 1; l <= e; ++l) {
              const double M = facts(order_[static_cast<size_t>(l)].position).M;
              if (m <= H) dyn_.IncFM(static_cast<int16_t>(m), -M, info_, IsOption1);
            }
            j = static_cast<size_t>(e);
          }
        }
      }
      if (!paidOff) {
        throw PlanError("The debt " + quoted(info_, d) +
                        " is not paid off within the months its minimum payment alone would "
                        "need. Negative Attack Money takes money away from the debts.");
      }
    }
    dyn_.BuildCalcFM();
    dyn_.BuildFM(info_, H, IsOption1);
  }

 private:
  using Rows = std::vector<Cdyninfo::Row>;

  const DebtFacts& facts(int16_t d) const { return facts_[static_cast<size_t>(d)]; }
  Rows& rows(int16_t d) { return dyn_.timelines_[static_cast<size_t>(d)]; }

  // Months at the minimum payment as a whole number: half to even, within 16 bits.
  int wholeMonths(const PayoffEntry& e) const {
    const double whole = roundWhole(e.months);
    if (whole > kMaxMonth) {
      throw PlanError("The debt " + quoted(info_, e.position) +
                      " would take more than 32,767 months to pay off at its minimum payment.");
    }
    return static_cast<int>(whole);
  }

  void addRow(int16_t d, double principal, double payment, double interest) {
    Rows& out = rows(d);
    if (out.size() >= Cdyninfo::kMaxRows)
      throw std::length_error("A timeline holds at most 32,767 months.");
    Cdyninfo::appendRow(out, principal, payment, interest);
    paid_[static_cast<size_t>(d)] += out.back().interest;
  }

  // Interest saved so far: lifetime interest at the minimum payment, less the interest already
  // paid and the interest the rest would cost at the minimum payment from now on.
  void StoreSavedInterest(int16_t d, int row, double principal, int month) {
    const DebtFacts& f = facts(d);
    const double n = fin::NPER(f.r, f.M, principal, 0);
    if (std::isnan(n)) {
      throw PlanError("In month " + std::to_string(month + 1) + " the debt " + quoted(info_, d) +
                      " owes more than its minimum payment can ever pay off. Negative Attack "
                      "Money takes money away from the debts.");
    }
    const double paid =
        paid_[static_cast<size_t>(d)] + fin::IPMTSum(f.r, roundWhole(n), n, principal);
    if (!std::isfinite(paid)) {
      throw PlanError("The interest of the debt " + quoted(info_, d) + " is too large to compute.");
    }
    dyn_.SetSaveInterest(d, static_cast<int16_t>(row), f.I - paid);
  }

  // Gives the debts from order position p on their rows for months 0 to L: minimum payments, and
  // in month L the leftover S (zero or negative) as well, closing each debt it covers. Returns
  // the last order position closed in month L (p - 1 when none was).
  int ApplySurplus(int p, int L, double S) {
    const int last = static_cast<int>(order_.size()) - 1;
    int i = p;
    int result = -1;
    while (S <= 0) {
      const int16_t d = order_[static_cast<size_t>(i)].position;
      const double a = order_[static_cast<size_t>(i)].months;
      const DebtFacts& f = facts(d);
      Rows& out = rows(d);
      assert(out.empty());
      out.reserve(static_cast<size_t>(L) + 1);  // exactly the catch-up rows
      // The interest of payment t + 1 of the minimum-payment schedule, IPMT(r, t + 1, a, B, 0),
      // is r times the value after t payments of its level payment; that payment is the same
      // for every month, so it is computed once.
      const double level = f.r == 0 ? 0 : fin::PMT(f.r, a, f.B, 0);
      auto scheduleInterest = [&](int t) {
        return t + 1 > a || f.r == 0 ? 0 : fin::FV(f.r, t, level, f.B) * f.r;
      };
      double paid = 0;
      double prev = f.B;
      for (int t = 0; t < L; ++t) {
        Cdyninfo::appendRow(out, prev + prev * f.r + f.M, f.M, scheduleInterest(t));
        prev = out.back().principal;
        paid += out.back().interest;
      }
      paid_[static_cast<size_t>(d)] = paid;

      double payment = f.M;
      double principal = 0;
      const double due = prev + prev * f.r;
      if (due <= -(S + f.M)) {  // closed by the leftover this month
        S = S + f.M;
        payment = -due;
      } else {
        payment = f.M + S;
        principal = prev + prev * f.r + payment;
      }
      addRow(d, principal, payment, scheduleInterest(L));
      StoreSavedInterest(d, L, principal, L);
      ++i;
      S = S - payment;
      if (i > last && S <= 0) {
        S = 1;  // nothing left to pay
        result = last;
      }
    }
    return result == -1 ? i - 2 : result;
  }

  const Cinfo& info_;
  Cdyninfo& dyn_;
  const PayoffOrder& order_;
  std::vector<DebtFacts> facts_;
  std::vector<double> paid_;
};

PayoffOrder Ccalc::DebtOrder(const Cinfo& CurInfo) const {
  PayoffOrder order;
  order.reserve(static_cast<size_t>(CurInfo.GetDebtCount()));
  for (int16_t i = 0; i < CurInfo.GetDebtCount(); ++i) {
    const Value months = FinCalc(4, CurInfo.GetDebt(i, Cinfo::kDebtBalance).number(),
                                 CurInfo.GetDebt(i, Cinfo::kDebtPayment).number(),
                                 CurInfo.GetDebt(i, Cinfo::kDebtRate).number(), 0, 0);
    if (!months.isNumber()) {
      throw PlanError("The debt " + quoted(CurInfo, i) +
                      " will never be paid off.  The payment must be greater than the interest "
                      "payment.");
    }
    order.push_back({months.number(), i});
  }
  SortOrder(order);
  return order;
}

void Ccalc::SortOrder(PayoffOrder& order) {
  // An exchange sort, whose order of ties the debt page shows. The entry at j is held aside
  // while i runs on, which swaps exactly as exchanging in place would.
  for (size_t j = 0; j < order.size(); ++j) {
    PayoffEntry least = order[j];
    for (size_t i = j + 1; i < order.size(); ++i) {
      if (order[i].months < least.months) std::swap(order[i], least);
    }
    order[j] = least;
  }
}

void Ccalc::SnowBall(const Cinfo& CurInfo, Cdyninfo& CurDyn, bool IsOption1) const {
  // Filled in place, so the rows' room is reused from the last run; a refused plan leaves the
  // timeline empty, never half filled.
  try {
    if (CurInfo.GetDebtCount() == 0) throw PlanError("The plan holds no debts.");
    const PayoffOrder order = DebtOrder(CurInfo);
    CurDyn.InitDyn(CurInfo.GetDebtCount());
    SnowballRun(CurInfo, CurDyn, order).fill(IsOption1);
  } catch (const std::length_error&) {
    CurDyn = Cdyninfo();
    throw PlanError("The plan would take more than 32,767 months to pay off.");
  } catch (...) {
    CurDyn = Cdyninfo();
    throw;
  }
}

double Ccalc::SavedInterest(int16_t Debt, const Cinfo& CurInfo, const Cdyninfo& CurDyn) const {
  if (Debt >= 0) return CurDyn.GetInfo(Debt, -1, Cdyninfo::kSaved).number();
  double total = 0;
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) total += SavedInterest(d, CurInfo, CurDyn);
  return total;
}

double Ccalc::GetNoExtraBalance(int16_t CurMonth, const Cinfo& CurInfo) const {
  double total = 0;
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    const DebtFacts f = factsOf(CurInfo, d);
    const double n = fin::NPER(f.r, f.M, f.B, 0);
    // A debt its payment never pays off is still owed after any number of months.
    if (std::isnan(n) || n > CurMonth) total += fin::FV(f.r, CurMonth, f.M, f.B);
  }
  return total;
}

Value Ccalc::FinCalc(int32_t rtn, double Pvalue, double Pay, double AnnRate, int16_t NumMonth,
                     double Future) const {
  const double f = -Future;
  const double r = AnnRate / 12;
  const double n = NumMonth;
  double result = 0;
  switch (rtn) {
    case 1:
      result = fin::PV(r, n, Pay, f);
      break;
    case 2:
      if (n == 0) return finError(1003, "The number of months must not be 0");
      result = fin::PMT(r, n, Pvalue, f);
      break;
    case 3:
      result = fin::RATE(n, Pay, Pvalue, f);
      if (std::isnan(result)) return finError(1004, "No rate found for these values");
      result *= 12;
      if (result < 0) return finError(1001, "Rate less than 0");
      break;
    case 4:
      result = fin::NPER(r, Pay, Pvalue, f);
      if (std::isnan(result)) return finError(1002, "The payment never pays off the balance");
      break;
    case 5:
      result = -fin::FV(r, n, Pay, Pvalue);
      break;
    default:
      return Value();
  }
  if (!std::isfinite(result)) return finError(1005, "Arithmetic overflow");
  return Value::number(result);
}

}  // namespace torvane
