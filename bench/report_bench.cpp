// The reports for the largest plan a file holds: writing each job file, and the viewer turning
// the payment schedule into a PDF.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"

namespace {

struct ComputedPlan {
  Cinfo info = largestPlan();
  Cdyninfo dyn;
  ComputedPlan() { Ccalc().SnowBall(info, dyn, true); }
};

const ComputedPlan& plan() {
  static const ComputedPlan p;
  return p;
}

// Writes one report's job file to path, replacing an earlier one; exits when the engine fails.
void writeReport(const std::string& path, bool summary) {
  std::filesystem::remove(path);
  PrintSettings s;
  s.regional = Regional("en_US");
  s.showMessage = [](const std::string& m) {
    std::fprintf(stderr, "%s\n", m.c_str());
    std::exit(1);
  };
  s.jobFile = path;
  s.endMode = VP_END_NO_VIEWER;
  Cprint print(std::move(s));
  if (summary) {
    print.SummaryPrint(plan().info, plan().dyn, true, false);
  } else {
    print.PaymentSch(plan().info, plan().dyn, false);
  }
}

void runJob(benchmark::State& state, bool summary) {
  const std::string path = benchFolder() + "/report.vmc";
  plan();
  for (auto _ : state) writeReport(path, summary);
  state.counters["debts"] = plan().info.GetDebtCount();
  state.counters["months"] = plan().dyn.GetMaxTime();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_ScheduleJobFile236Debts(benchmark::State& state) {
  runJob(state, false);
}
BENCHMARK(BM_ScheduleJobFile236Debts)->Unit(benchmark::kMillisecond);

void BM_SummaryJobFile236Debts(benchmark::State& state) {
  runJob(state, true);
}
BENCHMARK(BM_SummaryJobFile236Debts)->Unit(benchmark::kMillisecond);

// CPU seconds of the finished child processes so far.
double childCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The viewer beside this program, started as torvane-cli report --pdf starts it. On a loaded
// machine the wall time mostly waits for a core; viewer_cpu_s is the viewer's own CPU time.
void BM_SchedulePdf236Debts(benchmark::State& state) {
  const std::string job = benchFolder() + "/schedule.vmc";
  const std::string pdf = benchFolder() + "/schedule.pdf";
  writeReport(job, false);
  const QString vemo = QString::fromStdString(
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/vemo");
  const double cpuBefore = childCpuSeconds();
  for (auto _ : state) {
    QProcess p;
    p.start(vemo,
            {QStringLiteral("--pdf"), QString::fromStdString(pdf), QString::fromStdString(job)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
      state.SkipWithError("vemo --pdf failed");
      break;
    }
  }
  state.counters["viewer_cpu_s"] =
      (childCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_SchedulePdf236Debts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
