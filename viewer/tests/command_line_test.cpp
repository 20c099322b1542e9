/*
 * Checks parseCommandLine on a table of argument lists, from the engine's one-letter switches and
 * the comma-joined printer form to the viewer's own --pdf and --png, then that incomplete lists
 * give no command and a non-empty error, and finally readPasswordLine on inputs with various line
 * ends, lengths and contents.
 */
#include "viewer/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace vemo::viewer;

TEST(CommandLine, EngineCommandLinesAndOurOwn) {
  struct Case {
    QStringList args;
    ViewerAction action;
    QString job;
    QString printer;
    QString output;
  };
  // The -S cases expect commas to survive inside both the printer name and the job path.
  const std::vector<Case> cases = {
      {{"/tmp/vmc00001.vmc"}, ViewerAction::Preview, "/tmp/vmc00001.vmc", "", ""},
      {{"-P", "/tmp/a.vmc"}, ViewerAction::Print, "/tmp/a.vmc", "", ""},
      {{"-PA", "/tmp/a.vmc"}, ViewerAction::PrintDialog, "/tmp/a.vmc", "", ""},
      {{"-F", "/tmp/a.vmc"}, ViewerAction::Fax, "/tmp/a.vmc", "", ""},
      {{"-E", "/tmp/a.vmc"}, ViewerAction::EMail, "/tmp/a.vmc", "", ""},
      {{"/BV", "/tmp/a.vmc"}, ViewerAction::BackgroundView, "/tmp/a.vmc", "", ""},
      {{"-S", "Office,Laser,/tmp/a,b.vmc"},
       ViewerAction::PrintOn,
       "/tmp/a,b.vmc",
       "Office,Laser",
       ""},
      {{"-S", "PDF,a.vmc"}, ViewerAction::PrintOn, "a.vmc", "PDF", ""},
      // One command-line text, as a shell-less start splits it: the path keeps its spaces.
      {{"-P /tmp/my", "jobs/a.vmc"}, ViewerAction::Print, "/tmp/my jobs/a.vmc", "", ""},
      {{"/tmp/my jobs/a.vmc"}, ViewerAction::Preview, "/tmp/my jobs/a.vmc", "", ""},
      {{"--pdf", "out.pdf", "/tmp/a.vmc"}, ViewerAction::Pdf, "/tmp/a.vmc", "", "out.pdf"},
      {{"--png", "pages", "/tmp/a.vmc"}, ViewerAction::Png, "/tmp/a.vmc", "", "pages"},
  };
  // Every assertion names the argument list, so a failing case is identified in the output.
  for (const Case& c : cases) {
    const ParsedCommand parsed = parseCommandLine(c.args);
    ASSERT_TRUE(parsed.command) << c.args.join(' ').toStdString() << ": "
                                << parsed.error.toStdString();
    EXPECT_EQ(c.action, parsed.command->action) << c.args.join(' ').toStdString();
    EXPECT_EQ(c.job, parsed.command->jobPath) << c.args.join(' ').toStdString();
    EXPECT_EQ(c.printer, parsed.command->printer) << c.args.join(' ').toStdString();
    EXPECT_EQ(c.output, parsed.command->output) << c.args.join(' ').toStdString();
  }
}

TEST(CommandLine, IncompleteCommandsAreRefused) {
  // Refused: no arguments, "-P " with no path, -S without a comma, --pdf with an output but no
  // job, and --png with nothing after it.
  for (const QStringList& args : {QStringList{}, QStringList{"-P "}, QStringList{"-S", "NoComma"},
                                  QStringList{"--pdf", "out.pdf"}, QStringList{"--png"}}) {
    const ParsedCommand parsed = parseCommandLine(args);
    EXPECT_FALSE(parsed.command) << args.join(' ').toStdString();
    EXPECT_FALSE(parsed.error.isEmpty());
  }
}

TEST(CommandLine, PasswordLineFromStandardInput) {
  // A line of exactly kMaxPasswordLine characters is accepted; one more character is refused.
  const std::string longest(kMaxPasswordLine, 'x');
  // Empty input yields an empty password, not an error, while a megabyte of NUL bytes with no line
  // end yields none.
  const struct {
    std::string input;
    std::optional<QString> password;
  } cases[] = {
      {"tiger 7\r\n", QString("tiger 7")},
      {"tiger 7\n", QString("tiger 7")},
      {"tiger 7", QString("tiger 7")},  // no line end before the input ends
      {"first\nsecond\n", QString("first")},
      {"in\rside\n", QString("in\rside")},  // only the CR of the line end goes
      {"", QString("")},
      {longest + "\r\n", QString::fromStdString(longest)},
      {longest + "x\n", std::nullopt},
      {std::string(1 << 20, '\0'), std::nullopt},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    QString error;
    EXPECT_EQ(readPasswordLine(in, error), c.password) << c.input.substr(0, 20);
    // The error text is set exactly when no password comes back.
    EXPECT_EQ(error.isEmpty(), c.password.has_value());
  }
}
