// Runs the real torvane-cli on plan files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

#include "cmake/under_asan.h"
#include "planner/core/snowball.h"

using namespace torvane;

namespace {

// 256 << 20 is 268,435,456 bytes, a 256 MiB address-space limit.
constexpr rlim_t kAddressSpace = 256u << 20;

struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

// Runs with the inherited environment and also fails the test when the CLI is killed by a signal
// rather than exiting.
CliRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TORVANE_CLI), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

class Schedule : public testing::Test {
 protected:
  // Each call writes a new file, plan1.json, plan2.json and so on, so earlier paths stay valid;
  // the file is closed when f goes out of scope, before the caller runs the CLI on it.
  QString write(const QByteArray& json) {
    QString path = dir.filePath(QStringLiteral("plan%1.json").arg(++files));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    return path;
  }
  // A schedule counts as succeeding only with exit 0 and nothing at all on stderr.
  QJsonObject schedule(const QByteArray& json, const QStringList& extra = {}) {
    const CliRun r = cli(QStringList{QStringLiteral("schedule"), write(json)} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
  }
  // Runs a failing schedule and answers the message of its {"error": ...}.
  std::string refusal(const QByteArray& json) {
    // A refusal must exit 2 and print nothing on stdout, the error going to stderr as JSON.
    const CliRun r = cli({QStringLiteral("schedule"), write(json)});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    return QJsonDocument::fromJson(r.err)
        .object()
        .value(QStringLiteral("error"))
        .toString()
        .toStdString();
  }

  QTemporaryDir dir;
  int files = 0;
};

// Two debts without interest, Attack Money 100 in Plan 1 and 500 in Plan 2.
const QByteArray kTwoDebts = R"({"start": "2027-09", "income": 3000,
  "plan1": {"base": 100, "growth": 0, "overrides": []},
  "plan2": {"base": 500, "growth": 0, "overrides": [[0, 0]]},
  "debts": [{"name": "A", "balance": 1000, "payment": -100, "rate": 0},
            {"name": "B, the big one", "balance": 3000, "payment": -150, "rate": 0}]})";

TEST_F(Schedule, PrintsTheWholeComputedPlan) {
  // In Plan 1, A gets its 100 minimum plus 100 Attack Money, so 200 a month clears its 1000 in
  // months 0 to 4; from month 5 its freed 100 joins, making the 200 applied there.
  const QJsonObject s = schedule(kTwoDebts);
  EXPECT_EQ(s[QStringLiteral("plan")].toInt(), 1);
  EXPECT_EQ(s[QStringLiteral("order")].toArray(), (QJsonArray{0, 1}));
  EXPECT_EQ(s[QStringLiteral("horizon")].toInt(), 20);
  EXPECT_EQ(s[QStringLiteral("months")].toInt(), 12);
  EXPECT_EQ(s[QStringLiteral("debt_free")].toString(), QStringLiteral("2028-09"));
  EXPECT_EQ(s[QStringLiteral("saved_interest")].toDouble(), 0);
  const QJsonArray planned = s[QStringLiteral("planned")].toArray();
  const QJsonArray applied = s[QStringLiteral("applied")].toArray();
  // The test fixes planned at horizon + 2 entries and applied at horizon + 1.
  ASSERT_EQ(planned.size(), 22);
  ASSERT_EQ(applied.size(), 21);
  EXPECT_EQ(planned[20].toDouble(), 100);
  EXPECT_EQ(planned[21].toDouble(), 0);
  EXPECT_EQ(applied[4].toDouble(), 100);
  EXPECT_EQ(applied[5].toDouble(), 200);
  EXPECT_EQ(applied[12].toDouble(), 350);

  const QJsonArray debts = s[QStringLiteral("debts")].toArray();
  ASSERT_EQ(debts.size(), 2);
  const QJsonObject a = debts[0].toObject();
  EXPECT_EQ(a[QStringLiteral("position")].toInt(), 0);
  EXPECT_EQ(a[QStringLiteral("name")].toString(), QStringLiteral("A"));
  // Month 4 after 2027-09 is 2028-01, the fifth 200 payment on A.
  EXPECT_EQ(a[QStringLiteral("payoff")].toString(), QStringLiteral("2028-01"));
  EXPECT_EQ(a[QStringLiteral("min_interest")].toDouble(), 0);
  const QJsonArray rowsB = debts[1].toObject()[QStringLiteral("rows")].toArray();
  ASSERT_EQ(rowsB.size(), 12);
  // [principal, payment, cumulative, interest, saved]
  EXPECT_EQ(rowsB[5].toArray(), (QJsonArray{1900, -350, -1100, 0, 0}));
  // 350 a month leaves 150 after month 10, cleared by a 150 payment in month 11 (2028-08); twelve
  // months make debt_free 2028-09.
  EXPECT_EQ(rowsB[11].toArray(), (QJsonArray{0, -150, -3000, 0, 0}));
  EXPECT_EQ(debts[1].toObject()[QStringLiteral("payoff")].toString(), QStringLiteral("2028-08"));
}

