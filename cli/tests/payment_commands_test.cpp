// payments, progress and replan, run as the real torvane-cli on a real log in a temporary folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <filesystem>

#include "planner/core/plan_record.h"
#include "planner/storage/plan_file.h"

namespace {

// Runs the built command-line program as a child process against a payment log and a plan, both in
// a fresh temporary folder for each test, and checks exit codes, JSON on standard output and
// messages on standard error. CliRun holds one run's exit code and both output streams. The
// fixture's SetUp points XDG_DATA_HOME into that folder and writes kPlan. payments() puts --db and
// --plan-file in front of each command so every test talks to its own log, and list() reads the
// log back through a separate run. In these tests 0 means done, 2 means refused input or usage,
// and removing an entry that is not there gives 1.
struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

// Two debts; A (1000 at 12 %, minimum 100) gets Plan 1's 100 of Attack Money first.
const QByteArray kPlan = R"({"start": "2027-09", "income": 3000,
  "plan1": {"base": 100, "growth": 0, "overrides": [[4, 300]]},
  "plan2": {"base": 0, "growth": 0, "overrides": []},
  "debts": [{"name": "A", "balance": 1000, "payment": -100, "rate": 0.12},
            {"name": "B, the big one", "balance": 3000, "payment": -150, "rate": 0}]})";

// Each test gets its own fixture, so the temporary folder, the log inside it and the environment
// are never shared between tests.
class PaymentCommands : public testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    // Commands that fall back to the default data location write under this folder, which is
    // deleted with the test; WithoutDbTheLogLivesBesideThePlannersPlan and
    // EmptyFileNamesAreRefusedAndReadingWritesNothing depend on it.
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    m_plan = write(QStringLiteral("plan.json"), kPlan);
  }
  // Returns the full path. The QFile closes when it goes out of scope, after the path is taken, so
  // the bytes are on disk before the caller hands the path to the program. A failed open is
  // recorded, and the test carries on.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(m_dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  // Waits at most 30 seconds. The wait uses EXPECT rather than ASSERT, so a run that hangs still
  // returns whatever it printed, and the caller's own checks then fail with that output.
  CliRun cli(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(TORVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  // payments with this test's log and plan.
  CliRun payments(const QStringList& args) {
    // The caller's arguments come after the shared options, so {"add", "A", ...} runs as payments
    // --db <log> --plan-file <plan> add A ...
    return cli(QStringList{QStringLiteral("payments"), QStringLiteral("--db"), log(),
                           QStringLiteral("--plan-file"), m_plan} +
               args);
  }
  // Names the log but does not create it. list() is also called when nothing has been recorded, so
  // listing a log with no entries must succeed.
  QString log() const { return m_dir.filePath(QStringLiteral("payments.sqlite")); }
  // Lists without --plan-file, since listing needs only the log. A non-zero exit fails the test,
  // and standard output is parsed as a JSON array.
  QJsonArray list() {
    const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("--db"), log(),
                       QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
  }

  // Declared first, so it exists before SetUp uses it; deleting it removes the log, the plan and
  // any written files.
  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  // The plan that payments() passes. ThirtyYearsOfTheLargestPlanImportInOneFile replaces it so its
  // payments run against another plan.
  QString m_plan;
};

// Returns the first debt with that exact name, or an empty object. With an empty object the later
// field reads give 0 or "", so the EXPECT fails instead of the test crashing.
QJsonObject debtNamed(const QJsonArray& debts, const QString& name) {
  for (const auto& d : debts)
    if (d.toObject()[QStringLiteral("name")].toString() == name) return d.toObject();
  return {};
}

}  // namespace

