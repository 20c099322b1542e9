// torvane-cli report: the planner's report code run by the real program, in the engine's test
// environment (TMPDIR, profile and a stand-in viewer that must never be started here).
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "planner/reports/tests/job_listing.h"
#include "planner/reports/tests/report_test_support.h"

using namespace torvane;

namespace {

// Runs the built program's report command in the report tests' environment from ReportTest. It
// checks the job files it writes against stored references, that a PDF render leaves no job file
// or temporary folder behind, and that a plan or command line it cannot print exits 2 without
// output. CliRun keeps only the exit code and standard error, because reports go to files named on
// the command line. plan() finds the shared test plans, and out() places outputs in the test's
// temporary folder.
struct CliRun {
  int exitCode;
  std::string err;
};

class ReportCommand : public ReportTest {
 protected:
  // Every run is given "report" first. The wait is 60 seconds, since a PDF run renders a whole
  // document.
  CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TORVANE_CLI), QStringList{QStringLiteral("report")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardError().toStdString()};
  }
  // Builds the path of a named plan in the shared test plans folder, for example "september" gives
  // september.json.
  static QString plan(const char* name) {
    return QStringLiteral(TORVANE_TEST_PLANS "/%1.json").arg(QLatin1String(name));
  }
  QString out(const char* name) const { return QString::fromStdString(tmpDir() + "/" + name); }
};

TEST_F(ReportCommand, WritesTheJobFileThePlannerWouldDrawWithoutStartingAViewer) {
  // An earlier output of the same name is replaced.
  std::ofstream(out("schedule.vmc").toStdString()) << "old";
  // The job file must replace the earlier "old" file and list the same as the stored
  // schedule_september reference.
  const CliRun run = cli({QStringLiteral("schedule"), plan("september"), QStringLiteral("--job"),
                          out("schedule.vmc")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  expectMatchesReference(listJobFile(out("schedule.vmc").toStdString()), "schedule_september");

  ASSERT_EQ(cli({QStringLiteral("summary"), plan("september"), QStringLiteral("--plan"),
                 QStringLiteral("2"), QStringLiteral("--job"), out("summary.vmc")})
                .exitCode,
            0);
  expectMatchesReference(listJobFile(out("summary.vmc").toStdString()), "summary_september_plan2");
  // Neither job run may start a viewer.
  EXPECT_TRUE(viewerRuns(0).empty());
}

TEST_F(ReportCommand, RendersAPdfAndRemovesItsJobFile) {
  // The thirty_debts plan is rendered to a PDF, which pdfinfo must report as two pages.
  const CliRun run = cli({QStringLiteral("summary"), plan("thirty_debts"), QStringLiteral("--pdf"),
                          out("summary.pdf")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {out("summary.pdf")});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           2"));
  // The job file and its folder are gone.
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmpDir())) {
    EXPECT_NE(e.path().extension(), ".vmc") << e.path();
    EXPECT_FALSE(e.path().filename().string().starts_with("qt_temp")) << e.path();
  }
}

TEST_F(ReportCommand, RefusesWhatItCannotPrint) {
  const QString broken = out("broken.json");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The only debt pays 5 a month on 1000 at 0.2 a year, below one month's interest of 1000 × 0.2 /
  // 12 ≈ 16.67.
  f.write(R"({"start": "2027-01", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []},
    "debts": [{"name": "Never", "balance": 1000, "payment": -5, "rate": 0.2}]})");
  f.close();
  const CliRun refused =
      cli({QStringLiteral("schedule"), broken, QStringLiteral("--job"), out("x.vmc")});
  EXPECT_EQ(refused.exitCode, 2);
  // The refusal is printed to standard error as a JSON object whose error names the debt.
  const QJsonObject error =
      QJsonDocument::fromJson(QByteArray::fromStdString(refused.err)).object();
  EXPECT_TRUE(error.value(QStringLiteral("error")).toString().contains(QLatin1String("Never")))
      << refused.err;
  // No job file is written for a refused plan.
  EXPECT_FALSE(std::filesystem::exists(out("x.vmc").toStdString()));

  // Usage errors: no report kind, both outputs, neither output.
  for (const QStringList& args :
       {QStringList{plan("september"), QStringLiteral("--job"), out("y.vmc")},
        QStringList{QStringLiteral("schedule"), plan("september"), QStringLiteral("--job"),
                    out("y.vmc"), QStringLiteral("--pdf"), out("y.pdf")},
        QStringList{QStringLiteral("summary"), plan("september")}}) {
    const CliRun usage = cli(args);
    EXPECT_EQ(usage.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_NE(usage.err.find("usage: torvane-cli report"), std::string::npos) << usage.err;
  }
}

}  // namespace