TEST_F(Schedule, ComputesTheChosenPlan) {
  const QJsonObject s = schedule(kTwoDebts, {QStringLiteral("--plan"), QStringLiteral("2")});
  EXPECT_EQ(s[QStringLiteral("plan")].toInt(), 2);
  // The override of month 0 replaces Plan 2's 500 with 0 for that month only.
  EXPECT_EQ(s[QStringLiteral("planned")].toArray()[0].toDouble(), 0);
  EXPECT_EQ(s[QStringLiteral("planned")].toArray()[1].toDouble(), 500);
  EXPECT_EQ(s[QStringLiteral("debts")].toArray()[0].toObject()[QStringLiteral("payoff")].toString(),
            QStringLiteral("2027-11"));
}

TEST_F(Schedule, SavedInterestMatchesTheEngineToTheCent) {
  const QJsonObject s = schedule(R"({"start": "2027-01", "income": 0,
    "plan1": {"base": 300, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []},
    "debts": [{"name": "X", "balance": 250, "payment": -25, "rate": 0},
              {"name": "Y", "balance": 50, "payment": -4, "rate": 0},
              {"name": "Z", "balance": 2000, "payment": -40, "rate": 0.18}]})");
  const QJsonObject z = s[QStringLiteral("debts")].toArray()[2].toObject();
  // JSON gives interest and saved interest as negative amounts, checked to the cent.
  EXPECT_EQ(z[QStringLiteral("saved_interest")].toDouble(), -1595.88);
  EXPECT_EQ(z[QStringLiteral("rows")].toArray()[1].toArray()[3].toDouble(), -29.41);
  EXPECT_EQ(s[QStringLiteral("debt_free")].toString(), QStringLiteral("2027-08"));
}

