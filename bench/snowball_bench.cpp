// SnowBall runs after every edit on the debt page; these are its worst realistic plans.
#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cli/plan_json.h"
#include "planner/core/financial.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

namespace {

// 236 debts, the most a plan file holds, whose minimum payments alone need 12 to 360 months.
Cinfo largestPlan() {
  Cinfo info;
  std::mt19937 gen(236);
  std::uniform_real_distribution<double> balance(500, 60000);
  std::uniform_int_distribution<int> basisPoints(0, 2999);
  std::uniform_int_distribution<int> months(12, 360);
  for (int i = 0; i < 236; ++i) {
    const double B = roundCents(balance(gen));
    const double rate = basisPoints(gen) / 10000.0;
    // Rounded up to the cent, so the slowest debt still finishes within 360 months.
    const double M = -std::ceil(-fin::PMT(rate / 12, months(gen), B, 0) * 100) / 100;
    info.AddDebt("debt " + std::to_string(i + 1), B, M, rate);
  }
  info.SetFMbase(250, true);
  info.SetFMgrowth(3, true);
  return info;
}

Cinfo benchPlan() {
  QFile file(QStringLiteral(TORVANE_BENCH_PLAN));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", TORVANE_BENCH_PLAN);
    std::exit(1);
  }
  return planFromJson(file.readAll());
}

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
