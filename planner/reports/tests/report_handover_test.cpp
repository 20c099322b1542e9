// How the reports reach the engine and the viewer: binding failures, start failures, preview
// and print hand-over, and the PDF the real viewer makes of a report.
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "planner/core/snowball.h"
#include "planner/reports/tests/report_test_support.h"

using namespace torvane;

namespace {

using namespace vemo::jobfile;

// One way the engine binding can fail. bind supplies the binding the settings will use,
// jobFileExists says whether a file is placed at the job path beforehand, and message is the text
// each report is expected to report.
struct FailureCase {
  const char* name;
  VemoBinding (*bind)();
  bool jobFileExists;
  const char* message;
};

// The three expected results are -10 for a library path that does not exist, -11 for a library
// that loads but lacks the engine's calls, and -3 for the built engine when the job file is
// already there.
const FailureCase kFailures[] = {
    {"no library", [] { return bindVemo32From({"/nonexistent/libvemo32.so"}); }, false,
     "Unable to initialize the print/preview engine. Error: -10"},
    {"a library without the calls", [] { return bindVemo32From({"libm.so.6"}); }, false,
     "Unable to initialize the print/preview engine. Error: -11"},
    {"job file exists", builtEngine, true,
     "Unable to initialize the print/preview engine. Error: -3"},
};

class ReportHandover : public ReportTest {};

TEST_F(ReportHandover, AnEngineThatCannotStartIsReportedAndNothingIsWritten) {
  const Cinfo info = testPlan("september");
  const Cdyninfo dyn = computed(info);
  // Both reports run for each case, and each must report the message once, so messages holds
  // exactly two copies.
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    const std::string path = jobPath("failing");
    // The file left by an earlier case is removed first, so only a case with jobFileExists starts
    // with a file.
    std::filesystem::remove(path);
    if (c.jobFileExists) std::ofstream(path) << "mine";
    PrintSettings s = settings(path);
    s.bind = c.bind;
    messages.clear();
    Cprint(s).PaymentSch(info, dyn, false);
    Cprint(s).SummaryPrint(info, dyn, true, false);
    EXPECT_EQ(messages, (std::vector<std::string>{c.message, c.message}));
    // A file that was already there is left in place, and no case creates one.
    EXPECT_EQ(std::filesystem::exists(path), c.jobFileExists);
  }
  // A result that is not negative is written with a blank where the minus would stand.
  EXPECT_EQ(engineStartMessage(0), "Unable to initialize the print/preview engine. Error:  0");
}

// Two inputs that must not reach the engine: a plan that SnowBall rejects with PlanError, which
// gives kNothingToPrint, and a budget with no debts, which gives kNoDebtsToPrint.
TEST_F(ReportHandover, APlanTheEngineRefusedLeavesNothingToPrint) {
  Cinfo never;
  never.SetStartDate(std::chrono::year{2027} / 1 / 1);
  never.AddDebt("Never", 1000, -5, 0.2);
  Cdyninfo refused;
  // refused is whatever SnowBall left behind when it threw; both cases pass it to the reports.
  EXPECT_THROW(Ccalc().SnowBall(never, refused, true), PlanError);
  const Cinfo empty;
  const std::string path = jobPath("nothing");
  const std::pair<const Cinfo*, std::string> cases[] = {{&never, kNothingToPrint},
                                                        {&empty, kNoDebtsToPrint}};
  for (const auto& [info, message] : cases) {
    messages.clear();
    Cprint(settings(path)).PaymentSch(*info, refused, false);
    Cprint(settings(path)).SummaryPrint(*info, refused, true, false);
    EXPECT_EQ(messages, (std::vector<std::string>{message, message}));
    // Neither report opens a document, so no job file appears at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(ReportHandover, PreviewAndPrintHandTheJobFileToTheViewerToDeleteAfterUse) {
  const Cinfo info = testPlan("september");
  const Cdyninfo dyn = computed(info);
  PrintSettings s = settings("");
  // With an empty job path and no endMode, the job files land in tmpDir, named in creation order:
  // vmc00001.vmc and then vmc00002.vmc.
  s.endMode.reset();
  Cprint(s).PaymentSch(info, dyn, false);
  Cprint(s).SummaryPrint(info, dyn, true, true);
  ASSERT_TRUE(messages.empty());
  const std::string first = tmpDir() + "/vmc00001.vmc";
  const std::string second = tmpDir() + "/vmc00002.vmc";
  auto runs = viewerRuns(2);
  // The two viewer runs may be recorded in either order, so they are sorted by their last
  // argument, the file path; the preview's path then comes first.
  std::sort(runs.begin(), runs.end(),
            [](const auto& a, const auto& b) { return a.back() < b.back(); });
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{first}, {"-P", second}}));
  // The stand-in viewer leaves the files; the header tells a real one to delete them.
  const JobHeader preview = readJobFile(first).document.value().header;
  const JobHeader print = readJobFile(second).document.value().header;
  // The preview and print headers differ in endMode only; both carry the same deleteAfterUse
  // value.
  EXPECT_EQ(preview.endMode, 4);
  EXPECT_EQ(print.endMode, 5);
  EXPECT_EQ(preview.deleteAfterUse, 4);
  EXPECT_EQ(print.deleteAfterUse, 4);
  EXPECT_EQ(fixedText(preview.title), "Payment Schedule");
  EXPECT_EQ(fixedText(print.title), "Summary Report");
}

