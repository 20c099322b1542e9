// SnowBall runs after every edit on the debt page; these are its worst realistic plans.
#include <benchmark/benchmark.h>

#include "bench/bench_plans.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

namespace {

void runSnowBall(benchmark::State& state, const Cinfo& info) {
  Cdyninfo dyn;
  for (auto _ : state) {
    Ccalc().SnowBall(info, dyn, true);
    benchmark::DoNotOptimize(dyn.GetMaxTime());
  }
  long rows = 0;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    rows += static_cast<long>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
  }
  state.counters["debts"] = info.GetDebtCount();
  state.counters["horizon"] = dyn.GetMaxDebtTime();
  state.counters["months"] = dyn.GetMaxTime();
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_SnowBall236Debts(benchmark::State& state) {
  static const Cinfo info = largestPlan();
  runSnowBall(state, info);
}
BENCHMARK(BM_SnowBall236Debts)->Unit(benchmark::kMillisecond);

void BM_SnowBallPlan200(benchmark::State& state) {
  static const Cinfo info = benchPlan();
  runSnowBall(state, info);
}
BENCHMARK(BM_SnowBallPlan200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
