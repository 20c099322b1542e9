// strategies and goal through the real torvane-cli, held against the reference model and the
// engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "planner/storage/plan_json.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/snowball_oracle.h"
#include "planner/core/tests/strategy_reference.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

// Runs the built program's strategies and goal commands on plans written to a temporary folder,
// and holds their JSON against the engine's own snowball run and against strategy_reference's
// model. cli() also requires a normal exit, so a crash fails even when an exit code is checked.
// json() takes a successful run's standard output, and errorOf() takes a refusal's JSON error from
// standard error. engineOutcome() and engineMonths() turn an engine run into the payoff months,
// interest in cents and month counts that the command's rows must match.
struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

CliRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TORVANE_CLI), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Requires exit 0 and parses standard output as an object. A failed run yields an empty object, so
// its fields then fail the checks.
QJsonObject json(const CliRun& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out).object();
}

// Requires exit 2 with nothing on standard output, and returns the error field of the JSON on
// standard error.
QString errorOf(const CliRun& r) {
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
  return QJsonDocument::fromJson(r.err).object().value(QStringLiteral("error")).toString();
}

// Reads the sample plan that the goal tests also pass to the program by path, so both sides work
// from the same plan.
Cinfo samplePlan() {
  QFile f(QStringLiteral(TORVANE_SAMPLE_PLAN));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return planFromJson(f.readAll());
}

class StrategyCommands : public testing::Test {
 protected:
  // Each call writes a new numbered file, plan1.json, plan2.json and so on, so plans written
  // earlier in a test are never overwritten.
  QString write(const Cinfo& info) {
    QString path = m_dir.filePath(QStringLiteral("plan%1.json").arg(++m_files));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(planToJson(info)).toJson());
    return path;
  }

  QTemporaryDir m_dir;
  int m_files = 0;
};

// A is 1000 at 0 % with a minimum of 100, and B is 3000 at 12 % with a minimum of 150. Plan 1 has
// 100 of Attack Money and Plan 2 has 500.
Cinfo twoDebts() {
  Cinfo info;
  info.SetStartDate(std::chrono::year{2027} / 9 / 1);
  info.AddDebt("A", 1000, -100, 0);
  info.AddDebt("B, the big one", 3000, -150, 0.12);
  info.SetFMbase(100, true);
  info.SetFMbase(500, false);
  return info;
}

TEST_F(StrategyCommands, PrintsEveryRuleAndTheCustomOrder) {
  const QString plan = write(twoDebts());
  // Without --plan the command uses Plan 1 and prints the plan, rate and balance rules.
  QJsonObject s = json(cli({QStringLiteral("strategies"), plan}));
  EXPECT_EQ(s[QStringLiteral("plan")].toInt(), 1);
  QJsonArray rows = s[QStringLiteral("strategies")].toArray();
  ASSERT_EQ(rows.size(), 3);
  const char* rules[] = {"plan", "rate", "balance"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rows[i].toObject()[QStringLiteral("rule")].toString(), QLatin1String(rules[i]));
  // Highest rate first puts B ahead of A.
  EXPECT_EQ(rows[1].toObject()[QStringLiteral("order")].toArray(), (QJsonArray{1, 0}));
  const QJsonObject first = rows[0].toObject();
  EXPECT_EQ(first[QStringLiteral("order")].toArray(), (QJsonArray{0, 1}));
  const QJsonArray debts = first[QStringLiteral("debts")].toArray();
  ASSERT_EQ(debts.size(), 2);
  const QJsonObject a = debts[0].toObject();
  EXPECT_EQ(a[QStringLiteral("name")].toString(), QStringLiteral("A"));
  // A gets 100 + 100 = 200 a month at 0 %, so 1000 takes five payments, in months 0 to 4. Month 4
  // after 2027-09 is 2028-01.
  EXPECT_EQ(a[QStringLiteral("payoff_month")].toInt(), 4);
  EXPECT_EQ(a[QStringLiteral("payoff")].toString(), QStringLiteral("2028-01"));
  EXPECT_EQ(a[QStringLiteral("interest")].toDouble(), 0);
  // months is the last payoff month + 1 and debt_free the month after that payoff.
  const int months = first[QStringLiteral("months")].toInt();
  EXPECT_EQ(months, debts[1].toObject()[QStringLiteral("payoff_month")].toInt() + 1);
  // A is at 0 %, so all the plan's interest is B's.
  EXPECT_EQ(first[QStringLiteral("interest")].toDouble(),
            debts[1].toObject()[QStringLiteral("interest")].toDouble());
  EXPECT_GT(first[QStringLiteral("interest")].toDouble(), 0);

  // With --order a fourth, custom row is added. Its order 1,0 is the rate rule's order, so both
  // rows must have the same debts.
  s = json(cli({QStringLiteral("strategies"), plan, QStringLiteral("--plan"), QStringLiteral("2"),
                QStringLiteral("--order"), QStringLiteral("1,0")}));
  EXPECT_EQ(s[QStringLiteral("plan")].toInt(), 2);
  rows = s[QStringLiteral("strategies")].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[3].toObject()[QStringLiteral("rule")].toString(), QStringLiteral("custom"));
  EXPECT_EQ(rows[3].toObject()[QStringLiteral("order")].toArray(), (QJsonArray{1, 0}));
  EXPECT_EQ(rows[3].toObject()[QStringLiteral("debts")], rows[1].toObject()[QStringLiteral("debts")]);
}

