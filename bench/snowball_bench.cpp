// SnowBall runs after every edit on the debt page; these are its worst realistic plans, how its
// cost per row grows with the debts, and what a row of the longest plan costs in memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "bench/bench_support.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

long rowsOf(const Cinfo& info, const Cdyninfo& dyn) {
  long rows = 0;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    rows += static_cast<long>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
  }
  return rows;
}

void runSnowBall(benchmark::State& state, const Cinfo& info) {
  Cdyninfo dyn;
  for (auto _ : state) {
    Ccalc().SnowBall(info, dyn, true);
    benchmark::DoNotOptimize(dyn.GetMaxTime());
  }
  const long rows = rowsOf(info, dyn);
  state.counters["debts"] = info.GetDebtCount();
  state.counters["horizon"] = dyn.GetMaxDebtTime();
  state.counters["months"] = dyn.GetMaxTime();
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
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

// The cost per row should not grow with the number of debts.
void BM_SnowBallDebts(benchmark::State& state) {
  const Cinfo info = randomPlan(static_cast<int>(state.range(0)));
  runSnowBall(state, info);
}
BENCHMARK(BM_SnowBallDebts)->Arg(50)->Arg(100)->Arg(200)->Arg(236)->Unit(benchmark::kMillisecond);

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// 236 debts of the same length, paid off together: 32,767 months each is the longest plan a plan
// file can hold (7.7 million rows); 16,385 months is where doubling a row vector wastes most.
// bytes_per_row is the heap a fresh timeline keeps after the run, over its rows.
void BM_SnowBallLongPlans(benchmark::State& state) {
  Cinfo info;
  const double months = static_cast<double>(state.range(0));
  for (int i = 0; i < 236; ++i) info.AddDebt("debt " + std::to_string(i + 1), months, -1, 0);
  double bytesPerRow = 0;
  long rows = 0;
  for (auto _ : state) {
    Cdyninfo dyn;
    const size_t before = heapInUse();
    Ccalc().SnowBall(info, dyn, true);
    rows = rowsOf(info, dyn);
    bytesPerRow = static_cast<double>(heapInUse() - before) / static_cast<double>(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["bytes_per_row"] = bytesPerRow;
}
BENCHMARK(BM_SnowBallLongPlans)
    ->Arg(32767)
    ->Arg(16385)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
