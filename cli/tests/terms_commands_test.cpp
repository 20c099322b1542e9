// Plans with debt terms through the real torvane-cli: figures held against the reference model
// written from the terms' rules, goal seek, refusals, the terms beside a plan file, and the
// calendar read back by libical's parser.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/terms_reference.h"
#include "planner/storage/plan_json.h"

using namespace torvane;

namespace {

struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

CliRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TORVANE_CLI), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QJsonObject json(const CliRun& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out).object();
}

// Visa: 0 % until June 2027 with deferred interest, 20 % after, 24.99 % from 2028; 2 % of the
// balance, at least 25, plus interest; due on the 15th. Car: a plain debt. A tax refund in April.
constexpr const char* kPlan = R"({"start": "2027-01", "income": 4000,
 "plan1": {"base": 200, "growth": 0, "overrides": []},
 "plan2": {"base": 50, "growth": 0, "overrides": []},
 "debts": [{"name": "Visa", "balance": 3000, "payment": -60, "rate": 0.2,
            "terms": {"rates": [{"from": "2028-01", "rate": 0.2499}],
                      "promo": {"until": "2027-06", "rate": 0, "deferred": true},
                      "minimum": {"percent": 0.02, "floor": 25, "plus_interest": true},
                      "due_day": 15}},
           {"name": "Car", "balance": 8000, "payment": -250, "rate": 0.06}],
 "one_off": [{"month": "2027-04", "amount": 1500}]})";

