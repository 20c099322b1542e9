/*
 * Builds the tutorial's example plan with the planner engine: an income of 4000, 200 given to
 * SetFMbase with no growth, and three debts. It runs SnowBall into a timeline, then reads each
 * debt's months in the engine's payoff order. The 200 is also the attackMoney that is reported.
 */
#include "tutorial/worked_example.h"

#include <chrono>
#include <cmath>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

using namespace torvane;

WorkedExample computeExample() {
  using namespace std::chrono;
  Cinfo plan;
  plan.SetStartDate(year{2027} / January / 1);
  plan.SetIncome(4000);
  plan.SetFMbase(200, true);
  plan.SetFMgrowth(0, true);
  // The month fields start at 0 and are filled below from the engine's results.
  const ExampleDebt entered[] = {{QStringLiteral("Car loan"), 8000, -250, 0.069, 0, 0},
                                 {QStringLiteral("Visa"), 3000, -90, 0.1999, 0, 0},
                                 {QStringLiteral("Store card"), 600, -30, 0.24, 0, 0}};
  for (const ExampleDebt& debt : entered)
    plan.AddDebt(debt.name.toStdString(), debt.balance, debt.payment, debt.rate);

  const Ccalc calc;
  Cdyninfo timeline;
  calc.SnowBall(plan, timeline, true);
  // SavedInterest's result is negated, so interestSaved comes out positive.
  WorkedExample example{200, {}, -calc.SavedInterest(-1, plan, timeline)};
  for (const PayoffEntry& entry : calc.DebtOrder(plan)) {
    // entry.position indexes entered, so the copy keeps the debt's name, balance, payment and
    // rate.
    ExampleDebt debt = entered[entry.position];
    // A partial month rounds up, e.g. 23.2 months becomes 24.
    debt.minimumMonths = static_cast<int>(std::ceil(entry.months));
    // The snowball months are the timeline's row count for that debt.
    debt.snowballMonths =
        static_cast<int>(timeline.GetInfo(entry.position, -1, Cdyninfo::kRowCount).number());
    example.debts.push_back(debt);
  }
  return example;
}