// One payment is added with a note and two are imported from CSV; progress is then read through
// the last recorded month, and one entry is removed.
TEST_F(PaymentCommands, RecordsImportsListsAndTellsProgress) {
  ASSERT_EQ(payments({"add", "A", "2027-09", "200", "--note", "paid early"}).exitCode, 0);
  // The CSV uses CR LF line ends, and its quotes keep the comma inside "B, the big one" as part of
  // the name. The 150.5 checks that a fractional amount survives the import.
  write(QStringLiteral("more.csv"),
        "debt,month,amount\r\n\"B, the big one\",2027-09,150\r\nA,2027-10,150.5\r\n");
  const CliRun imported = payments({"import", m_dir.filePath(QStringLiteral("more.csv"))});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();

  const QJsonArray all = list();
  // One row from add and two from the import.
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].toObject()[QStringLiteral("note")].toString(), QStringLiteral("paid early"));
  EXPECT_EQ(all[2].toObject()[QStringLiteral("amount")].toDouble(), 150.5);

  // progress takes the plan as a positional argument and the log through --db.
  const CliRun r = cli({QStringLiteral("progress"), m_plan, QStringLiteral("--db"), log()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject progress = QJsonDocument::fromJson(r.out).object();
  // Expected to be the latest month with any recorded payment, here A's imported October row.
  EXPECT_EQ(progress[QStringLiteral("through")].toString(), QStringLiteral("2027-10"));
  const QJsonArray debts = progress[QStringLiteral("debts")].toArray();
  // A: 1000 + 10 - 200 = 810, then 810 + 8.10 - 150.50 = 667.60; the plan has 618.10.
  const QJsonObject a = debtNamed(debts, QStringLiteral("A"));
  EXPECT_EQ(a[QStringLiteral("balance")].toDouble(), 667.6);
  // The plan pays A 200 a month, its minimum of 100 plus Plan 1's 100 of Attack Money: 810 after
  // September, then 810 + 8.10 - 200 = 618.10 after October.
  EXPECT_EQ(a[QStringLiteral("planned_balance")].toDouble(), 618.1);
  // 200 + 150.5 = 350.5 paid against the planned 2 × 200 = 400. A has paid less than planned and
  // owes more, and status is behind.
  EXPECT_EQ(a[QStringLiteral("paid")].toDouble(), 350.5);
  EXPECT_EQ(a[QStringLiteral("planned_paid")].toDouble(), 400);
  EXPECT_EQ(a[QStringLiteral("status")].toString(), QStringLiteral("behind"));
  // B's October is unrecorded, so unpaid.
  const QJsonObject b = debtNamed(debts, QStringLiteral("B, the big one"));
  // B is at 0 %, so 3000 - 150 = 2850.
  EXPECT_EQ(b[QStringLiteral("balance")].toDouble(), 2850);
  EXPECT_EQ(b[QStringLiteral("status")].toString(), QStringLiteral("behind"));

  // Entries are removed by debt and month. The second removal finds nothing and exits 1, not the 2
  // used for refused input.
  ASSERT_EQ(payments({"remove", "A", "2027-10"}).exitCode, 0);
  EXPECT_EQ(payments({"remove", "A", "2027-10"}).exitCode, 1);
  EXPECT_EQ(list().size(), 2);
}

// Every refusal exits 2 with its reason on standard error and leaves the log holding its one
// earlier entry.
TEST_F(PaymentCommands, BadInputIsRefusedWithNothingWritten) {
  // This entry lets the final count of 1 show that the refusals neither added anything nor cleared
  // the log.
  ASSERT_EQ(payments({"add", "A", "2027-09", "200"}).exitCode, 0);
  write(QStringLiteral("header.csv"), "name,month,amount\nA,2027-10,1\n");
  write(QStringLiteral("row.csv"), "debt,month,amount\nA,2027-10,1\nA,2027-11,-5\n");
  struct Case {
    QStringList args;
    const char* message;
  };
  // Messages are matched against raw standard error, where quotes come escaped, hence \\\" around
  // Z. The plan starts in 2027-09, so 2027-08 is before it. Zero is accepted and -0.01 is below
  // it. 2027/10 uses the wrong separator, and a missing amount gives the usage text.
  const std::vector<Case> cases = {
      {{"add", "Z", "2027-10", "1"}, "no debt named \\\"Z\\\""},
      {{"add", "A", "2027-08", "1"}, "before the plan's start (2027-09)"},
      {{"add", "A", "2040-01", "1"}, "after the plan's end"},
      {{"add", "A", "2027-10", "ten"}, "is not an amount"},
      {{"add", "A", "2027-10", "-0.01"}, "below 0"},
      {{"add", "A", "2027/10", "1"}, "is not a month"},
      {{"import", m_dir.filePath(QStringLiteral("header.csv"))}, "line 1: the header"},
      {{"import", m_dir.filePath(QStringLiteral("row.csv"))}, "line 3: an amount cannot be below 0"},
      {{"add", "A", "2027-10"}, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = payments(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  EXPECT_EQ(list().size(), 1);

  // A log that is not one is refused, and left as it is.
  const QString text = write(QStringLiteral("notes.txt"), "not a log");
  const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("--db"), text,
                     QStringLiteral("--plan-file"), m_plan, QStringLiteral("add"),
                     QStringLiteral("A"), QStringLiteral("2027-10"), QStringLiteral("1")});
  EXPECT_EQ(r.exitCode, 2);
  // A file that is not an SQLite database is refused by name, and the check that follows shows its
  // bytes are untouched.
  EXPECT_TRUE(r.err.contains("not an SQLite database")) << r.err.toStdString();
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "not a log");
}

// Five months of payments are replayed into new balances, and the rest of the plan is written from
// the --from month onward.
TEST_F(PaymentCommands, ReplanWritesTheRestOfThePlanFromTheReplayedBalances) {
  // The January payment is recorded too, but the expected balance is the one entering January, so
  // the new plan starts before the --from month's own payment.
  for (const char* month : {"2027-09", "2027-10", "2027-11", "2027-12", "2028-01"})
    ASSERT_EQ(payments({"add", "A", month, "250"}).exitCode, 0);
  const QString out = m_dir.filePath(QStringLiteral("next.json"));
  // The output path is the last argument.
  const CliRun r = cli({QStringLiteral("replan"), m_plan, QStringLiteral("--from"),
                     QStringLiteral("2028-01"), QStringLiteral("--db"), log(), out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject next = QJsonDocument::fromJson(f.readAll()).object();
  EXPECT_EQ(next[QStringLiteral("start")].toString(), QStringLiteral("2028-01"));
  // A: 1000 -> 760 -> 517.60 -> 272.78 -> 25.51 entering January; B unpaid stays 3000.
  const QJsonArray debts = next[QStringLiteral("debts")].toArray();
  EXPECT_EQ(debtNamed(debts, QStringLiteral("A"))[QStringLiteral("balance")].toDouble(), 25.51);
  EXPECT_EQ(debtNamed(debts, QStringLiteral("B, the big one"))[QStringLiteral("balance")].toDouble(),
            3000);
  // The override of month 4 (January) is now month 0. The list of one override is built by
  // append: QJsonArray{QJsonArray{...}} is a copy of the inner array to clang, not a list of it.
  QJsonArray overrides;
  overrides.append(QJsonArray{0, 300});
  EXPECT_EQ(next[QStringLiteral("plan1")].toObject()[QStringLiteral("overrides")].toArray(),
            overrides);

  // A plan file by any other name, read back by the plan file check.
  const QString file = m_dir.filePath(QStringLiteral("next.ifo"));
  ASSERT_EQ(cli({QStringLiteral("replan"), m_plan, QStringLiteral("--from"),
                 QStringLiteral("2028-01"), QStringLiteral("--db"), log(), file})
                .exitCode,
            0);
  const CliRun check = cli({QStringLiteral("check"), file});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
  EXPECT_TRUE(check.out.contains("2 debts")) << check.out.toStdString();

  // 2027-01 is before the plan's start of 2027-09. The run is refused, and no output file is made.
  const CliRun early = cli({QStringLiteral("replan"), m_plan, QStringLiteral("--from"),
                         QStringLiteral("2027-01"), QStringLiteral("--db"), log(), out + "2"});
  EXPECT_EQ(early.exitCode, 2);
  EXPECT_FALSE(QFile::exists(out + "2"));
}

// import stores the plan in the default data location under XDG_DATA_HOME. payments then needs
// neither --db nor --plan-file and keeps its log next to that plan.
TEST_F(PaymentCommands, WithoutDbTheLogLivesBesideThePlannersPlan) {
  // This is the top-level import of a plan, not payments import.
  ASSERT_EQ(cli({QStringLiteral("import"), m_plan}).exitCode, 0);
  const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("add"), QStringLiteral("A"),
                     QStringLiteral("2027-09"), QStringLiteral("10")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("data/Marlowen/payments.sqlite"))));
  // progress, given only the stored plan file, finds the same log: through 2027-09 shows the
  // earlier add reached it.
  const CliRun p = cli({QStringLiteral("progress"),
                     m_dir.filePath(QStringLiteral("data/Marlowen/tvpl.ifo"))});
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(p.out).object()[QStringLiteral("through")].toString(),
            QStringLiteral("2027-09"));
}