class TermsCommands : public testing::Test {
 protected:
  QString write(const QByteArray& text, const QString& name = QString()) {
    const QString path =
        m_dir.filePath(name.isEmpty() ? QStringLiteral("plan%1.json").arg(++m_files) : name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  QString write(const Cinfo& info) { return write(QJsonDocument(planToJson(info)).toJson()); }

  QTemporaryDir m_dir;
  int m_files = 0;
};

// The figures of every order are the reference's to the cent on a few hundred random plans, and
// the plan row is the schedule's (the debt page's) own.
TEST_F(TermsCommands, MatchTheReferenceOnRandomPlans) {
  std::mt19937_64 gen(3301);
  int computed = 0;
  for (int i = 0; i < 300; ++i) {
    const Cinfo info = terms_reference::RandomPlanWithTerms(gen);
    const bool planOne = i % 3 != 0;
    const QString path = write(info);
    const CliRun r = cli({QStringLiteral("strategies"), path, QStringLiteral("--plan"),
                          QLatin1String(planOne ? "1" : "2")});
    std::map<std::string, strategy_reference::Outcome> want;
    bool refused = false;
    try {
      for (const char* rule : {"plan", "rate", "balance"})
        want[rule] = terms_reference::Run(info, planOne, rule);
    } catch (const PlanError&) {
      refused = true;  // a debt's start-month minimum does not cover its interest
    }
    for (const auto& [rule, outcome] : want) refused = refused || outcome.refused;
    if (refused) {
      EXPECT_EQ(r.exitCode, 2) << "plan " << i;
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << "plan " << i << ": " << r.err.toStdString();
    ++computed;
    const QJsonArray rows =
        QJsonDocument::fromJson(r.out).object()[QStringLiteral("strategies")].toArray();
    ASSERT_EQ(rows.size(), 3);
    for (const auto& row : rows) {
      const QJsonObject s = row.toObject();
      const std::string rule = s[QStringLiteral("rule")].toString().toStdString();
      const strategy_reference::Outcome& w = want[rule];
      const QJsonArray order = s[QStringLiteral("order")].toArray();
      for (size_t k = 0; k < w.order.size(); ++k)
        ASSERT_EQ(order[qsizetype(k)].toInt(), w.order[k]) << "plan " << i << " " << rule;
      EXPECT_EQ(s[QStringLiteral("months")].toInt(), w.months) << "plan " << i << " " << rule;
      const QJsonArray debts = s[QStringLiteral("debts")].toArray();
      for (int d = 0; d < info.GetDebtCount(); ++d) {
        const QJsonObject debt = debts[d].toObject();
        ASSERT_EQ(debt[QStringLiteral("payoff_month")].toInt(), w.payoffMonth[size_t(d)])
            << "plan " << i << " " << rule << " debt " << d;
        ASSERT_EQ(std::llround(debt[QStringLiteral("interest")].toDouble() * 100),
                  w.interest[size_t(d)])
            << "plan " << i << " " << rule << " debt " << d;
      }
    }
    if (i % 10 != 0) continue;
    // The schedule: each debt's rows end in its payoff month, their interest adds up.
    const CliRun s = cli({QStringLiteral("schedule"), path, QStringLiteral("--plan"),
                          QLatin1String(planOne ? "1" : "2")});
    if (s.exitCode != 0) {
      // Only a debt its own minimum never pays off is refused here.
      EXPECT_TRUE(s.err.contains("at its minimum payment")) << s.err.toStdString();
      continue;
    }
    const QJsonArray debts = json(s)[QStringLiteral("debts")].toArray();
    const strategy_reference::Outcome& plan = want["plan"];
    for (int d = 0; d < info.GetDebtCount(); ++d) {
      const QJsonArray debtRows = debts[d].toObject()[QStringLiteral("rows")].toArray();
      EXPECT_EQ(debtRows.size(), plan.payoffMonth[size_t(d)] + 1) << "plan " << i << " debt " << d;
      long long interest = 0;
      for (const auto& row : debtRows) interest -= std::llround(row.toArray()[3].toDouble() * 100);
      EXPECT_EQ(interest, plan.interest[size_t(d)]) << "plan " << i << " debt " << d;
    }
  }
  EXPECT_GT(computed, 150);  // most random plans are computed, not refused
}

TEST_F(TermsCommands, GoalWithTermsIsTheLeastDollarThatReachesTheMonth) {
  const QString path = write(QByteArray(kPlan));
  const QJsonObject goal =
      json(cli({QStringLiteral("goal"), path, QStringLiteral("--by"), QStringLiteral("2028-01")}));
  const double money = goal[QStringLiteral("attack_money")].toDouble();
  ASSERT_GT(money, 0);
  Cinfo info = planFromJson(QByteArray(kPlan));
  info.SetFMbase(money, true);
  const strategy_reference::Outcome at = terms_reference::Run(info, true, "plan");
  EXPECT_EQ(at.months, goal[QStringLiteral("months")].toInt());
  EXPECT_LE(at.months, 12);  // paid off in 2027: debt-free by January 2028
  info.SetFMbase(money - 1, true);
  EXPECT_GT(terms_reference::Run(info, true, "plan").months, 12);
}

// Bad terms are refused naming the debt and the field; nothing is written.
TEST_F(TermsCommands, BadTermsAreRefusedNamingDebtAndField) {
  const struct {
    const char* from;
    const char* to;
    const char* field;
  } cases[] = {
      {R"("from": "2028-01")", R"("from": "2026-12")", "terms.rates[0].from"},
      {R"("promo": {"until": "2027-06", "rate": 0, "deferred": true})",
       R"("promo": [{"until": "2027-06", "rate": 0}, {"until": "2027-03", "rate": 0}])",
       "terms.promo"},
      {R"("percent": 0.02)", R"("percent": 1.5)", "terms.minimum.percent"},
      {R"("floor": 25)", R"("floor": -1)", "terms.minimum.floor"},
      {R"("due_day": 15)", R"("due_day": 31)", "terms.due_day"},
      {R"("payment": -60)", R"("payment": -70)", "payment"},
  };
  for (const auto& c : cases) {
    QByteArray text(kPlan);
    ASSERT_TRUE(text.contains(c.from)) << c.from;
    text.replace(c.from, c.to);
    const QString plan = write(text);
    const QString out = m_dir.filePath(QStringLiteral("out.plan"));
    const CliRun r = cli({QStringLiteral("import"), plan, out});
    EXPECT_EQ(r.exitCode, 2) << c.to;
    const QString error = QJsonDocument::fromJson(r.err).object()[QStringLiteral("error")].toString();
    EXPECT_TRUE(error.contains(QStringLiteral("\"Visa\""))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.field))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << c.to;
    EXPECT_EQ(cli({QStringLiteral("schedule"), plan}).exitCode, 2) << c.to;
  }
}

// Imported into a plan file, the terms sit beside it and come back exactly; saved again without
// terms, the file beside it goes; terms naming a debt the plan lacks make the plan unreadable.
TEST_F(TermsCommands, TermsLiveBesideThePlanFileRoundTripExact) {
  qputenv("TORVANE_SEAL_KEY", "");
  const QString jsonPlan = write(QByteArray(kPlan));
  const QString file = m_dir.filePath(QStringLiteral("debts.plan"));
  ASSERT_EQ(cli({QStringLiteral("import"), jsonPlan, file}).exitCode, 0);
  ASSERT_TRUE(QFile::exists(file + QStringLiteral(".terms")));
  const QJsonObject exported = json(cli({QStringLiteral("export"), file}));
  const QJsonObject given = QJsonDocument::fromJson(QByteArray(kPlan)).object();
  EXPECT_EQ(exported[QStringLiteral("debts")], given[QStringLiteral("debts")]);
  EXPECT_EQ(exported[QStringLiteral("one_off")], given[QStringLiteral("one_off")]);
  // The same figures from the plan file as from the JSON plan.
  EXPECT_EQ(cli({QStringLiteral("strategies"), file}).out, cli({QStringLiteral("strategies"), jsonPlan}).out);

  // A plan file whose terms name a debt it does not hold is refused, and kept as it was.
  Cinfo other = planFromJson(QByteArray(kPlan));
  other.UpdateDebt(0, "Mastercard", 3000, -60, 0.2);
  const QString otherFile = m_dir.filePath(QStringLiteral("other.plan"));
  ASSERT_EQ(cli({QStringLiteral("import"), write(other), otherFile}).exitCode, 0);
  ASSERT_TRUE(QFile::remove(otherFile + QStringLiteral(".terms")));
  ASSERT_TRUE(QFile::copy(file + QStringLiteral(".terms"), otherFile + QStringLiteral(".terms")));
  const CliRun refused = cli({QStringLiteral("export"), otherFile});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains("Visa")) << refused.err.toStdString();

  // Without terms nothing is kept beside the plan, and its export has no terms keys.
  Cinfo plain = planFromJson(QByteArray(kPlan));
  plain.SetDebtTerms(0, {});
  plain.UpdateDebt(0, "Visa", 3000, -60, 0.2);
  plain.SetOneOff({});
  ASSERT_EQ(cli({QStringLiteral("import"), write(plain), file}).exitCode, 0);
  EXPECT_FALSE(QFile::exists(file + QStringLiteral(".terms")));
  const QByteArray text = cli({QStringLiteral("export"), file}).out;
  EXPECT_FALSE(text.contains("terms"));
  EXPECT_FALSE(text.contains("one_off"));
}

struct Event {
  std::string uid;
  std::string summary;
  icaltimetype start;
};

std::vector<Event> readCalendar(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  icalcomponent* calendar = icalparser_parse_string(text.constData());
  EXPECT_NE(calendar, nullptr);
  std::vector<Event> events;
  if (calendar == nullptr) return events;
  EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
  // RFC 5545's rules of which properties each component needs.
  EXPECT_EQ(icalrestriction_check(calendar), 1);
  EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    events.push_back({icalcomponent_get_uid(e), icalcomponent_get_summary(e), icalcomponent_get_dtstart(e)});
  }
  icalcomponent_free(calendar);
  return events;
}