TEST_F(Schedule, CsvHasOneLinePerRow) {
  const CliRun r = cli({QStringLiteral("schedule"), write(kTwoDebts), QStringLiteral("--csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.trimmed().split('\n');
  // One header, five payments on A and twelve on B.
  ASSERT_EQ(lines.size(), 1 + 5 + 12);
  EXPECT_EQ(lines[0], "debt,payment_number,month,payment,balance_after,interest,interest_saved");
  EXPECT_EQ(lines[1], "A,1,2027-09,200.00,800.00,0.00,0.00");
  EXPECT_EQ(lines[12], "\"B, the big one\",7,2028-03,350.00,1550.00,0.00,0.00");
}

// Interest charged and saved are amounts as they are, like the payment; the JSON keeps the signs.
TEST_F(Schedule, CsvGivesInterestChargedAndSavedAsAmounts) {
  const QByteArray plan = R"({"start": "2027-01", "income": 0,
    "plan1": {"base": 300, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []},
    "debts": [{"name": "Z", "balance": 2000, "payment": -40, "rate": 0.18}]})";
  const CliRun r = cli({QStringLiteral("schedule"), write(plan), QStringLiteral("--csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Z's name holds no comma, so its first data line splits into exactly seven fields.
  const QList<QByteArray> first = r.out.split('\n')[1].split(',');
  const QJsonArray row =
      schedule(plan)[QStringLiteral("debts")][0][QStringLiteral("rows")][0].toArray();
  ASSERT_EQ(first.size(), 7);
  // CSV flips the sign of payment, interest and saved interest against the JSON row; the balance
  // keeps its sign.
  EXPECT_EQ(first[3].toDouble(), -row[1].toDouble());  // payment
  EXPECT_EQ(first[4].toDouble(), row[0].toDouble());   // balance after it
  EXPECT_EQ(first[5].toDouble(), -row[3].toDouble());  // interest
  EXPECT_EQ(first[6].toDouble(), -row[4].toDouble());  // interest saved
  EXPECT_GT(first[3].toDouble(), 0);
  EXPECT_GT(first[5].toDouble(), 0);
}

// A name a spreadsheet would run as a formula is written as text: quoted, behind an apostrophe.
TEST_F(Schedule, CsvNamesNeverRunAsFormulas) {
  struct Case {
    const char* json;  // the name as JSON writes it
    const char* cell;  // its cell in the CSV
  };
  // A leading =, +, -, @, tab or carriage return gets an apostrophe and quotes, inner quotes are
  // doubled, and = inside a name is left alone; the json texts are JSON escapes, so "\\tTab" is a
  // tab then Tab.
  const Case cases[] = {
      {"=1+2", "\"'=1+2\""},
      {"+SUM(A1:A9)", "\"'+SUM(A1:A9)\""},
      {"-2+3", "\"'-2+3\""},
      {"@cmd", "\"'@cmd\""},
      {"\\tTab", "\"'\tTab\""},
      {"\\rReturn", "\"'\rReturn\""},
      {"=HYPERLINK(\\\"x\\\",\\\"y\\\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"Car=Van", "Car=Van"},
      {"Visa", "Visa"},
  };
  QByteArray debts;
  for (const Case& c : cases) {
    // Each debt owes 100 with a 100 payment, so it takes exactly one CSV line.
    debts += QByteArray(debts.isEmpty() ? "" : ",") + R"({"name": ")" + c.json +
             R"(", "balance": 100, "payment": -100, "rate": 0})";
  }
  const CliRun r = cli({QStringLiteral("schedule"),
                        write(R"({"start": "2027-01", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []}, "debts": [)" +
                              debts + "]}"),
                        QStringLiteral("--csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One payment each: line k + 1 is the k-th debt's.
  const QList<QByteArray> lines = r.out.split('\n');
  ASSERT_GE(lines.size(), std::size(cases) + 1);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const QByteArray& line = lines[static_cast<qsizetype>(k + 1)];
    // The cell must be followed by payment 1, month 2027-01 and 100.00.
    EXPECT_TRUE(line.startsWith(QByteArray(cases[k].cell) + ",1,2027-01,100.00,"))
        << cases[k].json << " -> " << line.toStdString();
  }
}

// "--opt=value" reads as "--opt value", a negative value included; after "--" nothing is an option.
TEST_F(Schedule, OptionsTakeTheirValueEitherWay) {
  const QString plan = write(kTwoDebts);
  // Each pair gives an option spaced and joined with =, or placed before and after the file, and
  // both runs must print the same nonempty output.
  const QStringList pairs[][2] = {
      {{"schedule", plan, "--plan", "2"}, {"schedule", plan, "--plan=2"}},
      {{"schedule", "--csv", plan}, {"schedule", plan, "--csv"}},
      {{"strategies", plan, "--order", "1,0"}, {"strategies", "--order=1,0", plan}},
      {{"goal", plan, "--by", "2028-03"}, {"goal", plan, "--by=2028-03"}},
      {{"calc", "months", "--pv", "1000", "--payment", "-100"},
       {"calc", "months", "--pv=1000", "--payment=-100"}},
  };
  for (const auto& [spaced, joined] : pairs) {
    const CliRun a = cli(spaced);
    const CliRun b = cli(joined);
    EXPECT_EQ(a.exitCode, 0) << spaced.join(' ').toStdString() << ": " << a.err.toStdString();
    EXPECT_FALSE(a.out.isEmpty());
    EXPECT_EQ(a.out, b.out) << joined.join(' ').toStdString() << ": " << b.err.toStdString();
    EXPECT_EQ(a.exitCode, b.exitCode);
  }
  // Equal output alone could hide both forms being ignored; this checks that --plan=2 really chose
  // Plan 2.
  EXPECT_EQ(QJsonDocument::fromJson(cli({"schedule", plan, "--plan=2"}).out)["plan"].toInt(), 2);

  // After "--" the text "--plan=2" is a file name, so check reports it missing on stdout and exits
  // 1.
  const CliRun word = cli({"check", "--", "--plan=2"});
  EXPECT_EQ(word.exitCode, 1) << word.err.toStdString();
  EXPECT_EQ(word.out, "--plan=2: no such file\n");
}

TEST_F(Schedule, RefusedPlanIsAnErrorNotAHalfSchedule) {
  // 18% a year on 1000 is 15 a month, more than the 10 payment, so the balance never falls.
  const std::string message = refusal(R"({"start": "2027-09", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []},
    "debts": [{"name": "Visa", "balance": 1000, "payment": -10, "rate": 0.18}]})");
  EXPECT_NE(message.find("\"Visa\" will never be paid off"), std::string::npos) << message;
}

TEST_F(Schedule, MalformedPlanNamesTheWrongField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // Each malformed plan's message must name the path of the offending field.
  const Case cases[] = {
      {R"({"start": "2027-09", )", "not JSON"},
      {R"({"income": 0})", "start: missing"},
      {R"({"start": "2027-13"})", "start: expected a month"},
      {R"({"start": "2027-09", "income": "lots"})", "income: expected a number"},
      {R"({"start": "2027-09", "income": 0, "plan1": {"base": 1, "growth": 0, "overrides": [[1.5, 3]]}})",
       "plan1.overrides[0][0]: expected a whole month index from 0"},
      {R"({"start": "2027-09", "income": 0, "plan1": {"base": 1, "growth": 0, "overrides": [[2, 3], [-3, 1200]]}})",
       "plan1.overrides[1][0]: expected a whole month index from 0"},
      {R"({"start": "2027-09", "income": 0, "plan1": {"base": 1, "growth": 0, "overrides": []},
          "plan2": {"base": 0, "overrides": []}})",
       "plan2.growth: missing"},
      {R"({"start": "2027-09", "income": 0, "plan1": {"base": 1, "growth": 0, "overrides": []},
          "plan2": {"base": 0, "growth": 0, "overrides": []},
          "debts": [{"name": "A", "balance": 1, "payment": -1, "rate": 0}, {"name": "B", "balance": "1"}]})",
       "debts[1].balance: expected a number"},
  };
  // Every case goes through refusal, so each also checks exit 2 and empty stdout.
  for (const Case& c : cases) {
    const std::string message = refusal(c.json);
    EXPECT_NE(message.find(c.field), std::string::npos) << c.json << "\n" << message;
  }
}