// Each amount is parsed from its decimal text, then rounded half to even to cents.
TEST_F(PaymentCommands, AmountsAreReadAsTypedInDecimal) {
  // Half to even on the decimal value, where binary floating point would give 1 and 3 cents.
  const std::pair<const char*, double> amounts[] = {
      {"0.015", 0.02}, {"0.025", 0.02}, {"0.035", 0.04}, {"1.005", 1.0},
      {"2.0051", 2.01}, {"1,234.5", 1234.5}, {"+7", 7}};
  // One month per amount, so every add is its own entry. This array needs at least as many months
  // as there are amounts.
  const char* months[] = {"2027-09", "2027-10", "2027-11", "2027-12",
                          "2028-01", "2028-02", "2028-03"};
  for (size_t i = 0; i < std::size(amounts); ++i) {
    const CliRun r = payments({"add", "A", months[i], amounts[i].first});
    ASSERT_EQ(r.exitCode, 0) << amounts[i].first << r.err.toStdString();
  }
  const QJsonArray all = list();
  // The list is expected in the order the amounts were added here.
  ASSERT_EQ(all.size(), qsizetype(std::size(amounts)));
  for (size_t i = 0; i < std::size(amounts); ++i)
    EXPECT_EQ(all[qsizetype(i)].toObject()[QStringLiteral("amount")].toDouble(), amounts[i].second)
        << amounts[i].first;

  // A twenty-digit amount is refused as too large.
  const CliRun huge = payments({"add", "A", "2027-09", "12345678901234567890"});
  EXPECT_EQ(huge.exitCode, 2);
  EXPECT_TRUE(huge.err.contains("too large")) << huge.err.toStdString();
  // Exponent notation is not an amount.
  EXPECT_EQ(payments({"add", "A", "2027-09", "1e3"}).exitCode, 2);
}