TEST_F(StrategyCommands, BadOrdersAndRefusedPlansExitWithTwo) {
  const QString plan = write(twoDebts());
  // One position too few, a position past the last debt, a repeated position, a non-number, an
  // empty item and an empty list are each a usage error.
  for (const char* order : {"1", "0,2", "0,0", "1,x", "1,,0", ""}) {
    const CliRun r = cli({QStringLiteral("strategies"), plan, QStringLiteral("--order"),
                          QLatin1String(order)});
    EXPECT_EQ(r.exitCode, 2) << order;
    EXPECT_TRUE(r.err.contains("usage")) << order << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  Cinfo never = twoDebts();
  never.AddDebt("Never", 5000, -10, 0.18);
  // A plan the command refuses is reported as a JSON error that quotes the debt's name.
  EXPECT_TRUE(errorOf(cli({QStringLiteral("strategies"), write(never)}))
                  .contains(QStringLiteral("\"Never\"")));
}

// The plan row is the debt page's: the engine's payoff month and interest of every debt.
strategy_reference::Outcome engineOutcome(const Cinfo& info, bool planOne) {
  // Interest is summed in whole cents from each month's kInterest with the sign flipped, and each
  // month is rounded on its own. The row count, less one, is the payoff month, and GetMaxTime is
  // the month count.
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, planOne);
  strategy_reference::Outcome out;
  for (const PayoffEntry& e : Ccalc().DebtOrder(info)) out.order.push_back(e.position);
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    const int rows = static_cast<int>(dyn.GetInfo(d, -1, Cdyninfo::kRowCount).number());
    long long interest = 0;
    for (int16_t k = 0; k < rows; ++k)
      interest -= std::llround(dyn.GetInfo(d, k, Cdyninfo::kInterest).number() * 100);
    out.payoffMonth.push_back(rows - 1);
    out.interest.push_back(interest);
    out.totalInterest += interest;
  }
  out.months = dyn.GetMaxTime();
  return out;
}

