#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace torvane {

class Cinfo;
class Cdyninfo;

// "YYYY-MM" of the month `months` after the start month.
std::string MonthKey(std::chrono::year_month_day start, int months);

// The payment schedule of a computed timeline as CSV: a header, then one line per debt and
// month: debt, payment_number, month, payment (paid that month), balance_after (owed after it),
// interest (charged that month) and interest_saved (against minimum payments only), amounts as
// paid, with two decimals. A debt's name is written so that no spreadsheet runs it as a formula.
void WriteScheduleCsv(std::ostream& out, const Cinfo& CurInfo, const Cdyninfo& CurDyn);

}  // namespace torvane