// An empty file name is refused, and the read-only commands list and progress leave the log's
// bytes unchanged.
TEST_F(PaymentCommands, EmptyFileNamesAreRefusedAndReadingWritesNothing) {
  // An empty value for either option is refused before anything else is done.
  for (const char* option : {"--db", "--plan-file"}) {
    const CliRun r = cli({QStringLiteral("payments"), QString::fromLatin1(option), QString(),
                          QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 2) << option;
    EXPECT_TRUE(r.err.contains("needs a file name")) << r.err.toStdString();
  }
  // No data folder exists, so the refusal came before the default location was touched.
  EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("data"))));

  // An empty file listed is an empty log, and stays an empty file.
  const QString empty = write(QStringLiteral("empty.txt"), "");
  const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("--db"), empty,
                        QStringLiteral("list")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.trimmed(), "[]");
  EXPECT_EQ(QFile(empty).size(), 0);

  // Once a real log exists, list and progress must leave its bytes as they were. SQLite's -wal and
  // -shm companion files must not be left beside it.
  ASSERT_EQ(payments({"add", "A", "2027-09", "200"}).exitCode, 0);
  QFile logFile(log());
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const QByteArray before = logFile.readAll();
  logFile.close();
  EXPECT_EQ(list().size(), 1);
  EXPECT_EQ(cli({QStringLiteral("progress"), m_plan, QStringLiteral("--db"), log()}).exitCode, 0);
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(logFile.readAll(), before);
  for (const char* companion : {"-wal", "-shm"})
    EXPECT_FALSE(QFile::exists(log() + QLatin1String(companion))) << companion;
}

// Every command that would tie a payment or a progress row to the shared name "Visa" is refused.
TEST_F(PaymentCommands, ADebtNameTwoDebtsShareIsRefused) {
  // A plan file written before names had to be unique.
  torvane::Cinfo twins;
  twins.SetStartDate(std::chrono::year{2027} / 9 / 1);
  twins.AddDebt("Visa", 1000, -100, 0.12);
  twins.AddDebt("Visa", 2000, -50, 0.2);
  twins.AddDebt("Car", 5000, -200, 0.05);
  const std::string plan = m_dir.filePath(QStringLiteral("twins.ifo")).toStdString();
  std::string why;
  ASSERT_TRUE(torvane::SaveInfo(twins, plan, &why)) << why;
  const QString planFile = QString::fromStdString(plan);
  // The Car row is valid, so the count of 0 later shows the whole import was refused because of
  // the Visa row.
  write(QStringLiteral("twins.csv"), "debt,month,amount\nCar,2027-09,200\nVisa,2027-09,100\n");

  const QStringList runs[] = {
      {"payments", "--db", log(), "--plan-file", planFile, "add", "Visa", "2027-09", "100"},
      {"payments", "--db", log(), "--plan-file", planFile, "import",
       m_dir.filePath(QStringLiteral("twins.csv"))},
      {"progress", planFile, "--db", log()},
  };
  for (const QStringList& run : runs) {
    const CliRun r = cli(run);
    EXPECT_EQ(r.exitCode, 2) << run.join(' ').toStdString();
    // Either the plural or the singular wording of the message is accepted.
    EXPECT_TRUE(r.err.contains("debts named \\\"Visa\\\"") || r.err.contains("debt named \\\"Visa\\\""))
        << r.err.toStdString();
  }
  EXPECT_EQ(list().size(), 0);
  // Car's name is unique, so the same plan still takes payments for it.
  ASSERT_EQ(cli({"payments", "--db", log(), "--plan-file", planFile, "add", "Car", "2027-09", "1"})
                .exitCode,
            0);
}

