// The payments window replays the whole log on every edit: 236 debts with 30 years of records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/bench_support.h"
#include "planner/core/payment_replay.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/storage/payment_log.h"

using namespace torvane;

namespace {

constexpr int kMonths = 360;

// A payment for every debt in every month: the plan's, give or take a few dollars.
std::vector<RecordedPayment> thirtyYears(const Cinfo& info, const Cdyninfo& dyn) {
  std::mt19937 rng(236);
  std::uniform_real_distribution<double> noise(-5, 5);
  std::vector<RecordedPayment> paid;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d)
    for (int k = 0; k < kMonths; ++k)
      paid.push_back({info.GetDebt(d, Cinfo::kDebtName).text(), k,
                      std::max(0.0, std::round((PlannedPayment(info, dyn, d, k) + noise(rng)) * 100) / 100)});
  return paid;
}

void BM_Replay236DebtsThirtyYears(benchmark::State& state) {
  const Cinfo info = largestPlan();
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  const auto paid = thirtyYears(info, dyn);
  for (auto _ : state) benchmark::DoNotOptimize(ReplayPayments(info, dyn, paid));
  state.counters["records"] = static_cast<double>(paid.size());
}
BENCHMARK(BM_Replay236DebtsThirtyYears)->Unit(benchmark::kMillisecond);

// Reading the same records back from the log, as the window does when it opens.
void BM_ReadLog236DebtsThirtyYears(benchmark::State& state) {
  const Cinfo info = largestPlan();
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  std::vector<PaymentEntry> entries;
  for (const RecordedPayment& p : thirtyYears(info, dyn))
    entries.push_back({p.debt, MonthKey(info.GetStartDate(), p.month),
                       static_cast<int64_t>(std::llround(p.amount * 100)), {}, {}});
  const std::filesystem::path file = std::filesystem::path(benchFolder()) / "payments.sqlite";
  std::filesystem::remove(file);
  PaymentLog log(file);
  log.addAll(entries);
  for (auto _ : state) benchmark::DoNotOptimize(log.list());
  state.counters["records"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ReadLog236DebtsThirtyYears)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