TEST_F(Schedule, BalancesOfBothPlansAndMinimumsOnly) {
  const CliRun r = cli({QStringLiteral("balances"), write(kTwoDebts)});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject b = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(b[QStringLiteral("start")].toString(), QStringLiteral("2027-09"));
  // Plan 1 falls 350 a month from 4000: 4000 − 11 × 350 = 150 at month 11, 0 at month 12.
  EXPECT_EQ(b[QStringLiteral("plan1")].toArray(),
            (QJsonArray{4000, 3650, 3300, 2950, 2600, 2250, 1900, 1550, 1200, 850, 500, 150, 0}));
  // Plan 2: nothing extra in month 0, then 500 a month; A is gone in month 2, B in month 5.
  EXPECT_EQ(b[QStringLiteral("plan2")].toArray(),
            (QJsonArray{4000, 3750, 3000, 2250, 1500, 750, 0}));
  const QJsonArray minimums = b[QStringLiteral("minimums")].toArray();
  // Balances at the start of each month on minimums only: B alone is left at month 13, 3000 − 13 ×
  // 150 = 1050, and 3000 − 20 × 150 = 0 at month 20.
  ASSERT_EQ(minimums.size(), 21);
  EXPECT_EQ(minimums[13].toDouble(), 1050);
  EXPECT_EQ(minimums[20].toDouble(), 0);

  const CliRun csv = cli({QStringLiteral("balances"), write(kTwoDebts), QStringLiteral("--csv")});
  ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  const QList<QByteArray> lines = csv.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1 + 21);
  EXPECT_EQ(lines[0], "month,plan1,plan2,minimums");
  EXPECT_EQ(lines[1], "2027-09,4000.00,4000.00,4000.00");
  // Month 6 (2028-03): A 1000 − 600 = 400 plus B 3000 − 900 = 2100 gives 2500 on minimums.
  EXPECT_EQ(lines[7], "2028-03,1900.00,0.00,2500.00");
  // Past the end of a plan's shorter array its cells are left empty.
  EXPECT_EQ(lines[14], "2028-10,,,1050.00");
  EXPECT_EQ(lines[21], "2029-05,,,0.00");
}

