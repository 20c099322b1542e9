// The figures of the summary report, computed before its document is opened.
#pragma once

#include <cstdint>
#include <string>

namespace torvane {

class Cinfo;
class Cdyninfo;
class Regional;

struct SummaryFigures {
  int16_t planYears = 0, planMonths = 0;        // until the last debt is paid off with the plan
  int16_t savedYears = 0, savedMonths = 0;      // the minimum-payment horizon less the plan time
  int16_t minimumYears = 0, minimumMonths = 0;  // paying only the minimums
  double monthlyAmount = 0;    // the minimum payments plus the plan's base Attack Money
  double futureValue = 0;      // the monthly amount invested at 10 % for the saved time
  double monthlyInterest = 0;  // what that future value yields in a month at 10 %
};

SummaryFigures summaryFigures(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool IsPlan1);
// The paragraph of the first page; lines end with carriage returns.
std::string summaryParagraph(const SummaryFigures& f, const Regional& regional);

}  // namespace torvane
