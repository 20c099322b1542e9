// Runs the real torvane-cli on plan files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <sstream>

#include "plan_file_fixture.h"
#include "planner/core/plan_record.h"
#include "planner/storage/password.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

namespace fs = std::filesystem;

namespace {
// Exit status, full standard output and full standard error of one torvane-cli run.
struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// Reads the whole file as raw bytes, CR bytes included.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// plan1's overrides are out of month order ([3, 50] before [1, 20]), so export and schedule show
// them re-sorted; debt B's name holds a comma.
const char* kPlanJson = R"({"start": "2027-09", "income": 3000,
  "plan1": {"base": 100, "growth": 0.05, "overrides": [[3, 50], [1, 20]]},
  "plan2": {"base": 500, "growth": 0, "overrides": []},
  "debts": [{"name": "A", "balance": 1000, "payment": -100, "rate": 0.1},
            {"name": "B, the big one", "balance": 3000, "payment": -150, "rate": 0}]})";

class PlanCli : public PlanFileTest {
 protected:
  // Runs torvane-cli with standard input from `input`; XDG_DATA_HOME is the test's folder.
  CliRun cli(const std::vector<std::string>& args, const std::string& input = "") {
    // Every run reuses the same three files in the test folder, so input is written before forking
    // and the outputs are read only after the child has ended.
    const fs::path in = folder_ / "stdin", out = folder_ / "stdout", err = folder_ / "stderr";
    std::ofstream(in, std::ios::binary) << input;
    const pid_t child = fork();
    // Child: the variable and the redirections are set only here, so the test process keeps its
    // own environment and streams.
    if (child == 0) {
      setenv("XDG_DATA_HOME", folder_.c_str(), 1);
      // Code 126 marks a failed redirection and 127 a failed execv; _exit skips the child's copy
      // of the test's stdio and exit cleanup, so nothing buffered in the parent is flushed twice.
      if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
          !freopen(err.c_str(), "w", stderr))
        _exit(126);
      // argv[0] is the program path and the array must end with nullptr; the const_cast only fits
      // execv's char* signature.
      std::vector<char*> argv{const_cast<char*>(TORVANE_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TORVANE_CLI, argv.data());
      _exit(127);
    }
    int status = 0;
    // Blocks until the child ends; a run killed by a signal fails the expectation, and its
    // WEXITSTATUS is then not meaningful.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), slurp(out), slurp(err)};
  }
  // Writes plan.json in the test folder, replacing any earlier one, and returns its path for use
  // as a command argument.
  std::string writeJson(const std::string& json) {
    const fs::path p = folder_ / "plan.json";
    std::ofstream(p) << json;
    return p.string();
  }
  // A saved plan locked with `password`.
  void writeLockedPlan(const std::string& password) {
    // A start month and one debt: enough for check to report "1 debt" and for export output to
    // contain "Visa".
    Cinfo info;
    info.SetStartDate(std::chrono::year(2030) / 1 / 1);
    info.AddDebt("Visa", 1500, -45, 0.18);
    // The password is set before saving, so the file on disk is locked.
    SetPW(info, password);
    ASSERT_TRUE(SaveInfo(info, file()));
  }
};
}  // namespace