TEST_F(Schedule, BalancesOfARefusedPlanIsAnError) {
  const CliRun r = cli({QStringLiteral("balances"), write(R"({"start": "2027-09", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []},
    "debts": [{"name": "Visa", "balance": 1000, "payment": -10, "rate": 0.18}]})")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(QJsonDocument::fromJson(r.err).object().contains(QStringLiteral("error")))
      << r.err.toStdString();
}

// The engine walks overrides in stored order: given out of order, month 3's amount was lost.
TEST_F(Schedule, OverridesOutOfMonthOrderCountAsSorted) {
  // Splices the given overrides into Plan 1 of a one-debt plan.
  const auto withOverrides = [](const char* overrides) {
    return QByteArray(R"({"start": "2027-09", "income": 3000,
      "plan1": {"base": 100, "growth": 0, "overrides": )") +
           overrides + R"(},
      "plan2": {"base": 0, "growth": 0, "overrides": []},
      "debts": [{"name": "A", "balance": 5000, "payment": -100, "rate": 0}]})";
  };
  const QJsonObject given = schedule(withOverrides("[[15, 0], [3, 1200]]"));
  // Both orders of the same overrides must give identical schedules.
  EXPECT_EQ(given, schedule(withOverrides("[[3, 1200], [15, 0]]")));
  const QJsonArray planned = given[QStringLiteral("planned")].toArray();
  EXPECT_EQ(planned[2].toDouble(), 100);
  EXPECT_EQ(planned[3].toDouble(), 1200);
  EXPECT_EQ(planned[15].toDouble(), 0);
}

TEST_F(Schedule, APlanLargerThanAPlanFileIsRefused) {
  QByteArray debts;
  // 237 debts, one more than the limit the message names.
  for (int i = 0; i < 237; ++i)
    debts += QByteArray(i ? "," : "") + R"({"name": "d", "balance": 10, "payment": -1, "rate": 0})";
  const std::string message = refusal(R"({"start": "2027-09", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []}, "debts": [)" +
                                      debts + "]}");
  EXPECT_NE(message.find("debts: a plan holds at most 236 debts"), std::string::npos) << message;
}

