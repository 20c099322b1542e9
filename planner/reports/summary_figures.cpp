/*
 * Computes the summary report's figures from the budget and the computed plan, then puts them into
 * the first page's paragraph. summaryFigures takes the plan time and the saved time, splits each
 * into years and months, and adds the two to get the minimum-payment span. It then builds a
 * monthly amount from the debt payments and the first base FM entry, and feeds that amount to
 * Ccalc's FinCalc for a future value. summaryParagraph does no arithmetic: it only writes those
 * figures out, using Regional's currency text for the money.
 */
#include "planner/reports/summary_figures.h"

#include <algorithm>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"

namespace torvane {

SummaryFigures summaryFigures(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool IsPlan1) {
  SummaryFigures f;
  const int16_t planTime = CurDynamic.GetMaxTime();
  // The horizon rounds its months while the row count rounds up, so the difference can come out
  // at -1; a plan is never slower than the minimums.
  const int16_t saved =
      static_cast<int16_t>(std::max(0, CurDynamic.GetMaxDebtTime() - CurDynamic.GetMaxTime()));
  const auto [py, pm] = CurDynamic.GetYearsMonths(planTime);
  const auto [sy, sm] = CurDynamic.GetYearsMonths(saved);
  f.planYears = py;
  f.planMonths = pm;
  f.savedYears = sy;
  f.savedMonths = sm;
  // The minimum span is the plan span plus the saved span, with one carry: 3 years 8 months plus 1
  // year 7 months gives 4 years 15 months, which becomes 5 years 3 months.
  f.minimumYears = static_cast<int16_t>(py + sy);
  f.minimumMonths = static_cast<int16_t>(pm + sm);
  if (f.minimumMonths > 11) {
    ++f.minimumYears;
    f.minimumMonths = static_cast<int16_t>(f.minimumMonths - 12);
  }

  for (int16_t i = 0; i < CurBudget.GetDebtCount(); ++i) {
    // Debt payments are subtracted. Payments stored as negative numbers therefore add up to a
    // positive amount (the summary table likewise shows them as 0.0 minus the payment).
    f.monthlyAmount -= CurBudget.GetDebt(i, Cinfo::kDebtPayment).number();
  }
  f.monthlyAmount += CurBudget.GetFM(0, Cinfo::kFMBase, IsPlan1).number();
  f.futureValue = Ccalc().FinCalc(5, 0, f.monthlyAmount, 0.1, saved, 0).number();
  // The yearly 10% is divided by 12 as simple interest: a future value of 120,000 yields 1,000 a
  // month.
  f.monthlyInterest = f.futureValue * 0.1 / 12;
  return f;
}

std::string summaryParagraph(const SummaryFigures& f, const Regional& regional) {
  // The numbers are written as they are, with no singular forms: span(1, 0) gives "1 years and 0
  // months".
  auto span = [](int years, int months) {
    return std::to_string(years) + " years and " + std::to_string(months) + " months";
  };
  // Formatted once with no decimals, because the paragraph uses the future value twice.
  const std::string fv = regional.currencyText(f.futureValue, 0);
  return "If you made minimum payments for the life of all your debts, it would take you " +
         span(f.minimumYears, f.minimumMonths) + " to be debt-free." +
         "  By using the \"Marlowen\" program, you can be completely debt free in " +
         span(f.planYears, f.planMonths) + "." + "\r\rIf you stay on the plan " +
         span(f.savedYears, f.savedMonths) +
         " after you become debt free and invest the same amount you were using to pay debts, at "
         "10% interest, you would accumulate as much as " +
         fv + ".\r\r" + fv + " would yield about " + regional.currencyText(f.monthlyInterest, 0) +
         " per month in interest.";
}

}  // namespace torvane
