/*
 * Evaluates the snowball payoff plan step by step so each result can be checked against the
 * engine's Ccalc::SnowBall. DebtOrder ranks debts by the months each takes at its minimum payment.
 * SnowBall walks them in that order on one month cursor; when a debt closes, its minimum goes to
 * IncFM from the next month and its leftover to ApplySurplus for the debts after it. Compare runs
 * both evaluations, requires they agree on refusing, and otherwise names the first value whose
 * bits differ. RandomPlan draws the plans the tests feed to both.
 */
#include "planner/core/tests/snowball_oracle.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "planner/core/financial.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/timeline.h"

namespace torvane::snowball_oracle {
namespace {

// Largest int16_t: months and rows are held in 16 bits.
constexpr int kMaxMonth = 32767;

// The oracle's own refusal, kept apart from PlanError; Compare catches any std::exception from the
// step-by-step run.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double B(const Cinfo& info, int16_t d) {
  return info.GetDebt(d, Cinfo::kDebtBalance).number();
}
double M(const Cinfo& info, int16_t d) {
  return info.GetDebt(d, Cinfo::kDebtPayment).number();
}
double r(const Cinfo& info, int16_t d) {
  return info.GetDebt(d, Cinfo::kDebtRate).number() / 12;
}
double I(const Cinfo& info, int16_t d) {
  return info.GetDebt(d, Cinfo::kDebtMinInterest).number();
}
double principalAt(const Cdyninfo& dyn, int16_t d, int row) {
  return dyn.GetInfo(d, static_cast<int16_t>(row), Cdyninfo::kPrincipal).number();
}

// Rounds half to even and refuses any count above kMaxMonth, so later casts to int16_t stay in
// range; 10.589 gives 11.
int whole(double months) {
  const double w = roundWhole(months);
  if (w > kMaxMonth) throw Refused("months past 16 bits");
  return static_cast<int>(w);
}

void StoreSavedInterest(const Cinfo& info, Cdyninfo& dyn, int16_t d, int row, double principal) {
  double paid = 0;
  for (int k = 0; k <= row; ++k) {
    paid += dyn.GetInfo(d, static_cast<int16_t>(k), Cdyninfo::kInterest).number();
  }
  const double n = fin::NPER(r(info, d), M(info, d), principal, 0);
  if (std::isnan(n)) throw Refused("never paid off from here");
  for (int t = 1; t <= roundWhole(n); ++t) paid = paid + fin::IPMT(r(info, d), t, n, principal, 0);
  if (!std::isfinite(paid)) throw Refused("interest too large");
  dyn.SetSaveInterest(d, static_cast<int16_t>(row), I(info, d) - paid);
}

// Spends a closing debt's credit S (zero or negative) on later debts in month L, writing each
// debt's rows 0..L at its minimum with IPMT interest. At L a debt closes if its balance plus a
// month's interest fits within −(S + M). Example: S −50, M −10, due 30.30 closes it and leaves S
// −29.70. Otherwise it pays M + S, S becomes −M > 0 and the loop ends, returning i − 2, the last
// debt closed. If every debt closes, S is forced to 1 and the last index is returned.
int ApplySurplus(const Cinfo& info, Cdyninfo& dyn, const PayoffOrder& order, int p, int L,
                 double S) {
  const int last = static_cast<int>(order.size()) - 1;
  int i = p;
  int result = -1;
  while (S <= 0) {
    const int16_t d = order[static_cast<size_t>(i)].position;
    const double a = order[static_cast<size_t>(i)].months;
    for (int t = 0; t <= L; ++t) {
      double payment = M(info, d);
      const double interest = t + 1 > a ? 0 : fin::IPMT(r(info, d), t + 1, a, B(info, d), 0);
      const double prev = t > 0 ? principalAt(dyn, d, t - 1) : B(info, d);
      bool closed = false;
      double principal = 0;
      if (t == L) {
        const double due = prev + prev * r(info, d);
        if (due <= -(S + M(info, d))) {
          closed = true;
          S = S + M(info, d);
          payment = -due;
        } else {
          payment = M(info, d) + S;
        }
      }
      if (!closed) principal = prev + prev * r(info, d) + payment;
      dyn.AddDyn(d, principal, payment, interest);
      if (t == L) {
        StoreSavedInterest(info, dyn, d, L, principal);
        i = i + 1;
        S = S - payment;
      }
    }
    if (i > last && S <= 0) {
      S = 1;
      result = last;
    }
  }
  return result == -1 ? i - 2 : result;
}

// Compares raw bits, so −0 against +0, or two different NaNs, count as a difference. An empty
// string means the bits match; otherwise both values are printed to 17 significant digits, enough
// to tell any two doubles apart.
std::string bitsDiffer(double engine, double literal) {
  if (std::bit_cast<uint64_t>(engine) == std::bit_cast<uint64_t>(literal)) return {};
  char text[96];
  std::snprintf(text, sizeof text, "engine %.17g, literal %.17g", engine, literal);
  return text;
}

}  // namespace

