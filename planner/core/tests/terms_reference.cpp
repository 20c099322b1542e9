/*
 * Extends the integer-cent payoff model with per-debt terms: promotional rates, optionally
 * deferring interest until after the promotion ends, scheduled rate changes and percentage-based
 * minimums. It also adds one-off payments in given calendar months counted from the plan's start.
 * Each month's rate, minimum and Attack Money is worked out afresh from the month index.
 * RandomPlanWithTerms draws plans with such terms. For a debt given a percentage minimum, it
 * stores StartMinimum as the debt's payment.
 */
#include "planner/core/tests/terms_reference.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/snowball_oracle.h"

namespace torvane::terms_reference {
namespace {

using namespace std::chrono;
using strategy_reference::Outcome;

long long centsOf(double dollars) {
  return static_cast<long long>(std::nearbyint(roundCents(dollars) * 100));
}

year_month startOf(const Cinfo& info) {
  return {info.GetStartDate().year(), info.GetStartDate().month()};
}

// The rate a debt has in a month without its promotion: the last change from that month or
// before, else its own.
double rateWithout(const Cinfo& info, int d, year_month m) {
  double rate = info.GetDebt(static_cast<int16_t>(d), Cinfo::kDebtRate).number();
  for (const RateChange& c : info.GetDebtTerms(static_cast<int16_t>(d)).rates)
    if (c.from <= m) rate = c.rate;
  return rate;
}

// The promotion's rate applies through its until month inclusive.
double rateIn(const Cinfo& info, int d, year_month m) {
  const auto& promo = info.GetDebtTerms(static_cast<int16_t>(d)).promo;
  if (promo && m <= promo->until) return promo->rate;
  return rateWithout(info, d, m);
}

// Interest on cents at a twelfth of the yearly rate, halves going to even.
long long interestOn(long long balance, double yearly) {
  return static_cast<long long>(std::nearbyint(static_cast<double>(balance) * (yearly / 12)));
}

// Stored minimum, or max(floor, percent x balance) [+ interest], never above what is owed.
long long minimumOf(const Cinfo& info, int d, long long balance, long long interest) {
  const DebtTerms& t = info.GetDebtTerms(static_cast<int16_t>(d));
  long long wanted = centsOf(-info.GetDebt(static_cast<int16_t>(d), Cinfo::kDebtPayment).number());
  if (t.minimum) {
    wanted = std::max(centsOf(t.minimum->floor),
                      static_cast<long long>(std::nearbyint(t.minimum->percent * double(balance))));
    if (t.minimum->plusInterest) wanted += interest;
  }
  return std::min(wanted, balance + interest);
}

// Base, times (1 + growth) after every 12 payments, replaced by an override in its own month.
long long attackMoney(const Cinfo& info, bool planOne, int k) {
  const std::vector<int16_t> at = info.GetFMIndex(planOne);
  for (size_t i = 0; i < at.size(); ++i)
    if (at[i] == k) return centsOf(info.GetFM(static_cast<int16_t>(i), Cinfo::kFMAmount, planOne).number());
  double amount = info.GetFM(0, Cinfo::kFMBase, planOne).number();
  for (int y = 0; y < k / 12; ++y) amount *= 1 + info.GetFM(0, Cinfo::kFMGrowth, planOne).number();
  return centsOf(amount);
}

std::vector<int> orderFor(const Cinfo& info, const std::string& rule) {
  // A copy with each debt's rate at the start month, promotion included, so DebtOrder ranks by the
  // rates the plan opens with.
  Cinfo atStart = info;
  const year_month start = startOf(info);
  for (int d = 0; d < info.GetDebtCount(); ++d) {
    const auto p = static_cast<int16_t>(d);
    atStart.UpdateDebt(p, info.GetDebt(p, Cinfo::kDebtName).text(),
                       info.GetDebt(p, Cinfo::kDebtBalance).number(),
                       info.GetDebt(p, Cinfo::kDebtPayment).number(), rateIn(info, d, start));
  }
  std::vector<int> plan;
  for (const PayoffEntry& e : Ccalc().DebtOrder(atStart)) plan.push_back(e.position);
  // Any rule other than "plan" and "rate" sorts by balance; plan-order place breaks ties.
  if (rule == "plan") return plan;
  std::vector<std::tuple<double, int, int>> keyed;
  for (size_t i = 0; i < plan.size(); ++i) {
    const double key = rule == "rate" ? -rateIn(info, plan[i], start)
                                      : info.GetDebt(static_cast<int16_t>(plan[i]), Cinfo::kDebtBalance).number();
    keyed.emplace_back(key, static_cast<int>(i), plan[i]);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> order;
  for (const auto& k : keyed) order.push_back(std::get<2>(k));
  return order;
}

}  // namespace

double StartMinimum(const Cinfo& info, int debt) {
  const long long b = centsOf(info.GetDebt(static_cast<int16_t>(debt), Cinfo::kDebtBalance).number());
  // Returns dollars; the debt's terms must already be set, since minimumOf reads them.
  return static_cast<double>(minimumOf(info, debt, b, interestOn(b, rateIn(info, debt, startOf(info))))) / 100;
}

Outcome Run(const Cinfo& info, bool planOne, const std::string& rule) {
  const int n = info.GetDebtCount();
  const year_month start = startOf(info);
  Outcome out;
  out.order = orderFor(info, rule);
  out.payoffMonth.assign(static_cast<size_t>(n), -1);
  out.interest.assign(static_cast<size_t>(n), 0);
  // deferred holds interest accrued at the non-promotional rate during a deferred promotion.
  std::vector<long long> balance(static_cast<size_t>(n)), deferred(static_cast<size_t>(n), 0);
  long long minimums = 0;
  for (int d = 0; d < n; ++d) {
    balance[size_t(d)] = centsOf(info.GetDebt(static_cast<int16_t>(d), Cinfo::kDebtBalance).number());
    // The budget base is the sum of stored payments, while each month's own minimum comes from
    // minimumOf.
    minimums += centsOf(-info.GetDebt(static_cast<int16_t>(d), Cinfo::kDebtPayment).number());
  }
  std::vector<long long> owed(static_cast<size_t>(n)), pay(static_cast<size_t>(n));
  int left = n;
  for (int k = 0; left > 0; ++k) {
    if (k == 32767) {
      out.refused = true;
      return out;
    }
    const year_month month = start + months{k};
    long long budget = minimums + attackMoney(info, planOne, k);
    for (const OneOffPayment& p : info.GetOneOff())
      if (p.month == month) budget += centsOf(p.amount);
    for (int d : out.order) {
      const auto i = size_t(d);
      if (out.payoffMonth[i] >= 0) continue;
      const auto& promo = info.GetDebtTerms(static_cast<int16_t>(d)).promo;
      // The month after the promotion ends adds the deferred interest to the balance and counts it
      // as interest.
      if (promo && promo->deferred && month == promo->until + months{1}) {
        balance[i] += deferred[i];
        out.interest[i] += deferred[i];
      }
      if (promo && promo->deferred && month <= promo->until)
        deferred[i] += interestOn(balance[i], rateWithout(info, d, month));
      const long long interest = interestOn(balance[i], rateIn(info, d, month));
      out.interest[i] += interest;
      owed[i] = balance[i] + interest;
      // Past 9e15 cents the planner refuses the plan as too large to compute.
      if (owed[i] >= 9e15) {
        out.refused = true;
        return out;
      }
      // Capped at balance plus interest, so a closing month pays exactly what is owed.
      pay[i] = minimumOf(info, d, balance[i], interest);
      budget -= pay[i];
    }
    for (int d : out.order) {
      const auto i = size_t(d);
      if (out.payoffMonth[i] >= 0 || budget <= 0) continue;
      const long long more = std::min(budget, owed[i] - pay[i]);
      pay[i] += more;
      budget -= more;
    }
    for (auto it = out.order.rbegin(); it != out.order.rend() && budget < 0; ++it) {
      const auto i = size_t(*it);
      if (out.payoffMonth[i] >= 0 || pay[i] <= 0) continue;
      const long long back = std::min(-budget, pay[i]);
      pay[i] -= back;
      budget += back;
    }
    for (int d = 0; d < n; ++d) {
      const auto i = size_t(d);
      if (out.payoffMonth[i] >= 0) continue;
      balance[i] = owed[i] - pay[i];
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

Cinfo RandomPlanWithTerms(std::mt19937_64& gen) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(gen); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  auto monthFrom = [&](int lo, int hi) {
    // Months are counted from the fixed start date set below, so one-offs and terms fall within
    // the plan's first few years.
    return year_month{year{2027}, month{1}} + months{static_cast<int>(uniform(lo, hi))};
  };
  Cinfo info = snowball_oracle::RandomPlan(gen);
  info.SetStartDate(year{2027} / 1 / 1);
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    // About 40 % of debts keep no terms.
    if (chance(0.4)) continue;
    DebtTerms t;
    if (chance(0.5)) {
      // Seven promotions in ten run at 0 %; half defer their interest.
      const double promoRate = chance(0.7) ? 0 : 0.0499;
      t.promo = Promotion{monthFrom(0, 24), promoRate, chance(0.5)};
    }
    if (chance(0.4)) {
      year_month from = monthFrom(0, 18);
      for (int c = 0, count = chance(0.7) ? 1 : 2; c < count; ++c) {
        t.rates.push_back({from, static_cast<int>(uniform(0, 3000)) / 10000.0});
        from = from + months{static_cast<int>(uniform(1, 24))};
      }
    }
    if (chance(0.5)) t.minimum = PercentMinimum{static_cast<int>(uniform(100, 500)) / 10000.0,
                                                static_cast<double>(static_cast<int>(uniform(0, 40))), chance(0.6)};
    if (chance(0.5)) t.dueDay = static_cast<int>(uniform(1, 29));
    info.SetDebtTerms(d, t);
    // The stored payment becomes the first month's percentage minimum. SetDebtTerms must come
    // first, since StartMinimum reads the terms.
    if (t.minimum) {
      info.UpdateDebt(d, info.GetDebt(d, Cinfo::kDebtName).text(),
                      info.GetDebt(d, Cinfo::kDebtBalance).number(), StartMinimum(info, d),
                      info.GetDebt(d, Cinfo::kDebtRate).number());
    }
  }
  std::vector<OneOffPayment> oneOff;
  // Half the plans get no one-off payments, the rest 1 to 3; a fifth of those amounts are 0.
  for (int i = 0, count = chance(0.5) ? 0 : static_cast<int>(uniform(1, 4)); i < count; ++i)
    oneOff.push_back({monthFrom(0, 36), roundCents(chance(0.2) ? 0 : uniform(0, 2500))});
  info.SetOneOff(oneOff);
  return info;
}

}  // namespace torvane::terms_reference
