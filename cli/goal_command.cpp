// goal PLAN --by YYYY-MM [--plan 1|2]: the Attack Money that makes the plan debt-free by a month.
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/goal_seek.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"

using namespace torvane;

namespace {

using namespace std::chrono;

// The pattern requires exactly four digits, a hyphen and two digits. ok() then rejects an
// impossible month: "2027-13" matches the pattern, yet still throws.
year_month monthFrom(const std::string& text) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(QString::fromStdString(text));
  // Without a match, 0 stands in for both parts; that case is rejected on the next line anyway.
  const year_month ym{year{m.hasMatch() ? m.captured(1).toInt() : 0},
                      month{m.hasMatch() ? m.captured(2).toUInt() : 0}};
  if (!m.hasMatch() || !ym.ok()) throw UsageError("--by takes a month as YYYY-MM");
  return ym;
}

// Prints the amount rounded to whole dollars, with no decimals.
std::string whole(double dollars) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", dollars);
  return text;
}

}  // namespace

int runGoal(const Arguments& args) {
  const PlanArguments parsed = planArguments(args);
  // planArguments leaves by unset when --by was not given; monthFrom then checks the form of what
  // was given.
  if (!parsed.by) throw UsageError("--by is missing");
  const year_month by = monthFrom(*parsed.by);

  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(parsed.path, why);
  if (!plan) return failJson(why);
  const year_month_day start = plan->GetStartDate();
  // Debt-free by the month: the month after the last payment is no later than it.
  const int byMonths = (by - year_month{start.year(), start.month()}).count();
  AttackMoneyGoal goal;
  try {
    // The search is done under Plan 1 when the plan number is 1, and under Plan 2 otherwise.
    goal = SeekAttackMoney(*plan, parsed.plan == 1, byMonths);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  // Only Reached falls through to the JSON result. The other two outcomes go to standard error
  // with exit 2.
  switch (goal.outcome) {
    case AttackMoneyGoal::Outcome::Reached:
      break;
    case AttackMoneyGoal::Outcome::OutOfReach:
      // The result's months is the earliest payoff reachable, turned into a month key from the
      // start date.
      return failJson("Even an Attack Money of " + whole(goal.attackMoney) +
                      " a month does not make the plan debt-free by " + *parsed.by +
                      ": the earliest it can be is " + MonthKey(start, goal.months) + ".");
    case AttackMoneyGoal::Outcome::Refused:
      return failJson("Even at an Attack Money of " + whole(goal.attackMoney) +
                      " a month the plan cannot be computed: " + goal.refusal);
  }
  // debt_free is the month goal.months after the start month.
  const QJsonObject result{
      {QStringLiteral("attack_money"), goal.attackMoney},
      {QStringLiteral("months"), goal.months},
      {QStringLiteral("debt_free"), QString::fromStdString(MonthKey(start, goal.months))}};
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}