// A debt whose FinCalc month count is not a number is refused.
PayoffOrder DebtOrder(const Cinfo& info) {
  PayoffOrder order;
  for (int16_t i = 0; i < info.GetDebtCount(); ++i) {
    const Value months = Ccalc().FinCalc(4, B(info, i), M(info, i), r(info, i) * 12, 0, 0);
    if (!months.isNumber()) throw Refused("never paid off");
    order.push_back({months.number(), i});
  }
  // Ascending by months with a strict comparison; this swap sort can reorder equal entries, and
  // firstDifference compares positions against the engine's order, so the exact swap sequence
  // matters.
  for (size_t j = 0; j < order.size(); ++j) {
    for (size_t i = j; i < order.size(); ++i) {
      if (order[i].months < order[j].months) std::swap(order[i], order[j]);
    }
  }
  return order;
}

// H, the rounded month count of the slowest debt, bounds the Attack Money series. m is shared by
// all debts, and ApplySurplus writes each later debt's rows up to the month the previous debt
// closes, so principalAt(d, m − 1) is already set when that debt's turn comes.
void SnowBall(const Cinfo& info, Cdyninfo& dyn, bool IsOption1) {
  if (info.GetDebtCount() == 0) throw Refused("no debts");
  const PayoffOrder order = DebtOrder(info);
  dyn.InitDyn(info.GetDebtCount());
  const int16_t H = static_cast<int16_t>(whole(order.back().months));
  dyn.BuildFM(info, H, IsOption1);
  int m = 0;
  for (size_t j = 0; j < order.size(); ++j) {
    const int16_t d = order[j].position;
    const int A = whole(order[j].months);
    bool paidOff = false;
    // A + 2 tries per debt, and never past H + 1 or kMaxMonth; a debt still open after that is
    // refused.
    for (int repeat = 0; repeat < A + 2 && !paidOff; ++repeat) {
      if (m > H + 1 || m > kMaxMonth) break;
      // The minimum less this month's Attack Money.
      double payment = M(info, d) - dyn.GetFM(static_cast<int16_t>(m));
      const double prev = m > 0 ? principalAt(dyn, d, m - 1) : B(info, d);
      const double interest = prev * r(info, d);
      double principal = prev + interest + payment;
      m = m + 1;
      double leftover = 0;
      // On closing, the payment shrinks to what was owed and the overshoot becomes the leftover.
      // Example: prev 100, interest 1, payment −150 gives principal −49, payment −101 and leftover
      // −49.
      if (principal <= 0) {
        paidOff = true;
        payment = payment - principal;
        leftover = principal;
        // From a month past the horizon IncFM has nothing to raise.
        if (m <= H) dyn.IncFM(static_cast<int16_t>(m), -M(info, d), info, IsOption1);
        principal = 0;
      }
      dyn.AddDyn(d, principal, payment, -interest);
      StoreSavedInterest(info, dyn, d, m - 1, principal);
      if (paidOff && j + 1 < order.size()) {
        const int e = ApplySurplus(info, dyn, order, static_cast<int>(j) + 1, m - 1, leftover);
        // Debts that ApplySurplus closed in the same month also send their minimums to later
        // months, and j skips past them.
        if (e > static_cast<int>(j)) {
          for (int l = static_cast<int>(j) + 1; l <= e; ++l) {
            const double Ml = M(info, order[static_cast<size_t>(l)].position);
            if (m <= H) dyn.IncFM(static_cast<int16_t>(m), -Ml, info, IsOption1);
          }
          j = static_cast<size_t>(e);
        }
      }
    }
    if (!paidOff) throw Refused("not paid off in time");
  }
  // The applied series is built from the finished rows, then the planned series is built again for
  // the same horizon.
  dyn.BuildCalcFM();
  dyn.BuildFM(info, H, IsOption1);
}