TEST_F(PlanCli, ImportCheckExportAndScheduleAgree) {
  const std::string json = writeJson(kPlanJson);
  // Imports the JSON into the plan file; check must then call it sound with both debts.
  CliRun r = cli({"import", json, file().string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = cli({"check", file().string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, file().string() + ": sound, 2 debts\n");

  r = cli({"export", file().string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The plan comes back as given, its overrides by month.
  QJsonObject expected = QJsonDocument::fromJson(kPlanJson).object();
  QJsonObject plan1 = expected[QStringLiteral("plan1")].toObject();
  plan1[QStringLiteral("overrides")] = QJsonArray{QJsonArray{1, 20}, QJsonArray{3, 50}};
  expected[QStringLiteral("plan1")] = plan1;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object(), expected);

  // For each option set, schedule runs once from the JSON and once from the imported file, and
  // both must print the same schedule.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--csv"}, std::vector<std::string>{"--plan", "2"}}) {
    std::vector<std::string> fromJson{"schedule", json}, fromFile{"schedule", file().string()};
    fromJson.insert(fromJson.end(), options.begin(), options.end());
    // begin() + 1 puts the options before the file name, e.g. {"schedule", "--plan", "2", path},
    // while fromJson has them after it.
    fromFile.insert(fromFile.begin() + 1, options.begin(), options.end());
    const CliRun a = cli(fromJson), b = cli(fromFile);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
  }
}

TEST_F(PlanCli, FileDefaultsToThePlannersOwn) {
  // With no file argument the CLI uses tvpl.ifo in a folder under XDG_DATA_HOME, which cli()
  // points at the test folder.
  const fs::path own = folder_ / "Marlowen" / "tvpl.ifo";
  // Before any import that file is absent: check says so on standard output with code 1.
  CliRun r = cli({"check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, own.string() + ": no such file\n");
  // Import given only the JSON writes the default file, creating its folder.
  ASSERT_EQ(cli({"import", writeJson(kPlanJson)}).code, 0);
  EXPECT_TRUE(fs::exists(own));
  r = cli({"check"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(cli({"export"}).code, 0);
}

TEST_F(PlanCli, CheckNamesTheLineThatFails) {
  struct Case {
    std::vector<std::string> lines;
    int code;
    std::string says;
  };
  const std::vector<std::string> header = {"PASS=",    "VER=2.0",   "SD=7/2031", "NET=3200.5",
                                           "FMB1=250", "FMG1=0.05", "FMT1=",     "FMB2=100",
                                           "FMG2=0",   "FMT2="};
  // Takes a copy, so a case can change one header line without touching the shared header.
  const auto replaced = [](std::vector<std::string> l, size_t at, const std::string& line) {
    l[at] = line;
    return l;
  };
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> l = header;
    l.insert(l.end(), more.begin(), more.end());
    return l;
  };
  // Each case gives the plain lines, check's exit code and the text expected after the file name.
  const Case cases[] = {
      {with({"D0=Visa,1,-1,0", "D1=Car,12x,-250,0"}), 1,
       ": line 12 (D1=) cannot be converted: \"12x\" is not a number\n"},
      {with({"D0=Visa,1,-1,0", ""}), 1, ": line 12 fails its seal\n"},
      {with({"D0=Visa,1,-1,0", "junk"}), 1,
       ": line 12 cannot be converted: the line has no \"=\"\n"},
      {replaced(with({"D0=n,1,1,0"}), 1, "VER=0.01"), 0, ": sound, 1 debt, no plan set up yet\n"},
      // Cut short at a line end: everything there reads, but lines are missing.
      {{"PASS=", "VER=0.01"}, 1, ": damaged: the file ends after line 2, before its first debt\n"},
      {{}, 1, ": damaged: the file is empty\n"},
      // Control characters never reach the terminal; long values are cut short.
      {with({"D\x1b[2J=x,1"}), 1,
       ": line 11 (D\\x1B[2J=) cannot be converted: a debt needs "
       "description,balance,payment,rate\n"},
      {with({"D0=Car," + std::string(70, '7') + "x,-1,0"}), 1,
       ": line 11 (D0=) cannot be converted: \"" + std::string(60, '7') +
           "...\" is not a number\n"},
  };
  for (const Case& c : cases) {
    // Rewrites the whole plan file per case, so nothing carries over between cases.
    writePlainLines(c.lines);
    const CliRun r = cli({"check", file().string()});
    EXPECT_EQ(r.code, c.code);
    // In the last case the value is 70 sevens and an x; the message keeps its first 60 characters
    // and adds "...".
    EXPECT_EQ(r.out, file().string() + c.says);
  }
}

TEST_F(PlanCli, ALockedPlanAsksForItsPasswordThreeTimes) {
  writeLockedPlan("Open=Sesame");
  // check reads a locked plan without asking for the password and reports the lock.
  CliRun r = cli({"check", file().string()});
  EXPECT_EQ(r.out, file().string() + ": sound, 1 debt, locked\n");

  // Two wrong answers (case differs, then a prefix) and the right one last: export succeeds on the
  // third try, and stderr counts the failed tries.
  r = cli({"export", file().string()}, "open=sesame\nOpen\nOpen=Sesame\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Incorrect password\n1 of 3 tries\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Incorrect password\n2 of 3 tries\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Visa"), std::string::npos);

  // Each input fails: three wrong lines before the right one, one wrong line then end of input,
  // and no input at all; both commands exit 2 and print nothing on standard output.
  for (const char* input : {"a\nb\nc\nOpen=Sesame\n", "a\n", ""}) {
    for (const char* command : {"export", "schedule"}) {
      r = cli({command, file().string()}, input);
      EXPECT_EQ(r.code, 2) << command;
      EXPECT_EQ(r.out, "") << command;
      EXPECT_NE(r.err.find("wrong password"), std::string::npos) << r.err;
    }
  }
  // The third failure gets its count as well.
  EXPECT_NE(cli({"export", file().string()}, "a\nb\nc\n").err.find("3 of 3 tries"),
            std::string::npos);
}

TEST_F(PlanCli, ImportOverALockedPlanNeedsItsPasswordAndKeepsTheLock) {
  writeLockedPlan("Open=Sesame");
  // Snapshot of the locked file's bytes, to show that a refused import leaves it untouched.
  const std::string before = readBytes();
  const std::string json = writeJson(kPlanJson);
  // Three wrong passwords: the import stops with code 2 before writing.
  CliRun r = cli({"import", json, file().string()}, "x\ny\nz\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(readBytes(), before);

  r = cli({"import", json, file().string()}, "Open=Sesame\n");
  ASSERT_EQ(r.code, 0) << r.err;
  Cinfo info;
  // LoadInfo gives -1, as for every whole plan in these tests; the debts now come from the JSON,
  // while the old password still matches.
  ASSERT_EQ(LoadInfo(info, file()), -1);
  EXPECT_EQ(info.GetDebtCount(), 2);
  EXPECT_TRUE(CheckPW(info, "Open=Sesame"));
}

TEST_F(PlanCli, ImportRefusesWhatThePlanFileCannotHold) {
  writeLockedPlan("");
  const std::string before = readBytes();
  // 237 debt objects joined by commas, one more than the limit the error names.
  std::string debts;
  for (int i = 0; i < 237; ++i)
    debts +=
        std::string(i ? "," : "") + R"({"name": "d", "balance": 10, "payment": -1, "rate": 0})";
  const std::string json = writeJson(R"({"start": "2027-09", "income": 3000,
      "plan1": {"base": 0, "growth": 0, "overrides": []},
      "plan2": {"base": 0, "growth": 0, "overrides": []}, "debts": [)" +
                                     debts + "]}");
  // The import fails with code 2 and names the limit, and the existing file keeps its bytes.
  const CliRun r = cli({"import", json, file().string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("at most 236 debts"), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(), before);
}

TEST_F(PlanCli, APasswordTypedAtATerminalIsNotEchoed) {
  writeLockedPlan("Hidden=12");
  int master = -1;
  // forkpty gives the child a pseudo-terminal as its standard streams, so the CLI sees a terminal
  // rather than files; the parent talks to it through master.
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The plan path is given explicitly, so the child needs no XDG_DATA_HOME.
    execl(TORVANE_CLI, TORVANE_CLI, "export", file().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  char buf[4096];
  // Wait for the prompt before typing, so the terminal is already quiet.
  while (seen.find("Password: ") == std::string::npos) {
    // A read of zero or less means the child closed the terminal before prompting; the test fails
    // instead of looping forever.
    const ssize_t n = read(master, buf, sizeof buf);
    ASSERT_GT(n, 0) << seen;
    seen.append(buf, static_cast<size_t>(n));
  }
  // 10 bytes: the nine characters of the password plus the newline.
  ASSERT_EQ(write(master, "Hidden=12\n", 10), 10);
  // Collects everything the child writes until read returns zero or an error, after the child's
  // side is closed.
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
    seen.append(buf, static_cast<size_t>(n));
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
  EXPECT_NE(seen.find("Visa"), std::string::npos) << seen;
  // The password text must appear nowhere in what the terminal showed, so it was neither echoed
  // nor printed.
  EXPECT_EQ(seen.find("Hidden"), std::string::npos) << seen;
}

TEST_F(PlanCli, ScheduleOfAPlanFileTakesItsOverridesByMonth) {
  // Index 6 is left empty for plan() to fill with FMT1; both growth lines are 0, so planned
  // amounts stay at their base.
  const std::vector<std::string> header = {"PASS=",  "VER=2.0", "SD=9/2027", "NET=3000", "FMB1=100",
                                           "FMG1=0", "",        "FMB2=0",    "FMG2=0",   "FMT2="};
  // Each call rewrites the file with the given override list and one debt, then runs schedule on
  // it.
  const auto plan = [&](const std::string& fmt1) {
    std::vector<std::string> lines = header;
    lines[6] = "FMT1=" + fmt1;
    lines.push_back("D0=A,5000,-100,0");
    writePlainLines(lines);
    return cli({"schedule", file().string()});
  };
  // Overrides are month,amount pairs split by "~"; the same two pairs in either order must give
  // the same schedule.
  const CliRun given = plan("15,0~3,1200"), sorted = plan("3,1200~15,0");
  ASSERT_EQ(given.code, 0) << given.err;
  EXPECT_EQ(given.out, sorted.out);
  // Months 0 to 2 take base 100 and month 3 takes its override 1200; the month-15 override of 0
  // lies further out.
  EXPECT_NE(given.out.find("\"planned\":[100,100,100,1200,"), std::string::npos) << given.out;

  // A month index of -2 lies before the start month: schedule refuses with code 2 and no output.
  const CliRun before = plan("3,1200~-2,50");
  EXPECT_EQ(before.code, 2);
  EXPECT_EQ(before.out, "");
  EXPECT_NE(before.err.find("Plan 1 has Attack Money for month index -2, before the start month"),
            std::string::npos)
      << before.err;
}

TEST_F(PlanCli, OnlyRegularFilesAreReadAsPlans) {
  // A FIFO with no writer, which an ordinary open for reading would wait on.
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // /dev/zero never ends and the FIFO never gets data, so both must be refused by file type before
  // any read.
  for (const std::string& name : {std::string("/dev/zero"), (folder_ / "fifo").string()}) {
    // check reports on standard output with code 1; the other commands report a JSON error on
    // standard error with code 2.
    CliRun r = cli({"check", name});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, name + ": not a regular file\n");
    for (const auto& args : {std::vector<std::string>{"schedule", name},
                             std::vector<std::string>{"import", name, file().string()}}) {
      r = cli(args);
      EXPECT_EQ(r.code, 2) << args[0];
      EXPECT_EQ(r.err, "{\"error\":\"" + name + ": not a regular file\"}\n") << args[0];
    }
  }
  // The refused import never created the plan file.
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PlanCli, OnlyRegularFilesOrNewOnesAreWritten) {
  const std::string json = writeJson(kPlanJson);
  const fs::path fifo = folder_ / "fifo", link = folder_ / "link", dir = folder_ / "dir";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The symlink points at the FIFO, so following it would write into the FIFO.
  fs::create_symlink(fifo, link);
  fs::create_directory(dir);
  for (const fs::path& target : {fifo, link, dir}) {
    const std::string name = target.string();
    // Each writing command is aimed at each target: import's plan file, and the report outputs
    // named after --job and --pdf.
    for (const auto& args : {std::vector<std::string>{"import", json, name},
                             std::vector<std::string>{"report", "schedule", json, "--job", name},
                             std::vector<std::string>{"report", "summary", json, "--pdf", name}}) {
      const CliRun r = cli(args);
      EXPECT_EQ(r.code, 2) << args[0] << " " << name;
      EXPECT_EQ(r.err, "{\"error\":\"" + name + ": not a regular file\"}\n") << args[0];
    }
  }
  // Every target keeps its type and the directory stays empty, so nothing was written through
  // them.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::symlink_status(link).type(), fs::file_type::symlink);
  EXPECT_TRUE(fs::is_empty(dir));
  // A regular file and a new name are written as before.
  ASSERT_EQ(cli({"import", json, file().string()}).code, 0);
  // The second import overwrites the regular file made by the first.
  EXPECT_EQ(cli({"import", json, file().string()}).code, 0);
}

TEST_F(PlanCli, APlanCutShortIsDamagedForEveryCommand) {
  ASSERT_EQ(cli({"import", writeJson(kPlanJson), file().string()}).code, 0);
  // Bytes of a whole file as import saves it, to be cut below.
  const std::string whole = readBytes();
  // `head -n 12`: the header and the first of the two debts.
  size_t at = 0;
  // Each find moves past the next line feed, so at ends just after the twelfth line.
  for (int line = 0; line < 12; ++line) at = whole.find('\n', at) + 1;
  writeBytes(whole.substr(0, at));
  // The same reason text appears in check's standard output and inside the JSON error of the other
  // commands.
  const std::string says =
      file().string() + ": damaged: the file ends after line 12, without the closing line every "
                        "save writes";
  CliRun r = cli({"check", file().string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, says + "\n");
  // export and schedule refuse a cut file with code 2 instead of using the lines that did read.
  for (const char* command : {"export", "schedule"}) {
    r = cli({command, file().string()});
    EXPECT_EQ(r.code, 2) << command;
    EXPECT_EQ(r.err, "{\"error\":\"" + says + "\"}\n") << command;
  }
}
