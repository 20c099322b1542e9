// strategies PLAN [--plan 1|2] [--order I,J,K...]: the payoff orders side by side.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/strategy_compare.h"

using namespace torvane;

namespace {

// "2,0,1" as positions.
std::vector<int16_t> positionsFrom(const std::string& text) {
  // Splits the text at each comma and parses every piece as a whole int16_t with from_chars;
  // "2,0,1" gives {2, 0, 1}, while "2,,1" and "2," fail on their empty piece and "2x,1" fails on
  // the trailing x.
  std::vector<int16_t> order;
  size_t from = 0;
  while (true) {
    // find answers npos when no comma is left; clamping to the size makes the last piece run to
    // the end of the text.
    const size_t comma = std::min(text.find(',', from), text.size());
    int16_t p = 0;
    const char* first = text.data() + from;
    const char* last = text.data() + comma;
    const auto [end, ec] = std::from_chars(first, last, p);
    // Any of three faults is refused here: an empty piece, a value from_chars cannot parse or that
    // overflows int16_t (40000, say), and characters left after the number.
    if (first == last || ec != std::errc() || end != last) {
      throw UsageError("--order takes debt positions separated by commas, such as 2,0,1");
    }
    order.push_back(p);
    // Returns only after the piece that reaches the end of the text, so a text with a trailing
    // comma always ends on an empty piece and throws.
    if (comma == text.size()) return order;
    from = comma + 1;
  }
}

double dollars(int64_t cents) {
  // Cents to dollars for JSON, e.g. 12345 cents gives 123.45.
  return static_cast<double>(cents) / 100;
}

// Builds one rule's entry: its order, month count, debt-free month as start plus months, total
// interest in dollars, and per debt its payoff month, that month as a key and its interest.
QJsonObject strategyJson(const Cinfo& info, PayoffRule rule, const StrategyResult& r) {
  const auto start = info.GetStartDate();
  QJsonArray order;
  for (int16_t p : r.order) order.append(p);
  QJsonArray debts;
  // Reads payoffMonth and interestCents at each debt position d, in plan order, whatever order the
  // rule paid them in.
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    const auto i = static_cast<size_t>(d);
    debts.append(QJsonObject{
        {QStringLiteral("name"), QString::fromStdString(info.GetDebt(d, Cinfo::kDebtName).text())},
        {QStringLiteral("payoff_month"), r.payoffMonth[i]},
        {QStringLiteral("payoff"), QString::fromStdString(MonthKey(start, r.payoffMonth[i]))},
        {QStringLiteral("interest"), dollars(r.interestCents[i])}});
  }
  return {{QStringLiteral("rule"), QLatin1String(RuleName(rule))},
          {QStringLiteral("order"), order},
          {QStringLiteral("months"), r.months},
          {QStringLiteral("debt_free"), QString::fromStdString(MonthKey(start, r.months))},
          {QStringLiteral("interest"), dollars(r.totalInterestCents)},
          {QStringLiteral("debts"), debts}};
}

}  // namespace

int runStrategies(const std::vector<std::string>& args) {
  // The --order text is parsed before the plan is read, so a malformed list is a usage error even
  // when the plan file cannot be read.
  const PlanArguments parsed = parsePlanArguments(args, kPlanOption | kOrderOption);
  std::vector<int16_t> custom;
  if (parsed.order) custom = positionsFrom(*parsed.order);

  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(parsed.path, why);
  if (!plan) return failJson(why);
  // Positions can be checked against the debt count only once the plan is loaded; any problem text
  // becomes a usage error.
  if (parsed.order) {
    const std::string problem = CustomOrderProblem(custom, plan->GetDebtCount());
    if (!problem.empty()) throw UsageError("--order: " + problem);
  }
  // The three built-in rules are always compared; Custom is added only with --order, and custom
  // stays empty otherwise.
  std::vector<PayoffRule> rules{PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance};
  if (parsed.order) rules.push_back(PayoffRule::Custom);
  QJsonArray strategies;
  try {
    for (PayoffRule rule : rules) {
      // Any plan value other than 1 runs the comparison on Plan 2.
      const StrategyResult r = CompareRule(*plan, parsed.plan == 1, rule, custom);
      strategies.append(strategyJson(*plan, rule, r));
    }
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  const QJsonObject result{{QStringLiteral("plan"), parsed.plan},
                           {QStringLiteral("strategies"), strategies}};
  // The whole result goes to stdout as one compact JSON line and the command exits 0.
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}