TEST_F(PaymentCommands, CsvAsSpreadsheetsWriteIt) {
  // Writes the bytes under the given name and imports that file with this test's log and plan.
  const auto import = [&](const QString& name, const QByteArray& bytes) {
    return payments({"import", write(name, bytes)});
  };
  // A line break inside quotes is part of the field: the row is read whole, and later rows keep
  // their line numbers.
  CliRun r = import(QStringLiteral("break.csv"),
                    "debt,month,amount\n\"B, the\nbig one\",2027-09,1\nA,2027-09,x\n");
  EXPECT_TRUE(r.err.contains("line 2: no debt named \\\"B, the\\nbig one")) << r.err.toStdString();
  r = import(QStringLiteral("later.csv"),
             "debt,month,amount\n\"A\",\"2027-\r\n09\",1\nA,2027-10,x\n");
  // A CR LF inside quotes is kept as well. The row after it is not what gets reported, so line
  // counting survives the embedded break.
  EXPECT_TRUE(r.err.contains("line 2: \\\"2027-\\r\\n09\\\" is not a month")) << r.err.toStdString();
  r = import(QStringLiteral("open.csv"), "debt,month,amount\nA,2027-09,1\n\"A,2027-10,1\n");
  EXPECT_TRUE(r.err.contains("line 3: a quote opened here is never closed")) << r.err.toStdString();
  // Every file had a bad row, so nothing was recorded from any of them.
  EXPECT_EQ(list().size(), 0);

  // Too large a file says the limit.
  const QString big = write(QStringLiteral("big.csv"), "debt,month,amount\n");
  // The file is padded with zero bytes to one byte past 64 MiB (67,108,865 bytes). The message
  // must name the limit.
  std::filesystem::resize_file(big.toStdString(), (64u << 20) + 1);
  r = payments({"import", big});
  EXPECT_TRUE(r.err.contains("larger than 64 MiB")) << r.err.toStdString();
}

// Checks that a single CSV of 84,960 rows imports without hitting a limit.
TEST_F(PaymentCommands, ThirtyYearsOfTheLargestPlanImportInOneFile) {
  // 236 debts, each paid at its minimum for 30 years.
  QJsonArray debts;
  // 36000 paid at 100 a month at 0 % is exactly 360 payments, one for each month from 2027-01 to
  // 2056-12, which the CSV loops cover.
  for (int d = 0; d < 236; ++d)
    debts.append(QJsonObject{{"name", QStringLiteral("Store card number %1 of the family").arg(d)},
                             {"balance", 36000},
                             {"payment", -100},
                             {"rate", 0}});
  const QJsonObject plan{{"start", "2027-01"},
                         {"income", 30000},
                         {"plan1", QJsonObject{{"base", 0}, {"growth", 0}, {"overrides", QJsonArray{}}}},
                         {"plan2", QJsonObject{{"base", 0}, {"growth", 0}, {"overrides", QJsonArray{}}}},
                         {"debts", debts}};
  // The fixture's plan is replaced, so payments() passes this one.
  m_plan = write(QStringLiteral("large.json"), QJsonDocument(plan).toJson());
  QByteArray csv = "debt,month,amount\n";
  for (int year = 2027; year < 2057; ++year)
    for (int month = 1; month <= 12; ++month)
      for (const auto& d : debts)
        csv += d.toObject()[QStringLiteral("name")].toString().toUtf8() +
               QStringLiteral(",%1-%2,100\n").arg(year).arg(month, 2, 10, QLatin1Char('0')).toUtf8();
  // Each row is roughly 47 bytes, about 4 MB in all. That is over 1 MiB and still well under the
  // 64 MiB import limit.
  ASSERT_GT(csv.size(), 1 << 20);
  const CliRun r = payments({"import", write(QStringLiteral("thirty.csv"), csv)});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // 236 debts × 360 months.
  EXPECT_EQ(list().size(), 236 * 360);
}

// A replanned file holds the user's debts, so its permission bits must be owner read and write
// only, whether written as JSON or as .ifo.
TEST_F(PaymentCommands, AReplannedPlanIsPrivateInEveryForm) {
  ASSERT_EQ(payments({"add", "A", "2027-09", "250"}).exitCode, 0);
  for (const char* name : {"next.json", "next.ifo"}) {
    const QString out = m_dir.filePath(QString::fromLatin1(name));
    const CliRun r = cli({QStringLiteral("replan"), m_plan, QStringLiteral("--from"),
                          QStringLiteral("2027-10"), QStringLiteral("--db"), log(), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(out.toLocal8Bit().constData(), &st), 0);
    // Masked to the permission bits, the mode must equal 0600 exactly.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}
