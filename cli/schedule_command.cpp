/*
 * Prints the schedule of one plan as CSV or compact JSON. runSchedule reads the plan with
 * readPlanArgument, and ComputePlan fills a Cdyninfo for plan 1 or 2 while returning PlanFigures.
 * WriteScheduleCsv writes the CSV. printJson combines per-debt month rows read from the Cdyninfo
 * with the figures' payoff order, minimum interest and months paid below the minimum. A PlanError
 * raised while computing becomes a JSON failure.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/plan_record.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

using namespace std::chrono;

// -0.00 (a rounded sub-cent credit) prints as 0.
double amount(double x) {
  // Under IEEE arithmetic, -0.0 + 0.0 is +0.0; every other value passes through unchanged.
  return x + 0.0;
}

double at(const Cdyninfo& dyn, int16_t debt, int16_t row, int32_t code) {
  return dyn.GetInfo(debt, row, code).number();
}

int16_t rowCount(const Cdyninfo& dyn, int16_t debt) {
  // The number of rows of a debt is stored under kRowCount in its row 0.
  return static_cast<int16_t>(at(dyn, debt, 0, Cdyninfo::kRowCount));
}

void printJson(const Cinfo& info, const Cdyninfo& dyn, const PlanFigures& figures, int planNo) {
  const PayoffOrder& order = figures.order;
  const Ccalc calc;
  const year_month_day start = info.GetStartDate();
  QJsonArray positions;
  for (const PayoffEntry& e : order) positions.append(e.position);
  QJsonArray planned;
  // planned runs one month past the horizon, one more entry than applied. It stops at 32767 so the
  // int16_t cast cannot wrap.
  for (int m = 0; m <= dyn.GetMaxDebtTime() + 1 && m <= 32767; ++m) {
    planned.append(amount(dyn.GetFM(static_cast<int16_t>(m))));
  }
  QJsonArray applied;
  for (int m = 0; m <= dyn.GetMaxDebtTime(); ++m) {
    applied.append(amount(dyn.GetCalcFM(static_cast<int16_t>(m))));
  }
  QJsonArray debts;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    QJsonArray rows;
    for (int16_t m = 0; m < rowCount(dyn, d); ++m) {
      // Each row is five numbers in a fixed order: principal, payment, cumulative, interest,
      // saved. Readers find each one by its position.
      rows.append(QJsonArray{
          amount(at(dyn, d, m, Cdyninfo::kPrincipal)), amount(at(dyn, d, m, Cdyninfo::kPayment)),
          amount(at(dyn, d, m, Cdyninfo::kCumulative)), amount(at(dyn, d, m, Cdyninfo::kInterest)),
          amount(at(dyn, d, m, Cdyninfo::kSaved))});
    }
    debts.append(QJsonObject{
        {QStringLiteral("position"), d},
        {QStringLiteral("name"), QString::fromStdString(info.GetDebt(d, Cinfo::kDebtName).text())},
        {QStringLiteral("payoff"), QString::fromStdString(MonthKey(start, rowCount(dyn, d) - 1))},
        {QStringLiteral("min_interest"), figures.minimumInterest[static_cast<size_t>(d)]},
        {QStringLiteral("saved_interest"), amount(calc.SavedInterest(d, info, dyn))},
        {QStringLiteral("rows"), rows}});
  }
  QJsonObject result{
      {QStringLiteral("plan"), planNo},
      {QStringLiteral("order"), positions},
      {QStringLiteral("horizon"), dyn.GetMaxDebtTime()},
      {QStringLiteral("months"), dyn.GetMaxTime()},
      // The month after the last debt of the payoff order makes its final payment.
      {QStringLiteral("debt_free"),
       QString::fromStdString(MonthKey(start, rowCount(dyn, order.back().position)))},
      {QStringLiteral("saved_interest"), amount(calc.SavedInterest(-1, info, dyn))},
      {QStringLiteral("planned"), planned},
      {QStringLiteral("applied"), applied},
      {QStringLiteral("debts"), debts}};
  // Only a plan with terms can pay a debt less than its minimum; others print as they always did.
  if (info.HasTerms()) {
    QJsonArray below;
    for (const ShortMonth& m : figures.shortMonths) {
      below.append(QJsonObject{{QStringLiteral("position"), m.debt},
                               {QStringLiteral("month"), QString::fromStdString(MonthKey(start, m.month))},
                               {QStringLiteral("paid"), m.paid},
                               {QStringLiteral("minimum"), m.minimum}});
    }
    result[QStringLiteral("below_minimum")] = below;
  }
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
}

}  // namespace

int runSchedule(const std::vector<std::string>& args) {
  // Takes a plan path, an optional plan choice and an optional CSV switch.
  const PlanArguments parsed = parsePlanArguments(args, kPlanOption | kCsvOption);
  const std::string& path = parsed.path;
  const int planNo = parsed.plan;
  const bool csv = parsed.csv;

  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(path, why);
  if (!plan) return failJson(why);
  try {
    const Cinfo& info = *plan;
    Cdyninfo dyn;
    const PlanFigures figures = ComputePlan(info, dyn, planNo == 1);
    if (csv) {
      // CSV goes straight to standard output; the figures are used only in the JSON form.
      WriteScheduleCsv(std::cout, info, dyn);
    } else {
      printJson(info, dyn, figures, planNo);
    }
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  return 0;
}
