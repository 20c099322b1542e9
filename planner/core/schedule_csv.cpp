#include "planner/core/schedule_csv.h"

#include <cstdio>
#include <string_view>

#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

// A text cell that opens with one of these is a formula to a spreadsheet.
bool startsAFormula(const std::string& text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Text as a cell that every spreadsheet reads as text: quoted where it holds a separator, a quote
// or a line break, and with a leading apostrophe where it would start a formula.
std::string csvField(const std::string& text) {
  const bool formula = startsAFormula(text);
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = formula ? "\"'" : "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

double at(const Cdyninfo& dyn, int16_t debt, int16_t row, int32_t code) {
  // -0.00 (a rounded sub-cent credit) prints as 0.
  return dyn.GetInfo(debt, row, code).number() + 0.0;
}

// The timeline keeps money paid out (payments, interest, interest saved) below zero; the file
// gives each as the amount it is.
double paidOut(const Cdyninfo& dyn, int16_t debt, int16_t row, int32_t code) {
  return 0.0 - dyn.GetInfo(debt, row, code).number();
}

}  // namespace

std::string MonthKey(std::chrono::year_month_day start, int months) {
  using namespace std::chrono;
  const year_month ym = year_month{start.year(), start.month()} + std::chrono::months{months};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(ym.year()),
                static_cast<unsigned>(ym.month()));
  return text;
}

void WriteScheduleCsv(std::ostream& out, const Cinfo& CurInfo, const Cdyninfo& CurDyn) {
  out << "debt,payment_number,month,payment,balance_after,interest,interest_saved\n";
  char line[160];
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    const std::string name = csvField(CurInfo.GetDebt(d, Cinfo::kDebtName).text());
    const auto rows = static_cast<int16_t>(at(CurDyn, d, 0, Cdyninfo::kRowCount));
    for (int16_t m = 0; m < rows; ++m) {
      std::snprintf(
          line, sizeof line, ",%d,%s,%.2f,%.2f,%.2f,%.2f\n", m + 1,
          MonthKey(CurInfo.GetStartDate(), m).c_str(), paidOut(CurDyn, d, m, Cdyninfo::kPayment),
          at(CurDyn, d, m, Cdyninfo::kPrincipal), paidOut(CurDyn, d, m, Cdyninfo::kInterest),
          paidOut(CurDyn, d, m, Cdyninfo::kSaved));
      out << name << line;
    }
  }
}

}  // namespace torvane
