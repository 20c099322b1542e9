// The strategy comparison runs on every edit while its window is open: each payoff order of the
// largest plan, all three side by side, and the goal seek that runs the engine a few dozen times.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "planner/core/goal_seek.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/strategy_compare.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

const Cinfo& plan() {
  static const Cinfo info = largestPlan();
  return info;
}

void BM_CompareOrder236Debts(benchmark::State& state) {
  const auto rule = static_cast<PayoffRule>(state.range(0));
  const std::vector<int16_t> order = RuleOrder(plan(), rule);
  int months = 0;
  for (auto _ : state) {
    months = CompareOrder(plan(), true, order).months;
    benchmark::DoNotOptimize(months);
  }
  state.SetLabel(RuleName(rule));
  state.counters["months"] = months;
}
BENCHMARK(BM_CompareOrder236Debts)
    ->Arg(static_cast<int>(PayoffRule::Plan))
    ->Arg(static_cast<int>(PayoffRule::Rate))
    ->Arg(static_cast<int>(PayoffRule::Balance))
    ->Unit(benchmark::kMicrosecond);

// What the window computes for one plan: the three orders, each made afresh.
void BM_AllRules236Debts(benchmark::State& state) {
  for (auto _ : state) {
    for (PayoffRule rule : {PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance}) {
      benchmark::DoNotOptimize(CompareOrder(plan(), true, RuleOrder(plan(), rule)).months);
    }
  }
}
BENCHMARK(BM_AllRules236Debts)->Unit(benchmark::kMicrosecond);

// A year sooner than the plan's own Attack Money reaches.
void BM_SeekAttackMoney236Debts(benchmark::State& state) {
  Cdyninfo dyn;
  Ccalc().SnowBall(plan(), dyn, true);
  const int by = dyn.GetMaxTime() - 12;
  AttackMoneyGoal goal;
  for (auto _ : state) {
    goal = SeekAttackMoney(plan(), true, by);
    benchmark::DoNotOptimize(goal);
  }
  state.counters["attack_money"] = goal.attackMoney;
  state.counters["months"] = goal.months;
}
BENCHMARK(BM_SeekAttackMoney236Debts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
