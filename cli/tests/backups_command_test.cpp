// backups list|restore, run as the real torvane-cli on the planner's own folder in a temporary
// place; backups are made by the import over the planner's plan, as a save makes them.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Exit code and both output streams of one CLI run.
struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

// The debts text is spliced raw into the array, so callers pass comma-separated debt objects;
// start, income and both plans are fixed.
QByteArray planWith(const char* debts) {
  return QByteArray(R"({"start": "2027-09", "income": 3000,
    "plan1": {"base": 100, "growth": 0, "overrides": []},
    "plan2": {"base": 0, "growth": 0, "overrides": []}, "debts": [)") +
         debts + "]}";
}

class BackupsCommand : public testing::Test {
 protected:
  void SetUp() override {
    // Pointing XDG_DATA_HOME into the temporary folder gives each test its own empty planner
    // folder, so plans, payments and backups never leak between tests.
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
  }
  CliRun cli(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(TORVANE_CLI), args);
    // A run over 30 seconds fails the expectation but still returns whatever output was captured.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  // ASSERT in this void helper ends only the helper, not the calling test, which then carries on
  // with a failed import.
  void import(const QByteArray& json) {
    const QString path = m_dir.filePath(QStringLiteral("plan.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    f.close();
    const CliRun r = cli({QStringLiteral("import"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  QJsonArray backups() {
    const CliRun r = cli({QStringLiteral("backups"), QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Output that is not a JSON object gives an empty array, which a failed list run also yields.
    return QJsonDocument::fromJson(r.out).object()[QStringLiteral("backups")].toArray();
  }
  QStringList debtNames() {
    const CliRun r = cli({QStringLiteral("export")});
    QStringList names;
    for (const auto& d : QJsonDocument::fromJson(r.out).object()[QStringLiteral("debts")].toArray())
      names << d.toObject()[QStringLiteral("name")].toString();
    return names;
  }
  int paymentCount() {
    const CliRun r = cli({QStringLiteral("payments"), QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // payments list prints a top-level JSON array; its size is the count.
    return int(QJsonDocument::fromJson(r.out).array().size());
  }

  // The temporary folder lives as long as the fixture, so every run in one test sees the same
  // data.
  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
};

}  // namespace

TEST_F(BackupsCommand, ListsAndRestoresPlanAndPaymentsTogether) {
  import(planWith(R"({"name": "Visa", "balance": 1000, "payment": -100, "rate": 0.12},
                     {"name": "Car", "balance": 3000.5, "payment": -150, "rate": 0})"));
  // The first import replaces nothing, so no backup exists yet.
  EXPECT_TRUE(backups().isEmpty());
  const CliRun paid = cli({"payments", "add", "Visa", "2027-09", "200"});
  ASSERT_EQ(paid.exitCode, 0) << paid.err.toStdString();
  import(planWith(R"({"name": "Car", "balance": 2000, "payment": -150, "rate": 0})"));
  // The import keeps the payment made against the replaced plan.
  ASSERT_EQ(paymentCount(), 1);

  const QJsonArray listed = backups();
  ASSERT_EQ(listed.size(), 1);
  const QJsonObject first = listed[0].toObject();
  EXPECT_EQ(first[QStringLiteral("debts")].toInt(), 2);
  // 1000 + 3000.5 owed across the two debts of the first plan.
  EXPECT_DOUBLE_EQ(first[QStringLiteral("owed")].toDouble(), 4000.5);
  EXPECT_EQ(first[QStringLiteral("payments")].toInt(), 1);
  // The backup's time is written in UTC, ending in Z.
  EXPECT_TRUE(first[QStringLiteral("when")].toString().endsWith(QLatin1Char('Z')));

  // The payment is removed after the backup: restoring brings plan and payment back together.
  ASSERT_EQ(cli({"payments", "remove", "Visa", "2027-09"}).exitCode, 0);
  const CliRun restored = cli({"backups", "restore", first[QStringLiteral("id")].toString()});
  ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
  // Both debts return, in their original order.
  EXPECT_EQ(debtNames(), (QStringList{"Visa", "Car"}));
  EXPECT_EQ(paymentCount(), 1);
  // What it replaced is kept: one debt, no payments.
  const QString kept =
      QJsonDocument::fromJson(restored.out).object()[QStringLiteral("kept")].toString();
  bool found = false;
  for (const auto& b : backups()) {
    const QJsonObject o = b.toObject();
    if (o[QStringLiteral("id")].toString() != kept) continue;
    found = true;
    EXPECT_EQ(o[QStringLiteral("debts")].toInt(), 1);
    EXPECT_EQ(o[QStringLiteral("payments")].toInt(), 0);
  }
  EXPECT_TRUE(found) << kept.toStdString();
}

TEST_F(BackupsCommand, WrongCommandLinesAndUnknownBackups) {
  import(planWith(R"({"name": "Visa", "balance": 1000, "payment": -100, "rate": 0.12})"));
  // No subcommand, restore with no id, an extra argument and an unknown option each exit 2 with
  // the backups usage.
  for (const QStringList& args : {QStringList{"backups"}, QStringList{"backups", "restore"},
                                  QStringList{"backups", "list", "x"},
                                  QStringList{"backups", "--db", "x", "list"}}) {
    const CliRun r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("usage: torvane-cli backups")) << r.err.toStdString();
  }
  // A well-formed id with no backup, a path-like id and a non-id are all refused with a JSON error
  // and exit 2.
  for (const char* id : {"20270301-100000", "../Marlowen", "nope"}) {
    const CliRun r = cli({"backups", "restore", id});
    EXPECT_EQ(r.exitCode, 2) << id;
    EXPECT_TRUE(QJsonDocument::fromJson(r.err).object().contains(QStringLiteral("error")))
        << r.err.toStdString();
  }
  // None of the refused runs changed the plan.
  EXPECT_EQ(debtNames(), QStringList{"Visa"});
}
