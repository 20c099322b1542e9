// report schedule|summary PLAN [--plan 1|2] (--job OUT.vmc | --pdf OUT.pdf): the planner's
// reports for a plan, written as a job file or rendered to PDF by the viewer.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"
#include "planner/storage/output_file.h"

using namespace torvane;

namespace {

// After parse, exactly one of job and pdf is non-empty, and planNo is 1 or 2.
struct ReportArgs {
  bool summary = false;
  std::string plan;
  int planNo = 1;
  std::string job;
  std::string pdf;
};

// Options may stand anywhere and a repeated option keeps its last value. The words must be the
// report kind and then one plan file, for example "summary p.plan --plan 2 --pdf out.pdf".
ReportArgs parse(const std::vector<std::string>& args) {
  ReportArgs r;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--plan") {
      if (!hasValue || (args[i + 1] != "1" && args[i + 1] != "2")) {
        throw UsageError("--plan takes 1 or 2");
      }
      r.planNo = args[++i] == "1" ? 1 : 2;
    } else if (a == "--job" || a == "--pdf") {
      if (!hasValue) throw UsageError(a + " takes a file name");
      (a == "--job" ? r.job : r.pdf) = args[++i];
    } else if (a.starts_with("--")) {
      throw UsageError("unknown option \"" + a + "\"");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty() || (positional[0] != "schedule" && positional[0] != "summary")) {
    throw UsageError("say which report: schedule or summary");
  }
  if (positional.size() != 2) throw UsageError("one plan file");
  // The two emptiness tests are equal when both options or neither is given.
  if (r.job.empty() == r.pdf.empty()) throw UsageError("give either --job or --pdf");
  r.summary = positional[0] == "summary";
  r.plan = positional[1];
  return r;
}

// The viewer beside this program, else on PATH.
QString viewerProgram() {
  // Resolves the running binary through /proc/self/exe, so looking beside it works only where that
  // link exists. Otherwise the PATH is searched, and an empty string means no viewer was found.
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  QString beside = QFileInfo(self).dir().filePath(QStringLiteral("vemo"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("vemo"));
}

}  // namespace

int runReport(const std::vector<std::string>& args) {
  const ReportArgs r = parse(args);
  std::string why;
  const std::string& output = r.pdf.empty() ? r.job : r.pdf;
  // The output is checked before the plan is read, so no password is asked for an output that
  // cannot be written.
  if (!mayWriteOutput(output, why)) return failJson(output + ": " + why);
  const std::optional<Cinfo> plan = readPlanArgument(r.plan, why);
  if (!plan) return failJson(why);
  Cdyninfo dyn;
  try {
    ComputePlan(*plan, dyn, r.planNo == 1);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }

  QTemporaryDir work;
  // A temporary folder is needed only for PDF output; failures after parsing exit with code 3.
  if (!r.pdf.empty() && !work.isValid()) return failJson("cannot make a temporary folder", 3);
  // For PDF, the job file is an intermediate file inside work and is removed with that folder when
  // work goes out of scope.
  const std::string job =
      r.pdf.empty() ? r.job : work.filePath(QStringLiteral("report.vmc")).toStdString();
  // The engine never overwrites; an output named on the command line is replaced.
  std::error_code ignored;
  // Only a regular file is removed; a folder or other kind of entry is left alone, and a failed
  // removal is ignored.
  if (std::filesystem::is_regular_file(job)) std::filesystem::remove(job, ignored);

  std::string engineMessage;
  PrintSettings settings;
  // The engine reports problems through this callback. The last message is kept, and any message
  // at all counts as failure.
  settings.showMessage = [&](const std::string& m) { engineMessage = m; };
  settings.jobFile = job;
  settings.endMode = VP_END_NO_VIEWER;
  Cprint print(std::move(settings));
  if (r.summary) {
    // The summary is told which plan to use; the payment schedule is not.
    print.SummaryPrint(*plan, dyn, r.planNo == 1, false);
  } else {
    print.PaymentSch(*plan, dyn, false);
  }
  if (!engineMessage.empty()) return failJson(engineMessage, 3);
  if (r.pdf.empty()) return 0;

  const QString viewer = viewerProgram();
  if (viewer.isEmpty()) return failJson("the viewer vemo was not found", 3);
  QProcess vemo;
  vemo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  vemo.start(viewer,
             {QStringLiteral("--pdf"), QString::fromStdString(r.pdf), QString::fromStdString(job)});
  // Waits without a time limit. A viewer that fails to start, crashes or exits non-zero is
  // reported as failing to write the PDF.
  if (!vemo.waitForFinished(-1) || vemo.exitStatus() != QProcess::NormalExit ||
      vemo.exitCode() != 0) {
    return failJson("the viewer could not write " + r.pdf, 3);
  }
  return 0;
}
