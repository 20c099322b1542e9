// Payoff orders with debt terms: the strategy comparison of the largest plan when every debt
// carries terms (a promotion, deferred on some, rate changes, percentage minimums) and the plan
// one-off payments. All three orders, each made afresh, as the window computes them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_support.h"
#include "planner/core/plan_record.h"
#include "planner/core/strategy_compare.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

using namespace torvane;
using namespace std::chrono;

namespace {

Cinfo planWithTerms() {
  Cinfo info = largestPlan();  // starts January 2027
  const year_month start{year{2027}, month{1}};
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    DebtTerms terms;
    const double rate = info.GetDebt(d, Cinfo::kDebtRate).number();
    if (d % 3 == 0) terms.promo = Promotion{start + months{6 + d % 12}, 0, d % 2 == 0};
    // Rates that fall, and minimums that carry the interest where it can grow, so that every
    // debt's own minimum still pays it off and the timeline can be made.
    if (d % 4 == 1) terms.rates = {{start + months{12 + d % 24}, rate * 0.8}};
    terms.dueDay = 1 + d % 28;
    info.SetDebtTerms(d, terms);
    if (d % 5 == 2 || (terms.promo && terms.promo->deferred)) {
      terms.minimum = PercentMinimum{0.02, 25, true};
      info.SetDebtTerms(d, terms);
      info.UpdateDebt(d, info.GetDebt(d, Cinfo::kDebtName).text(),
                      info.GetDebt(d, Cinfo::kDebtBalance).number(), StartMinimum(info, d), rate);
    }
  }
  info.SetOneOff({{start + months{3}, 1500}, {start + months{15}, 2500}});
  return info;
}

const Cinfo& plan() {
  static const Cinfo info = planWithTerms();
  return info;
}

void BM_AllRulesWithTerms236Debts(benchmark::State& state) {
  int months = 0;
  for (auto _ : state) {
    for (PayoffRule rule : {PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance}) {
      months = CompareOrder(plan(), true, RuleOrder(plan(), rule)).months;
      benchmark::DoNotOptimize(months);
    }
  }
  state.counters["months"] = months;
}
BENCHMARK(BM_AllRulesWithTerms236Debts)->Unit(benchmark::kMicrosecond);

// The debt page's timeline with terms: rows, saved interest and the Attack Money series.
void BM_ComputePlanWithTerms236Debts(benchmark::State& state) {
  Cdyninfo dyn;
  for (auto _ : state) {
    ComputePlan(plan(), dyn, true);
    benchmark::DoNotOptimize(dyn.GetMaxTime());
  }
  state.counters["months"] = dyn.GetMaxTime();
}
BENCHMARK(BM_ComputePlanWithTerms236Debts)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