TEST_F(TermsCommands, CalendarHasPaymentsPromotionEndAndPayoffsWithStableUids) {
  const QString plan = write(QByteArray(kPlan));
  const QString ics = m_dir.filePath(QStringLiteral("debts.ics"));
  ASSERT_EQ(cli({QStringLiteral("calendar"), plan, ics}).exitCode, 0);
  const std::vector<Event> events = readCalendar(ics);
  const QJsonObject schedule = json(cli({QStringLiteral("schedule"), plan}));
  const QJsonArray debts = schedule[QStringLiteral("debts")].toArray();

  std::set<std::string> uids;
  for (const Event& e : events) uids.insert(e.uid);
  EXPECT_EQ(uids.size(), events.size());

  // Visa's first payment: 2 % of 3,000 on the 15th of January 2027; Car's on the 1st.
  const auto find = [&](const std::string& summary) {
    return std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.summary == summary; });
  };
  auto visa = find("Pay Visa $60.00");
  ASSERT_NE(visa, events.end());
  EXPECT_EQ(visa->start.year, 2027);
  EXPECT_EQ(visa->start.month, 1);
  EXPECT_EQ(visa->start.day, 15);
  EXPECT_TRUE(visa->start.is_date);
  auto promo = find("Promotion ends: Visa");
  ASSERT_NE(promo, events.end());
  EXPECT_EQ(promo->start.month, 6);
  EXPECT_EQ(promo->start.day, 30);
  // One payment event per month of payments, and a payoff in the last one.
  size_t payments = 0;
  for (const auto& debt : debts) {
    const QJsonObject d = debt.toObject();
    const std::string name = d[QStringLiteral("name")].toString().toStdString();
    const QJsonArray rows = d[QStringLiteral("rows")].toArray();
    for (const auto& row : rows) payments += row.toArray()[1].toDouble() < 0 ? 1 : 0;
    auto payoff = find(name + " paid off");
    ASSERT_NE(payoff, events.end()) << name;
    const QString month = d[QStringLiteral("payoff")].toString();
    EXPECT_EQ(payoff->start.year, month.left(4).toInt());
    EXPECT_EQ(payoff->start.month, month.mid(5).toInt());
  }
  EXPECT_EQ(events.size(), payments + 3);

  // Exported again after a change, the same months keep their UIDs.
  QByteArray changed(kPlan);
  changed.replace(R"("base": 200)", R"("base": 250)");
  const QString ics2 = m_dir.filePath(QStringLiteral("again.ics"));
  ASSERT_EQ(cli({QStringLiteral("calendar"), write(changed), ics2}).exitCode, 0);
  const std::vector<Event> again = readCalendar(ics2);
  EXPECT_EQ(again.front().uid, events.front().uid);
  size_t kept = 0;
  for (const Event& e : again) kept += uids.count(e.uid);
  EXPECT_GE(kept, again.size() - 1);

  // An output that is not a regular file is refused.
  EXPECT_EQ(cli({QStringLiteral("calendar"), plan, m_dir.path()}).exitCode, 2);
}

}  // namespace
