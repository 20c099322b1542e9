// payments, progress and replan, run as the real torvane-cli on a real log in a temporary folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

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

class PaymentCommands : public testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    m_plan = write(QStringLiteral("plan.json"), kPlan);
  }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(m_dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  CliRun cli(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(TORVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  // payments with this test's log and plan.
  CliRun payments(const QStringList& args) {
    return cli(QStringList{QStringLiteral("payments"), QStringLiteral("--db"), log(),
                           QStringLiteral("--plan-file"), m_plan} +
               args);
  }
  QString log() const { return m_dir.filePath(QStringLiteral("payments.sqlite")); }
  QJsonArray list() {
    const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("--db"), log(),
                       QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
  }

  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  QString m_plan;
};

QJsonObject debtNamed(const QJsonArray& debts, const QString& name) {
  for (const auto& d : debts)
    if (d.toObject()[QStringLiteral("name")].toString() == name) return d.toObject();
  return {};
}

}  // namespace

TEST_F(PaymentCommands, RecordsImportsListsAndTellsProgress) {
  ASSERT_EQ(payments({"add", "A", "2027-09", "200", "--note", "paid early"}).exitCode, 0);
  write(QStringLiteral("more.csv"),
        "debt,month,amount\r\n\"B, the big one\",2027-09,150\r\nA,2027-10,150.5\r\n");
  const CliRun imported = payments({"import", m_dir.filePath(QStringLiteral("more.csv"))});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();

  const QJsonArray all = list();
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].toObject()[QStringLiteral("note")].toString(), QStringLiteral("paid early"));
  EXPECT_EQ(all[2].toObject()[QStringLiteral("amount")].toDouble(), 150.5);

  const CliRun r = cli({QStringLiteral("progress"), m_plan, QStringLiteral("--db"), log()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject progress = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(progress[QStringLiteral("through")].toString(), QStringLiteral("2027-10"));
  const QJsonArray debts = progress[QStringLiteral("debts")].toArray();
  // A: 1000 + 10 - 200 = 810, then 810 + 8.10 - 150.50 = 667.60; the plan has 618.10.
  const QJsonObject a = debtNamed(debts, QStringLiteral("A"));
  EXPECT_EQ(a[QStringLiteral("balance")].toDouble(), 667.6);
  EXPECT_EQ(a[QStringLiteral("planned_balance")].toDouble(), 618.1);
  EXPECT_EQ(a[QStringLiteral("paid")].toDouble(), 350.5);
  EXPECT_EQ(a[QStringLiteral("planned_paid")].toDouble(), 400);
  EXPECT_EQ(a[QStringLiteral("status")].toString(), QStringLiteral("behind"));
  // B's October is unrecorded, so unpaid.
  const QJsonObject b = debtNamed(debts, QStringLiteral("B, the big one"));
  EXPECT_EQ(b[QStringLiteral("balance")].toDouble(), 2850);
  EXPECT_EQ(b[QStringLiteral("status")].toString(), QStringLiteral("behind"));

  ASSERT_EQ(payments({"remove", "A", "2027-10"}).exitCode, 0);
  EXPECT_EQ(payments({"remove", "A", "2027-10"}).exitCode, 1);
  EXPECT_EQ(list().size(), 2);
}

TEST_F(PaymentCommands, BadInputIsRefusedWithNothingWritten) {
  ASSERT_EQ(payments({"add", "A", "2027-09", "200"}).exitCode, 0);
  write(QStringLiteral("header.csv"), "name,month,amount\nA,2027-10,1\n");
  write(QStringLiteral("row.csv"), "debt,month,amount\nA,2027-10,1\nA,2027-11,-5\n");
  struct Case {
    QStringList args;
    const char* message;
  };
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
  EXPECT_TRUE(r.err.contains("not an SQLite database")) << r.err.toStdString();
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "not a log");
}

TEST_F(PaymentCommands, ReplanWritesTheRestOfThePlanFromTheReplayedBalances) {
  for (const char* month : {"2027-09", "2027-10", "2027-11", "2027-12", "2028-01"})
    ASSERT_EQ(payments({"add", "A", month, "250"}).exitCode, 0);
  const QString out = m_dir.filePath(QStringLiteral("next.json"));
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

  const CliRun early = cli({QStringLiteral("replan"), m_plan, QStringLiteral("--from"),
                         QStringLiteral("2027-01"), QStringLiteral("--db"), log(), out + "2"});
  EXPECT_EQ(early.exitCode, 2);
  EXPECT_FALSE(QFile::exists(out + "2"));
}

TEST_F(PaymentCommands, WithoutDbTheLogLivesBesideThePlannersPlan) {
  ASSERT_EQ(cli({QStringLiteral("import"), m_plan}).exitCode, 0);
  const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("add"), QStringLiteral("A"),
                     QStringLiteral("2027-09"), QStringLiteral("10")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("data/Marlowen/payments.sqlite"))));
  const CliRun p = cli({QStringLiteral("progress"),
                     m_dir.filePath(QStringLiteral("data/Marlowen/tvpl.ifo"))});
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(p.out).object()[QStringLiteral("through")].toString(),
            QStringLiteral("2027-09"));
}