namespace {

// Checks in a fixed order: payoff order, month count, horizon, planned series through H + 1,
// applied series through H, then each debt's row count and five fields row by row. Returns a
// description of the first mismatch, or an empty string.
std::string firstDifference(const Cinfo& info, const Cdyninfo& engine, const Cdyninfo& literal) {
  const PayoffOrder a = Ccalc().DebtOrder(info);
  const PayoffOrder b = DebtOrder(info);
  for (size_t i = 0; i < b.size(); ++i) {
    if (a[i].position != b[i].position || !bitsDiffer(a[i].months, b[i].months).empty()) {
      return "payoff order at " + std::to_string(i);
    }
  }
  if (engine.GetMaxTime() != literal.GetMaxTime()) return "months";
  const int16_t H = literal.GetMaxDebtTime();
  if (engine.GetMaxDebtTime() != H) return "horizon";
  for (int m = 0; m <= H + 1; ++m) {
    const std::string why =
        bitsDiffer(engine.GetFM(static_cast<int16_t>(m)), literal.GetFM(static_cast<int16_t>(m)));
    if (!why.empty()) return "planned series month " + std::to_string(m) + ": " + why;
  }
  for (int m = 0; m <= H; ++m) {
    const std::string why = bitsDiffer(engine.GetCalcFM(static_cast<int16_t>(m)),
                                       literal.GetCalcFM(static_cast<int16_t>(m)));
    if (!why.empty()) return "applied series month " + std::to_string(m) + ": " + why;
  }
  const int32_t fields[] = {Cdyninfo::kPrincipal, Cdyninfo::kPayment, Cdyninfo::kCumulative,
                            Cdyninfo::kInterest, Cdyninfo::kSaved};
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    // Each debt's row count is stored in its row 0 under kRowCount.
    const double rows = literal.GetInfo(d, 0, Cdyninfo::kRowCount).number();
    if (engine.GetInfo(d, 0, Cdyninfo::kRowCount).number() != rows) {
      return "row count of debt " + std::to_string(d);
    }
    for (int16_t row = 0; row < rows; ++row) {
      for (const int32_t field : fields) {
        const std::string why = bitsDiffer(engine.GetInfo(d, row, field).number(),
                                           literal.GetInfo(d, row, field).number());
        if (!why.empty()) {
          return "debt " + std::to_string(d) + " row " + std::to_string(row) + " field " +
                 std::to_string(field) + ": " + why;
        }
      }
    }
  }
  return {};
}

}  // namespace

