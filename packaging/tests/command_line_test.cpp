// The programs' own command lines, run with a clean environment and no display: help and
// version to standard output with exit 0, a wrong command line to standard error with exit 2.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

namespace {

// Defaults stay when run returns {}, so a crashed program shows exit code -1, which no row
// expects.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// The program gets only HOME and TMPDIR, both pointing at a fresh temporary folder, so no user
// settings or display reach it. It waits up to 30 seconds for the program to finish.
Outcome run(const QString& program, const QStringList& args) {
  // The folder is deleted when run returns, after the process has finished.
  QTemporaryDir home;
  QProcessEnvironment clean;  // empty: no DISPLAY, no QT_QPA_PLATFORM
  clean.insert("HOME", home.path());
  clean.insert("TMPDIR", home.path());
  QProcess p;
  p.setProcessEnvironment(clean);
  p.start(program, args);
  // A timeout is recorded as a failure, but the outcome is still read so later checks can show
  // what was printed.
  EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
  // A crash or kill yields the default Outcome rather than a meaningless exit code.
  if (p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// One table row; name serves both as the test's name and in PrintTo.
struct Case {
  const char* name;
  const char* program;
  QStringList args;
  int exitCode;
  const char* shown;  // expected in standard output when exit is 0, else in standard error
};

// Rows show by name in failures, not as bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Each Case row becomes one instance of the test below, named by its name field.
class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersOnTheRightStreamWithTheRightCode) {
  const Case& c = GetParam();
  const Outcome r = run(QString::fromUtf8(c.program), c.args);
  // Standard error is printed on mismatch because it usually says why the program exited as it
  // did.
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
  // Exit 0 means the answer belongs on standard output; any other code means standard error.
  const QString& shownOn = c.exitCode == 0 ? r.out : r.err;
  const QString& quiet = c.exitCode == 0 ? r.err : r.out;
  EXPECT_TRUE(shownOn.contains(QString::fromUtf8(c.shown)))
      << "out: " << r.out.toStdString() << "\nerr: " << r.err.toStdString();
  // The other stream must stay empty, so help sent to standard error or an error sent to standard
  // output fails the row.
  EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    testing::Values(
        Case{"PlannerHelp", TORVANE_PROGRAM, {"--help"}, 0, "usage: torvane"},
        Case{"PlannerVersion", TORVANE_PROGRAM, {"--version"}, 0, "torvane " TORVANE_VERSION},
        Case{"ViewerHelp", VEMO_PROGRAM, {"--help"}, 0, "usage: vemo JOBFILE"},
        Case{"ViewerShortHelp", VEMO_PROGRAM, {"-h"}, 0, "vemo --help | --version"},
        Case{"ViewerVersion", VEMO_PROGRAM, {"--version"}, 0, "vemo " TORVANE_VERSION},
        Case{"ViewerWithoutArguments", VEMO_PROGRAM, {}, 2, "usage: vemo JOBFILE"},
        Case{"ViewerPdfWithoutJob", VEMO_PROGRAM, {"--pdf", "x.pdf"}, 2, "needs an output"},
        Case{"CliHelp", TORVANE_CLI, {"--help"}, 0, "  torvane-cli report schedule|summary"},
        Case{"CliShortHelp", TORVANE_CLI, {"-h"}, 0, "  torvane-cli calc"},
        Case{"CliHelpCommandAlone", TORVANE_CLI, {"help"}, 0, "  torvane-cli schedule"},
        Case{"CliVersion", TORVANE_CLI, {"--version"}, 0, "torvane-cli " TORVANE_VERSION},
        Case{"CliHelpOnACommand", TORVANE_CLI, {"help", "balances"}, 0,
             "usage: torvane-cli balances PLAN.json|FILE [--csv]\nWhat is still owed"},
        Case{"CliCommandAsksForHelp", TORVANE_CLI, {"report", "x.json", "--help"}, 0,
             "usage: torvane-cli report schedule|summary"},
        Case{"CliWithoutArguments", TORVANE_CLI, {}, 2, "usage: torvane-cli COMMAND"},
        Case{"CliUnknownCommand", TORVANE_CLI, {"frobnicate"}, 2,
             "unknown command \"frobnicate\"\nusage: torvane-cli COMMAND"},
        Case{"CliHelpOnAnUnknownCommand", TORVANE_CLI, {"help", "frobnicate"}, 2,
             "unknown command \"frobnicate\""},
        Case{"CliHelpOnTwoCommands", TORVANE_CLI, {"help", "calc", "check"}, 2,
             "one command only"},
        Case{"CliBadOption", TORVANE_CLI, {"schedule", "x.json", "--bogus"}, 2,
             "unknown option \"--bogus\"\nusage: torvane-cli schedule PLAN.json|FILE"},
        Case{"CliHelpNamesTheOptions", TORVANE_CLI, {"help", "goal"}, 0,
             "\noptions:\n  --by YYYY-MM          The month by which"},
        Case{"CliOptionWithoutItsValue", TORVANE_CLI, {"goal", "x.json", "--by"}, 2,
             "--by takes a value\nusage: torvane-cli goal"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });
// clang-format on

// Every command the listing names has its own help, so a command added to the table is covered.
TEST(CommandLine, EveryListedCommandHasItsHelp) {
  // The listing's command lines start with two spaces and the program name.
  const Outcome listing = run(TORVANE_CLI, {"--help"});
  ASSERT_EQ(listing.exitCode, 0);
  QStringList commands;
  for (const QString& line : listing.out.split('\n'))
    if (line.startsWith("  torvane-cli ")) commands << line.section(' ', 3, 3);
  // A floor on the count keeps a listing that parses to nothing from passing the loop below
  // vacuously.
  ASSERT_GE(commands.size(), 7) << listing.out.toStdString();
  for (const QString& command : commands) {
    const Outcome help = run(TORVANE_CLI, {"help", command});
    EXPECT_EQ(help.exitCode, 0) << command.toStdString();
    // The trailing space requires the usage to name exactly this command followed by its
    // arguments.
    EXPECT_TRUE(help.out.startsWith("usage: torvane-cli " + command + " "))
        << help.out.toStdString();
  }
}

}  // namespace