// 236 debts of 32,000 months each: millions of rows. With too little memory for them the
// schedule says so and exits with 2; it never aborts.
TEST_F(Schedule, RunningOutOfMemoryIsAnErrorNotAnAbort) {
  // Under AddressSanitizer the limit cannot be applied, so the test is skipped.
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address-space limit";
  QByteArray debts;
  // 236 debts of 32000 each at 1 a month take 32000 months apiece: 236 × 32000 = 7,552,000 rows.
  for (int i = 0; i < 236; ++i)
    debts +=
        QByteArray(i ? "," : "") + R"({"name": "d)" + QByteArray::number(i) +
        R"(", "balance": 32000, "payment": -1, "rate": 0})";
  const QString plan = write(R"({"start": "2027-09", "income": 0,
    "plan1": {"base": 0, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []}, "debts": [)" +
                             debts + "]}");
  QProcess p;
  // The modifier runs in the child before the CLI starts, so only the CLI is limited, both soft
  // and hard.
  p.setChildProcessModifier([] {
    // Room for the program and a small plan, far less than the rows need (7.5 million).
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
  });
  p.start(QStringLiteral(TORVANE_CLI), {QStringLiteral("schedule"), plan});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by a signal";
  EXPECT_EQ(p.exitCode(), 2);
  const QByteArray err = p.readAllStandardError();
  EXPECT_TRUE(err.startsWith(R"({"error":"out of memory)")) << err.toStdString();
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());

  // The same limit leaves room for an ordinary plan.
  QProcess small;
  // The same limit must let a small plan succeed, so the failure above comes from the plan's size
  // and not from the limit alone.
  small.setChildProcessModifier([] {
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
  });
  small.start(QStringLiteral(TORVANE_CLI), {QStringLiteral("schedule"), write(kTwoDebts)});
  ASSERT_TRUE(small.waitForFinished(30000));
  EXPECT_EQ(small.exitCode(), 0) << small.readAllStandardError().toStdString();
}