// The command's figures are the model's to the cent on a few hundred random plans; the plan row
// is the engine's.
TEST_F(StrategyCommands, MatchTheReferenceOnRandomPlans) {
  // A fixed seed makes the 200 plans the same on every run. Every third plan uses Plan 2.
  std::mt19937_64 gen(424242);
  for (int i = 0; i < 200; ++i) {
    Cinfo info = snowball_oracle::RandomPlan(gen);
    info.SetStartDate(std::chrono::year{2027} / 1 / 1);
    const bool planOne = i % 3 != 0;
    std::vector<int> custom(static_cast<size_t>(info.GetDebtCount()));
    for (size_t d = 0; d < custom.size(); ++d) custom[d] = static_cast<int>(d);
    // The custom order is a random permutation of all debt positions, so it is always a valid
    // --order.
    std::shuffle(custom.begin(), custom.end(), gen);
    QStringList positions;
    for (int p : custom) positions << QString::number(p);
    const CliRun r = cli({QStringLiteral("strategies"), write(info), QStringLiteral("--plan"),
                          QLatin1String(planOne ? "1" : "2"), QStringLiteral("--order"),
                          positions.join(',')});
    // A plan the engine refuses (negative Attack Money) has no plan row, as no debt page.
    bool engineRefuses = false;
    // Only a PlanError counts as a refusal. Any other exception ends the test.
    try {
      engineOutcome(info, planOne);
    } catch (const PlanError&) {
      engineRefuses = true;
    }
    if (engineRefuses) {
      EXPECT_EQ(r.exitCode, 2) << "plan " << i;
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << "plan " << i << ": " << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object()[QStringLiteral("strategies")]
                                .toArray();
    ASSERT_EQ(rows.size(), 4);
    for (const auto& row : rows) {
      const QJsonObject s = row.toObject();
      const std::string rule = s[QStringLiteral("rule")].toString().toStdString();
      // The plan row is held against the engine, and each other rule against the model given the
      // same plan, plan choice and custom order.
      const strategy_reference::Outcome want = rule == "plan"
                                                   ? engineOutcome(info, planOne)
                                                   : strategy_reference::Run(info, planOne, rule, custom);
      ASSERT_FALSE(want.refused);
      const QJsonArray order = s[QStringLiteral("order")].toArray();
      for (size_t k = 0; k < want.order.size(); ++k)
        ASSERT_EQ(order[qsizetype(k)].toInt(), want.order[k]) << "plan " << i << " " << rule;
      EXPECT_EQ(s[QStringLiteral("months")].toInt(), want.months);
      // Totals are compared in whole cents, rounding the printed figure.
      EXPECT_EQ(std::llround(s[QStringLiteral("interest")].toDouble() * 100), want.totalInterest);
      const QJsonArray debts = s[QStringLiteral("debts")].toArray();
      for (int d = 0; d < info.GetDebtCount(); ++d) {
        const QJsonObject debt = debts[d].toObject();
        ASSERT_EQ(debt[QStringLiteral("payoff_month")].toInt(), want.payoffMonth[size_t(d)])
            << "plan " << i << " " << rule << " debt " << d;
        ASSERT_EQ(std::llround(debt[QStringLiteral("interest")].toDouble() * 100),
                  want.interest[size_t(d)])
            << "plan " << i << " " << rule << " debt " << d;
      }
    }
  }
}

// On the sample plan the plan row pays every debt off in the month the schedule shows.
TEST_F(StrategyCommands, PlanRowAgreesWithTheScheduleOnTheSamplePlan) {
  const QString plan = QStringLiteral(TORVANE_SAMPLE_PLAN);
  for (const char* which : {"1", "2"}) {
    const QJsonObject schedule =
        json(cli({QStringLiteral("schedule"), plan, QStringLiteral("--plan"), QLatin1String(which)}));
    const QJsonObject row = json(cli({QStringLiteral("strategies"), plan, QStringLiteral("--plan"),
                                      QLatin1String(which)}))[QStringLiteral("strategies")]
                                .toArray()[0]
                                .toObject();
    EXPECT_EQ(row[QStringLiteral("order")], schedule[QStringLiteral("order")]);
    EXPECT_EQ(row[QStringLiteral("months")], schedule[QStringLiteral("months")]);
    EXPECT_EQ(row[QStringLiteral("debt_free")], schedule[QStringLiteral("debt_free")]);
    const QJsonArray want = schedule[QStringLiteral("debts")].toArray();
    const QJsonArray got = row[QStringLiteral("debts")].toArray();
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype d = 0; d < want.size(); ++d) {
      EXPECT_EQ(got[d].toObject()[QStringLiteral("payoff")],
                want[d].toObject()[QStringLiteral("payoff")])
          << which << " " << d;
    }
  }
}

