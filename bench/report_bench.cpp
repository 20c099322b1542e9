// The reports for the largest plan a file holds: writing each job file, and the viewer turning
// the payment schedule into a PDF, in this process and as the programs a user runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/bench_support.h"
#include "planner/storage/plan_json.h"
#include "docengine/jobfile/job_reader.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"
#include "viewer/document_output.h"
#include "viewer/page_renderer.h"

using namespace torvane;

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

// The viewer's page drawing alone: the schedule's job file read once, then written as a PDF.
void BM_ScheduleRenderPdf236Debts(benchmark::State& state) {
  const std::string job = benchFolder() + "/render.vmc";
  const QString pdf = QString::fromStdString(benchFolder() + "/render.pdf");
  writeReport(job, false);
  vemo::jobfile::JobReadResult read = vemo::jobfile::readJobFile(job);
  if (!read.document) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  const auto doc = std::make_shared<const vemo::jobfile::JobDocument>(std::move(*read.document));
  for (auto _ : state) {
    // A new renderer each time, as each run of the viewer starts without shaped texts.
    const vemo::viewer::PageRenderer renderer(doc, QString::fromStdString(benchFolder()),
                                              QPageSize(QPageSize::Letter));
    if (const QString error = vemo::viewer::writePdf(renderer, "schedule", pdf); !error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      break;
    }
  }
  state.counters["pages"] = static_cast<double>(doc->pages.size());
}
BENCHMARK(BM_ScheduleRenderPdf236Debts)->Unit(benchmark::kMillisecond);

// A program beside this one, run to its end; its CPU time goes into the counter cpu_s. On a
// loaded machine the wall time mostly waits for a core.
void runProgram(benchmark::State& state, const QString& name, const QStringList& arguments,
                const std::string& replaced) {
  const QString program =
      QString::fromStdString(
          std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/") +
      name;
  const double cpuBefore = childCpuSeconds();
  for (auto _ : state) {
    std::filesystem::remove(replaced);
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      state.SkipWithError(qPrintable(name + " failed: " + p.readAllStandardError()));
      break;
    }
  }
  state.counters["cpu_s"] =
      (childCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(replaced));
}

// The whole-process pair a user sees: torvane-cli writing the schedule's job file, and vemo
// turning that job file into a PDF, as torvane-cli report --pdf runs them one after the other.
void BM_ScheduleJobFileProcess236Debts(benchmark::State& state) {
  const std::string json = benchFolder() + "/plan236.json";
  QFile file(QString::fromStdString(json));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(planToJson(plan().info)).toJson()) < 0) {
    state.SkipWithError("cannot write the plan");
    return;
  }
  file.close();
  const std::string job = benchFolder() + "/process.vmc";
  runProgram(
      state, "torvane-cli",
      {"report", "schedule", QString::fromStdString(json), "--job", QString::fromStdString(job)},
      job);
}
BENCHMARK(BM_ScheduleJobFileProcess236Debts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SchedulePdf236Debts(benchmark::State& state) {
  const std::string job = benchFolder() + "/schedule.vmc";
  const std::string pdf = benchFolder() + "/schedule.pdf";
  writeReport(job, false);
  runProgram(state, "vemo",
             {QStringLiteral("--pdf"), QString::fromStdString(pdf), QString::fromStdString(job)},
             pdf);
}
BENCHMARK(BM_SchedulePdf236Debts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
