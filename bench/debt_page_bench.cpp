// The debt page rebuilds after every accepted edit, so a rebuild has to fit in one frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "bench/bench_support.h"
#include "planner/controls/message_box.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"
#include "planner/workspace/debt_page.h"

using namespace torvane;

namespace {

// Answers every box without showing it; a benchmark plan that shows one is broken.
class NoBoxes final : public controls::MessageBoxService {
 public:
  controls::Answer show(QWidget*, const controls::Message& message) override {
    qFatal("unexpected message: %s", qPrintable(message.text));
  }
};

void runBuild(benchmark::State& state, Cinfo info, bool paint) {
  const Regional regional("en_US");
  NoBoxes boxes;
  Cdyninfo dyn;
  frmDebt page(regional, boxes);
  page.SetInfo(info, dyn);
  page.show();
  page.BuildDebtPage();
  for (auto _ : state) {
    page.BuildDebtPage();
    // What the user waits for: the page drawn again with the new figures. grab() paints the
    // page and its children into a picture; repaint() may paint nothing on the offscreen
    // platform.
    if (paint) benchmark::DoNotOptimize(page.grab());
  }
  state.counters["debts"] = info.GetDebtCount();
  state.counters["months"] = dyn.GetMaxTime();
}

void BM_BuildDebtPage236Debts(benchmark::State& state) {
  runBuild(state, largestPlan(), false);
}
BENCHMARK(BM_BuildDebtPage236Debts)->Unit(benchmark::kMillisecond);

void BM_BuildDebtPagePlan200(benchmark::State& state) {
  runBuild(state, benchPlan(), false);
}
BENCHMARK(BM_BuildDebtPagePlan200)->Unit(benchmark::kMillisecond);

void BM_BuildDebtPageAndPaint236Debts(benchmark::State& state) {
  runBuild(state, largestPlan(), true);
}
BENCHMARK(BM_BuildDebtPageAndPaint236Debts)->Unit(benchmark::kMillisecond);

void BM_BuildDebtPageAndPaintPlan200(benchmark::State& state) {
  runBuild(state, benchPlan(), true);
}
BENCHMARK(BM_BuildDebtPageAndPaintPlan200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