TEST(Cli, MissingFileAndBadArgumentsExitWithTwo) {
  // An unreadable plan file is exit 2, naming the path.
  CliRun r = cli({QStringLiteral("schedule"), QStringLiteral("/nonexistent/plan.json")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("/nonexistent/plan.json: cannot read")) << r.err.toStdString();
  // p.json is never written, so each case passes only when its arguments are refused with usage
  // text and nothing on stdout.
  for (const QStringList& args :
       {QStringList{}, QStringList{QStringLiteral("frobnicate")},
        QStringList{QStringLiteral("schedule")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("p.json"), QStringLiteral("--plan"),
                    QStringLiteral("3")},
        QStringList{QStringLiteral("calc"), QStringLiteral("interest")},
        QStringList{QStringLiteral("calc"), QStringLiteral("pv"), QStringLiteral("--pv"),
                    QStringLiteral("12,5")},
        QStringList{QStringLiteral("calc"), QStringLiteral("pv"), QStringLiteral("--months"),
                    QStringLiteral("40000")},
        QStringList{QStringLiteral("calc"), QStringLiteral("pv"), QStringLiteral("--pv")},
        QStringList{QStringLiteral("calc"), QStringLiteral("pv"), QStringLiteral("--fv=1")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("p.json"),
                    QStringLiteral("--plan=3")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("p.json"), QStringLiteral("--pdf"),
                    QStringLiteral("x.pdf")},
        QStringList{QStringLiteral("balances"), QStringLiteral("p.json"), QStringLiteral("--plan"),
                    QStringLiteral("2")}}) {
    r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("usage")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

// The man page is made from the table --help reads: every command listed has its entry there,
// with its synopsis and every option its help names, and groff reads the page without a warning.
TEST(Cli, ManPageHasEveryCommandAndOption) {
  QFile file(QStringLiteral(TORVANE_CLI_MAN_PAGE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TORVANE_CLI_MAN_PAGE;
  // The page as roff writes it: "\\-" for a minus sign.
  const QString page = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), "-");
  const CliRun listing = cli({QStringLiteral("--help")});
  ASSERT_EQ(listing.exitCode, 0);
  QStringList commands;
  // A listing line starts with two spaces, so splitting on spaces leaves the command name in field
  // 3.
  for (const QByteArray& line : listing.out.split('\n'))
    if (line.startsWith("  torvane-cli ")) commands << QString::fromUtf8(line).section(' ', 3, 3);
  for (const char* command : {"schedule", "payments", "progress", "replan", "calc"})
    EXPECT_TRUE(commands.contains(QLatin1String(command))) << command;
  for (const QString& command : commands) {
    const QString help = QString::fromUtf8(cli({QStringLiteral("help"), command}).out);
    // The synopsis is the first help line after its third space.
    const QString synopsis = help.section('\n', 0, 0).section(' ', 3);
    EXPECT_TRUE(page.contains(".BR " + command + " \" " + synopsis + "\""))
        << command.toStdString() << " has no entry with its synopsis";
    const QStringList options =
        help.section(QStringLiteral("\noptions:\n"), 1).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : options) {
      const QString option = line.trimmed().section(' ', 0, 0);
      EXPECT_TRUE(page.contains(".B " + option + "\n") || page.contains(".BI " + option + " "))
          << command.toStdString() << ": " << option.toStdString() << " is not in the man page";
    }
  }
  QProcess groff;
  // -ww turns on every groff warning and -z discards the output, so any stderr text is a warning.
  groff.start(QStringLiteral("groff"),
              {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
               QStringLiteral("-z"), QStringLiteral(TORVANE_CLI_MAN_PAGE)});
  ASSERT_TRUE(groff.waitForFinished(30000));
  EXPECT_EQ(groff.exitCode(), 0);
  EXPECT_EQ(groff.readAllStandardError().toStdString(), "");
}

TEST(Cli, CalcPrintsTheNumberUnchanged) {
  // 17 significant digits read back as the very same double the engine answered.
  const CliRun r = cli({QStringLiteral("calc"), QStringLiteral("months"), QStringLiteral("--pv"),
                        QStringLiteral("1000"), QStringLiteral("--payment"), QStringLiteral("-100"),
                        QStringLiteral("--rate"), QStringLiteral("12")});
  char expected[64];
  // The CLI's rate 12 reaches the engine as 0.12; %.17g prints enough digits that the text reads
  // back as the same double.
  std::snprintf(expected, sizeof expected, "%.17g\n",
                Ccalc().FinCalc(4, 1000, -100, 0.12, 0, 0).number());
  EXPECT_EQ(r.out.toStdString(), expected);
  // Two digits before the point and fifteen after: 18 characters once the newline is trimmed.
  EXPECT_EQ(r.out.trimmed().size(), 18);  // 17 digits and the point
}

TEST(Cli, CalcPrintsSeventeenDigitsOrTheErrorText) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* out;
    const char* err;
  };
  // Outputs are prefixes; errors exit 1 with a number and comma on stderr, as when 12% on 1000 is
  // 10 a month, exactly the -10 payment.
  const Case cases[] = {
      {{"months", "--pv", "1000", "--payment", "-100", "--rate", "12"}, 0, "10.588644459", ""},
      {{"months", "--pv", "1200", "--payment", "-100"}, 0, "12\n", ""},
      {{"payment", "--pv", "1000", "--rate", "12", "--months", "12"}, 0, "-88.848788", ""},
      {{"pv", "--payment", "-100", "--rate", "12", "--months", "12", "--future", "200"},
       0,
       "1302.99759",
       ""},
      {{"fv", "--payment", "100", "--rate", "10", "--months", "12"}, 0, "1256.5568", ""},
      {{"rate", "--pv", "1000", "--payment", "-100", "--months", "12"}, 0, "0.3507", ""},
      {{"rate", "--pv", "1000", "--payment", "-80", "--months", "12"},
       1,
       "",
       "1001,Rate less than 0\n"},
      {{"months", "--pv", "1000", "--payment", "-10", "--rate", "12"}, 1, "", "1002,"},
      {{"payment", "--pv", "1000", "--rate", "12"}, 1, "", "1003,"},
  };
  for (const Case& c : cases) {
    const CliRun r = cli(QStringList{QStringLiteral("calc")} + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
  }
}

}  // namespace
