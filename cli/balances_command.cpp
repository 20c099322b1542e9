// balances PLAN [--csv]: what is still owed month by month under Plan 1, Plan 2 and minimums only.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/balance_series.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"

using namespace torvane;

namespace {

QJsonArray jsonArray(const std::vector<double>& series) {
  QJsonArray out;
  for (double v : series) out.append(v);
  return out;
}

// One line per month; a series that has ended leaves its cell empty.
void printCsv(const Cinfo& info, const BalanceSeries& s) {
  std::printf("month,plan1,plan2,minimums\n");
  // The row count is the longest of the three series. If plan1 has 24 values and minimums has 60,
  // there are 60 rows, and plan1's cells are empty from row index 24 onward.
  const size_t months = std::max({s.plan1.size(), s.plan2.size(), s.minimums.size()});
  const auto cell = [](const std::vector<double>& series, size_t k) {
    // The buffer starts as an empty string, so a month past a series' end yields an empty cell
    // rather than stale text.
    char text[32] = "";
    if (k < series.size()) std::snprintf(text, sizeof text, "%.2f", series[k]);
    return std::string(text);
  };
  for (size_t k = 0; k < months; ++k) {
    // Row k is labelled with the month k months after the plan's start, the same key the JSON
    // "start" field uses for index 0.
    std::printf("%s,%s,%s,%s\n", MonthKey(info.GetStartDate(), static_cast<int>(k)).c_str(),
                cell(s.plan1, k).c_str(), cell(s.plan2, k).c_str(), cell(s.minimums, k).c_str());
  }
}

}  // namespace

int runBalances(const Arguments& args) {
  // planArguments requires exactly one word, the plan path. Only --csv matters here.
  const PlanArguments parsed = planArguments(args);
  const std::string& path = parsed.path;
  const bool csv = parsed.csv;

  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(path, why);
  if (!plan) return failJson(why);
  BalanceSeries series;
  // A plan the engine rejects is reported as JSON on standard error with exit 2, not as a usage
  // error.
  try {
    series = BuildBalanceSeries(*plan);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  if (csv) {
    printCsv(*plan, series);
    return 0;
  }
  // Index k of each array is the balance k months after "start"; the arrays may differ in length.
  const QJsonObject result{
      {QStringLiteral("start"), QString::fromStdString(MonthKey(plan->GetStartDate(), 0))},
      {QStringLiteral("plan1"), jsonArray(series.plan1)},
      {QStringLiteral("plan2"), jsonArray(series.plan2)},
      {QStringLiteral("minimums"), jsonArray(series.minimums)}};
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}