TEST_F(ReportHandover, TheReportReturnsWhileTheViewerIsStillRunning) {
  // This viewer records its arguments only once the test has got control back, so a report
  // that waited for it would never return.
  const std::string release = tmpDir() + "/release";
  // The script checks for the release file every 0.05 seconds. It writes its arguments under a
  // temporary name and renames the file afterwards, so a reader never sees half a record. The
  // record goes to the directory named by VEMO_TEST_RECORD.
  const std::string viewer = tmpDir() + "/slow-viewer.sh";
  std::ofstream(viewer)
      << "#!/bin/sh\n"
         "while [ ! -e '" +
             release +
             "' ]; do sleep 0.05; done\n"
             "printf '%s\\n' \"$@\" > \"$VEMO_TEST_RECORD/slow.tmp\" && "
             "mv \"$VEMO_TEST_RECORD/slow.tmp\" \"$VEMO_TEST_RECORD/slow.args\"\n";
  // owner_all replaces the file's permissions, which makes the script executable by its owner.
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  ::setenv("VEMO_VIEWER", viewer.c_str(), 1);

  const Cinfo info = testPlan("september");
  PrintSettings s = settings("");
  s.endMode.reset();
  Cprint(s).PaymentSch(info, computed(info), false);
  // While the viewer waits for the release file, no run has been recorded, yet PaymentSch has
  // already returned.
  EXPECT_TRUE(viewerRuns(0).empty());
  std::ofstream(release) << "go";
  // Once released, the viewer records exactly one run, whose only argument is the first job file.
  EXPECT_EQ(viewerRuns(1), (std::vector<std::vector<std::string>>{{tmpDir() + "/vmc00001.vmc"}}));
}

TEST_F(ReportHandover, AViewerThatFailsIsSaidAndTheJobFileGoes) {
  // A viewer the dynamic linker cannot start ends at once with 127; a program that is not
  // there, or not executable, cannot be started at all.
  const std::string failing = tmpDir() + "/failing-viewer.sh";
  std::ofstream(failing) << "#!/bin/sh\nexit 127\n";
  std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
  const std::string notExecutable = tmpDir() + "/plain-file";
  // This file is never given execute permission, so it cannot be started even though it begins
  // with a shebang.
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  // Each viewer is paired with the result the hand-over should report for it: the script that
  // exits with 127 gives VP_VIEWER_FAILED, and the other two give VP_VIEWER_NOT_STARTED.
  const struct {
    std::string viewer;
    int16_t result;
  } cases[] = {{failing, VP_VIEWER_FAILED},
               {tmpDir() + "/no-such-viewer", VP_VIEWER_NOT_STARTED},
               {notExecutable, VP_VIEWER_NOT_STARTED}};
  const Cinfo info = testPlan("september");
  const Cdyninfo dyn = computed(info);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewer);
    ::setenv("VEMO_VIEWER", c.viewer.c_str(), 1);
    messages.clear();
    PrintSettings s = settings("");
    s.endMode.reset();
    Cprint(s).PaymentSch(info, dyn, false);
    Cprint(s).SummaryPrint(info, dyn, true, true);
    // The expected text comes from viewerFailureMessage for the case's result, and both the
    // preview and the print must report it.
    const std::string said = viewerFailureMessage(c.result);
    EXPECT_TRUE(said.starts_with("The report could not be shown: ")) << said;
    EXPECT_EQ(messages, (std::vector<std::string>{said, said}));
    // The files held the plan's figures; no viewer is left to delete them.
    for (const auto& e : std::filesystem::directory_iterator(tmpDir()))
      EXPECT_NE(e.path().extension(), ".vmc") << e.path();
  }
}

// The text of a report as the real viewer renders it to PDF.
QString pdfText(const std::string& job, const std::string& pdf) {
  // Runs the real viewer with --pdf, then the output path, then the job file. A wait longer than
  // 60 seconds or a nonzero exit code fails the test, and the viewer's standard error is shown
  // with the failure.
  QProcess vemo;
  vemo.start(QStringLiteral(VEMO_PROGRAM),
             {QStringLiteral("--pdf"), QString::fromStdString(pdf), QString::fromStdString(job)});
  EXPECT_TRUE(vemo.waitForFinished(60000));
  EXPECT_EQ(vemo.exitCode(), 0) << vemo.readAllStandardError().toStdString();
  // pdftotext -layout writes its text to standard output ("-"). EXPECT failures do not stop the
  // function, so whatever was read is still returned.
  QProcess text;
  text.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
  EXPECT_TRUE(text.waitForFinished(30000));
  return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(ReportHandover, TheViewerRendersBothReportsToSearchableText) {
  const Cinfo info = testPlan("september");
  const Cdyninfo dyn = computed(info);
  // Both reports write to named job paths with NoView false, so the job files remain for the
  // viewer to render.
  Cprint(settings(jobPath("schedule"))).PaymentSch(info, dyn, false);
  Cprint(settings(jobPath("summary"))).SummaryPrint(info, dyn, true, false);

  const QString schedule = pdfText(jobPath("schedule"), tmpDir() + "/schedule.pdf");
  for (const char* expected :
       {"Payment Schedule", "Report Date:", "Jan", "Dec", "2027", "2030", "Attack Money",
        "Paid Off", "Car loan", "$210.00", "confirm minimum payment on statement", "page 1"}) {
    EXPECT_TRUE(schedule.contains(QLatin1String(expected))) << expected;
  }
  const QString summary = pdfText(jobPath("summary"), tmpDir() + "/summary.pdf");
  for (const char* expected : {"Summary Report", "If you made minimum payments",
                               "\"Marlowen\" program", "Debt Ratio:", "Summary of Debts",
                               "Annual Interest", "Payoff Date", "$11,250.00", "$295.00"}) {
    EXPECT_TRUE(summary.contains(QLatin1String(expected))) << expected;
  }
}

}  // namespace