// The engine's month count with `base` as Plan 1's Attack Money; -1 when it refuses.
int engineMonths(Cinfo info, double base) {
  // The plan is taken by value, so setting Attack Money here never changes the caller's plan.
  info.SetFMbase(base, true);
  Cdyninfo dyn;
  try {
    Ccalc().SnowBall(info, dyn, true);
  } catch (const PlanError&) {
    return -1;
  }
  return dyn.GetMaxTime();
}

TEST_F(StrategyCommands, GoalIsTheSmallestDollarTheEngineNeeds) {
  // The sample plan is read once, so every month count below runs the same debts the program reads
  // from the file.
  const Cinfo sample = samplePlan();  // starts 2027-09
  for (const char* by : {"2029-06", "2028-03", "2031-01"}) {
    const QJsonObject goal = json(cli({QStringLiteral("goal"), QStringLiteral(TORVANE_SAMPLE_PLAN),
                                       QStringLiteral("--by"), QLatin1String(by)}));
    const double money = goal[QStringLiteral("attack_money")].toDouble();
    const int months = goal[QStringLiteral("months")].toInt();
    // The month index of --by counted from 2027-09: 2029-06 gives 2 × 12 + 6 - 9 = 21, 2028-03
    // gives 6 and 2031-01 gives 40.
    const int target = (QByteArray(by).left(4).toInt() - 2027) * 12 + QByteArray(by).mid(5).toInt() - 9;
    EXPECT_EQ(money, std::floor(money)) << by;
    EXPECT_EQ(engineMonths(sample, money), months) << by;
    EXPECT_LE(months, target) << by;
    // One dollar less must make the engine refuse or overrun the target, unless the answer is
    // already 0, so the printed amount is the smallest whole dollar that works.
    const int below = engineMonths(sample, money - 1);
    EXPECT_TRUE(money == 0 || below < 0 || below > target) << by << " " << money;
    // YYYY-MM strings sort by month, so comparing them as text checks the debt-free month is no
    // later than --by.
    EXPECT_LE(goal[QStringLiteral("debt_free")].toString(), QLatin1String(by));
  }

  // Plan 2 has its own growth and overrides; the answer is for it.
  const QJsonObject two = json(cli({QStringLiteral("goal"), QStringLiteral(TORVANE_SAMPLE_PLAN),
                                    QStringLiteral("--by"), QStringLiteral("2029-06"),
                                    QStringLiteral("--plan"), QStringLiteral("2")}));
  Cinfo asTwo = sample;
  // Plan 2's answer is set as Plan 2's Attack Money and run on Plan 2, so its own growth and
  // overrides count.
  asTwo.SetFMbase(two[QStringLiteral("attack_money")].toDouble(), false);
  Cdyninfo dyn;
  Ccalc().SnowBall(asTwo, dyn, false);
  EXPECT_EQ(dyn.GetMaxTime(), two[QStringLiteral("months")].toInt());
}

TEST_F(StrategyCommands, GoalOutOfReachOrMisusedExitsWithTwo) {
  const QString plan = QStringLiteral(TORVANE_SAMPLE_PLAN);
  // The start month itself is never debt-free: the first payment falls in it.
  const QString message =
      errorOf(cli({QStringLiteral("goal"), plan, QStringLiteral("--by"), QStringLiteral("2027-09")}));
  EXPECT_TRUE(message.contains(QStringLiteral("the earliest it can be is 2027-10"))) << message.toStdString();
  // Missing --by, month 13, a month name, --by with no value and an unknown option each give the
  // goal usage text.
  for (const QStringList& args :
       {QStringList{QStringLiteral("goal"), plan},
        QStringList{QStringLiteral("goal"), plan, QStringLiteral("--by"), QStringLiteral("2029-13")},
        QStringList{QStringLiteral("goal"), plan, QStringLiteral("--by"), QStringLiteral("June")},
        QStringList{QStringLiteral("goal"), plan, QStringLiteral("--by")},
        QStringList{QStringLiteral("goal"), plan, QStringLiteral("--by"), QStringLiteral("2029-06"),
                    QStringLiteral("--csv")}}) {
    const CliRun r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("usage: torvane-cli goal")) << r.err.toStdString();
  }
}

}  // namespace
