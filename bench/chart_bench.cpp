// The balance chart opens on the largest plan and follows every edit of the debt page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "bench/bench_support.h"
#include "planner/controls/message_box.h"
#include "planner/workspace/balance_chart.h"

using namespace torvane;

namespace {

// Creating the window, computing both plans and minimums, and its first picture.
void BM_ChartOpens236Debts(benchmark::State& state) {
  const Cinfo info = largestPlan();
  controls::QtMessageBoxService boxes;
  for (auto _ : state) {
    frmBalanceChart chart(Regional("en_US"), boxes);
    chart.SetPlan(info);
    benchmark::DoNotOptimize(chart.grab());
  }
}
BENCHMARK(BM_ChartOpens236Debts)->Unit(benchmark::kMillisecond);

// An edit of the Attack Money: the three lines again and the picture redrawn.
void BM_ChartFollowsAnEdit236Debts(benchmark::State& state) {
  Cinfo info = largestPlan();
  controls::QtMessageBoxService boxes;
  frmBalanceChart chart(Regional("en_US"), boxes);
  chart.SetPlan(info);
  chart.grab();
  int edit = 0;
  for (auto _ : state) {
    info.SetFMbase(250 + (++edit % 2) * 50, true);
    chart.SetPlan(info);
    benchmark::DoNotOptimize(chart.grab());
  }
}
BENCHMARK(BM_ChartFollowsAnEdit236Debts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
