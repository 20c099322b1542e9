// The summary report: portrait pages laid out for 8.5 inches wide; a second page only when the
// plan has more than 25 debts.
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"
#include "planner/reports/summary_figures.h"

namespace torvane {

using namespace reports;

namespace {

constexpr float kTop = 0.5f;
constexpr float kLeftEdge = 0.75f;
constexpr float kColumn = 0.9f;      // o
constexpr float kRowHeight = 0.18f;  // t
constexpr int16_t kPortrait = 0;
constexpr size_t kRowsOnFirstPage = 25;
// A later page holds 45 rows below its heading row; more would run past the bottom of the paper
// and be lost, so the next row starts another page.
constexpr size_t kRowsOnLaterPage = 45;
constexpr std::array<const char*, 7> kHeadings = {
    "Debt",           "Balance",    "Min Payment", "Annual Interest",
    "Saved Interest", "Total Paid", "Payoff Date"};

// Boundary k (0 to 7) of the table; column k (1 to 6) runs from x(k) to x(k + 1).
float x(int k) {
  return 0.75f + 0.7f + kColumn * static_cast<float>(k);
}

using SummaryRow = std::array<std::string, 7>;

std::vector<SummaryRow> summaryTable(const Cinfo& info, const Cdyninfo& dyn,
                                     const PayoffOrder& order, const Regional& regional) {
  const std::chrono::year_month start{info.GetStartDate().year(), info.GetStartDate().month()};
  std::vector<SummaryRow> rows;
  for (const PayoffEntry& e : order) {
    const int16_t d = e.position;
    const int rowCount = static_cast<int>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
    rows.push_back({
        info.GetDebt(d, Cinfo::kDebtName).text(),
        regional.currencyText(info.GetDebt(d, Cinfo::kDebtBalance).number(), 2),
        regional.currencyText(0.0 - info.GetDebt(d, Cinfo::kDebtPayment).number(), 2),
        regional.percentText(info.GetDebt(d, Cinfo::kDebtRate).number(), 2),
        regional.currencyText(0.0 - dyn.GetInfo(d, -1, Cdyninfo::kSaved).number(), 0),
        regional.currencyText(0.0 - dyn.GetInfo(d, -1, Cdyninfo::kCumulative).number(), 0),
        regional.monthText(start + std::chrono::months{rowCount - 1}),
    });
  }
  return rows;
}

class SummaryReport {
 public:
  SummaryReport(ReportDocument& doc, const PrintSettings& settings) : doc_(doc), s_(settings) {}

  // Draws everything up to the totals; the caller ends the document.
  void draw(const Cinfo& info, const SummaryFigures& figures, const std::vector<SummaryRow>& rows);

 private:
  float header();
  void headingRow(float F);
  void grid(float F);
  void totals(float K, float y, float balance, float payment);

  ReportDocument& doc_;
  const PrintSettings& s_;
};

// Answers A, the top of what follows the header.
float SummaryReport::header() {
  doc_.titleBlock(7.75f, kTop + 1.35f, 4.25f, "Summary Report", s_.regional.reportDate(s_.today));
  return kTop + 1.71f;
}

void SummaryReport::headingRow(float F) {
  doc_.font(0, 9);
  doc_.text(x(0), F + 0.045f, kCentre, kHeadings[0]);
  for (int k = 1; k <= 6; ++k) doc_.text(x(k) + 0.45f, F + 0.045f, kCentre, kHeadings[k]);
}

void SummaryReport::grid(float F) {
  doc_.line(kLeftEdge, F, x(7), F);
  doc_.line(kLeftEdge, F, kLeftEdge, F + kRowHeight);
  for (int k = 1; k <= 7; ++k) doc_.line(x(k), F, x(k), F + kRowHeight);
  doc_.line(kLeftEdge, F + kRowHeight, x(7), F + kRowHeight);
}

void SummaryReport::totals(float K, float y, float balance, float payment) {
  for (int k = 1; k <= 3; ++k) doc_.line(x(k), K, x(k), K + kRowHeight);
  doc_.line(x(1), K + kRowHeight, x(3), K + kRowHeight);
  doc_.text(x(2) - 0.1125f, y, kRight, s_.regional.currencyText(balance, 2));
  doc_.text(x(3) - 0.1125f, y, kRight, s_.regional.currencyText(payment, 2));
}

void SummaryReport::draw(const Cinfo& info, const SummaryFigures& figures,
                         const std::vector<SummaryRow>& rows) {
  const float A = header();
  doc_.font(0, 12);
  doc_.wrapText(kLeftEdge, A, 7.75f, 6.5f, kRowHeight, summaryParagraph(figures, s_.regional));
  const float D = A + 2.16f;
  doc_.font(1, 14);
  doc_.text(4.4f, D, kRight, "Debt Ratio:");
  doc_.font(1, 14);
  doc_.text(4.45f, D, kLeft, s_.regional.percentText(info.GetDebtRatio(), 2));
  doc_.font(1, 14);
  doc_.text(4.25f, D + 0.36f, kCentre, "Summary of Debts");
  float F = D + 0.63f;
  headingRow(F);

  // The totals are single-precision sums of the column texts read back, as the page shows them.
  float balance = 0;
  float payment = 0;
  bool afterHeading = false;
  // Each pass draws the grid of the row above and the texts of the next row.
  for (size_t r = 0;;) {
    grid(F);
    const float K = F + kRowHeight;
    const float y = K + 0.045f;
    if (!afterHeading) {
      if (r >= rows.size()) {
        totals(K, y, balance, payment);
        return;
      }
      if (r == kRowsOnFirstPage ||
          (r > kRowsOnFirstPage && (r - kRowsOnFirstPage) % kRowsOnLaterPage == 0)) {
        doc_.newPage(kPortrait);
        F = header() + 0.27f;
        headingRow(F);
        afterHeading = true;
        continue;
      }
    }
    afterHeading = false;
    balance += static_cast<float>(s_.regional.readNumber(rows[r][1]).value_or(0));
    payment += static_cast<float>(s_.regional.readNumber(rows[r][2]).value_or(0));
    doc_.text(kLeftEdge + kColumn / 8, y, kLeft, rows[r][0]);
    for (int k = 1; k <= 6; ++k) doc_.text(x(k + 1) - kColumn / 8, y, kRight, rows[r][k]);
    F = K;
    ++r;
  }
}

}  // namespace

void Cprint::SummaryPrint(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool IsPlan1,
                          bool NoView) {
  const std::optional<PayoffOrder> order = payoffOrder(CurBudget, CurDynamic);
  if (!order) return;
  const SummaryFigures figures = summaryFigures(CurBudget, CurDynamic, IsPlan1);
  const std::vector<SummaryRow> rows =
      summaryTable(CurBudget, CurDynamic, *order, settings_.regional);
  std::optional<ReportDocument> doc = startDocument("Summary Report", kPortrait);
  if (!doc) return;
  SummaryReport(*doc, settings_).draw(CurBudget, figures, rows);
  handOver(*doc, NoView);
}

}  // namespace torvane