// The engine refuses with PlanError; the step-by-step run may refuse with any std::exception. When
// both refuse, the engine must also have left dyn empty. When both succeed, rows sums the row
// counts of all debts.
Comparison Compare(const Cinfo& info, bool IsOption1) {
  Cdyninfo engine;
  bool engineRefused = false;
  try {
    Ccalc().SnowBall(info, engine, IsOption1);
  } catch (const PlanError&) {
    engineRefused = true;
  }
  Cdyninfo literal;
  bool literalRefused = false;
  try {
    SnowBall(info, literal, IsOption1);
  } catch (const std::exception&) {
    literalRefused = true;
  }
  Comparison result;
  if (engineRefused != literalRefused) {
    result.difference =
        engineRefused ? "only the engine refuses" : "only the literal evaluation refuses";
  } else if (engineRefused) {
    result.refused = true;
    if (engine.GetMaxTime() != 0 || engine.GetMaxDebtTime() != 0) {
      result.difference = "refused, not emptied";
    }
  } else {
    result.difference = firstDifference(info, engine, literal);
    for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
      result.rows += static_cast<long>(literal.GetInfo(d, 0, Cdyninfo::kRowCount).number());
    }
  }
  return result;
}

// The draws use fixed-seed generators, so each seed gives the same plans every run.
Cinfo RandomPlan(std::mt19937_64& gen) {
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(gen);
  };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  auto cents = [&](double lo, double hi) { return roundCents(uniform(lo, hi)); };
  const double commonRates[] = {0.0499, 0.0699, 0.1299, 0.1799, 0.1999, 0.2499, 0.2999};

  Cinfo info;
  // One plan in ten has 25 to 89 debts; the rest have 1 to 24.
  const int count =
      chance(0.1) ? static_cast<int>(uniform(25, 90)) : static_cast<int>(uniform(1, 25));
  for (int i = 0; i < count; ++i) {
    if (i > 0 && chance(0.08)) {  // the same debt twice: a tie in the payoff order
      info.AddDebt("d" + std::to_string(i), info.GetDebt(0, Cinfo::kDebtBalance).number(),
                   info.GetDebt(0, Cinfo::kDebtPayment).number(),
                   info.GetDebt(0, Cinfo::kDebtRate).number());
      continue;
    }
    // 15 % zero, then 40 % of the rest a common card rate, otherwise a rate in steps of 0.01 % up
    // to 36 %.
    const double rate = chance(0.15)  ? 0
                        : chance(0.4) ? commonRates[static_cast<int>(uniform(0, 7))]
                                      : static_cast<int>(uniform(1, 3600)) / 10000.0;
    const double balance =
        chance(0.1) ? cents(0.01, 60) : roundCents(std::pow(10, uniform(2, 5.3)));
    const double months = uniform(1, chance(0.1) ? 600 : 240);
    const double level = -fin::PMT(rate / 12, months, balance, 0);
    const double firstInterest = balance * rate / 12;
    // The payment is the level payment over a random term, but never less than the first month's
    // interest plus at least a cent, so every balance starts shrinking.
    const double pay = roundCents(std::max(level, firstInterest + uniform(0.01, 5)));
    info.AddDebt("d" + std::to_string(i), balance, -pay, rate);
  }
  for (const bool plan : {true, false}) {
    // Per plan, the base is 20 % zero, then 5 % of the rest a small negative, otherwise up to
    // 1500; growth is half the time zero.
    info.SetFMbase(chance(0.2) ? 0 : chance(0.05) ? -cents(0, 40) : cents(0, 1500), plan);
    info.SetFMgrowthFraction(chance(0.5) ? 0 : chance(0.5) ? 0.03 : uniform(0, 0.25), plan);
    const int overrides = chance(0.6) ? 0 : static_cast<int>(uniform(1, 8));
    for (int k = 0; k < overrides; ++k) {
      // Drawn one after the other, amount first: the order in which a call's arguments are
      // evaluated is the compiler's own, and GCC's (last first) made the plans the tests know.
      const double amount = chance(0.2) ? 0 : cents(0, 3000);
      const auto month = static_cast<int16_t>(uniform(0, 120));
      info.AddFM(month, amount, plan, true);
    }
  }
  return info;
}

}  // namespace torvane::snowball_oracle
