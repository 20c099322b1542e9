// The payment schedule's year blocks, cells and page breaks, read back from its job file.
#include <cmath>
#include <map>
#include <set>

#include "planner/core/snowball.h"
#include "planner/reports/tests/report_test_support.h"

using namespace torvane;

namespace {

using namespace vemo::jobfile;

const Regional kUS("en_US");

std::string money(double amount) {
  return kUS.currencyText(amount, 2);
}

// Month column (1 to 12) of a cell text: amounts end 0.05 left of the column's right edge,
// "Paid Off" is centred in it.
int columnOf(const TextRecord& t) {
  return static_cast<int>(std::ceil((t.x - 1.89f) / 0.67f));
}

// The rows of a page whose description reads `name`, top to bottom: each maps month columns to
// their texts.
std::vector<std::map<int, std::string>> rowsNamed(const ReportPage& page, const std::string& name) {
  std::vector<std::map<int, std::string>> rows;
  for (const TextRecord& d : textsOf(page)) {
    if (d.text != name || d.x != 0.8f) continue;
    std::map<int, std::string> cells;
    for (const TextRecord& t : textsAt(page, d.y)) {
      if (t.x > 1.89f) cells[columnOf(t)] = t.text;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Year labels: bold 12 texts centred at 1.32.
std::vector<std::string> yearLabels(const ReportPage& page) {
  std::vector<std::string> labels;
  for (const TextRecord& t : textsOf(page)) {
    if (t.x == 1.32f) labels.push_back(t.text);
  }
  return labels;
}

// Green "Paid Off" underlays whose top lies just above the text line y.
int paidOffRects(const ReportPage& page, float y) {
  int n = 0;
  for (const DrawRecord& r : page.records) {
    const auto* s = std::get_if<ShapeRecord>(&r);
    if (s && s->colour1 == 65280 && s->colour2 == 0 && s->y1 < y && s->y1 > y - 0.1f) ++n;
  }
  return n;
}

float lineOf(const ReportPage& page, const std::string& name, size_t occurrence) {
  std::vector<float> ys;
  for (const TextRecord& t : textsOf(page)) {
    if (t.text == name && t.x == 0.8f) ys.push_back(t.y);
  }
  return ys.at(occurrence);
}

class PaymentSchedule : public ReportTest {};

TEST_F(PaymentSchedule, APlanStartingInSeptemberLeavesJanuaryToAugustEmpty) {
  const Cinfo info = testPlan("september");
  const Cdyninfo dyn = computed(info);
  const ReportDocument doc = schedule(info, dyn);
  const ReportPage& page = doc.pages.at(0);
  EXPECT_EQ(yearLabels(page).front(), "2027");

  const PayoffOrder order = Ccalc().DebtOrder(info);
  for (const PayoffEntry& e : order) {
    const std::string name = info.GetDebt(e.position, Cinfo::kDebtName).text();
    const auto first = rowsNamed(page, name).at(0);
    std::set<int> columns;
    for (const auto& [column, text] : first) columns.insert(column);
    EXPECT_EQ(columns, (std::set<int>{9, 10, 11, 12})) << name;
    // September holds month index 0.
    EXPECT_EQ(first.at(9), money(-dyn.GetInfo(e.position, 0, Cdyninfo::kPayment).number()));
  }
  const auto attack = rowsNamed(page, "Attack Money").at(0);
  ASSERT_EQ(attack.size(), 4u);
  EXPECT_EQ(attack.begin()->first, 9);
  EXPECT_EQ(attack.at(9), money(dyn.GetCalcFM(0)));
  EXPECT_EQ(attack.at(12), money(dyn.GetCalcFM(3)));
}

TEST_F(PaymentSchedule, ALastPayoffInMarchOfTheThirdYearEndsTheDocumentAtTheFourthJanuary) {
  const Cinfo info = testPlan("third_year_march");  // Car loan, last in order, ends March 2029
  const Cdyninfo dyn = computed(info);
  ASSERT_EQ(dyn.GetMaxTime(), 27);
  const ReportDocument doc = schedule(info, dyn);
  ASSERT_EQ(doc.pages.size(), 1u);
  const ReportPage& page = doc.pages[0];
  EXPECT_EQ(yearLabels(page), (std::vector<std::string>{"2027", "2028", "2029"}));

  const auto carLoan = rowsNamed(page, "Car loan");
  ASSERT_EQ(carLoan.size(), 3u);
  const auto& lastYear = carLoan[2];
  ASSERT_EQ(lastYear.size(), 12u);
  for (int j = 1; j <= 12; ++j) {
    EXPECT_EQ(lastYear.at(j) == "Paid Off", j >= 4) << "month " << j;
  }
  EXPECT_EQ(paidOffRects(page, lineOf(page, "Car loan", 2)), 9);
  // "Paid Off" in the store card's first year, from August on.
  EXPECT_EQ(paidOffRects(page, lineOf(page, "Store card", 0)), 5);

  const auto attack = rowsNamed(page, "Attack Money");
  ASSERT_EQ(attack.size(), 3u);
  EXPECT_EQ(attack[0].size(), 12u);
  // Later years: months before the plan's end, then the month of the end itself.
  ASSERT_EQ(attack[2].size(), 4u);
  EXPECT_EQ(attack[2].rbegin()->first, 4);
  EXPECT_EQ(attack[2].at(4), money(dyn.GetCalcFM(27)));
}

TEST_F(PaymentSchedule, ManyDebtsContinueTheYearOnANewPageWithHeaderAndYearLabel) {
  const Cinfo info = testPlan("thirty_debts");  // 2028 to January 2030
  const ReportDocument doc = schedule(info, computed(info));
  ASSERT_EQ(doc.pages.size(), 7u);
  const std::vector<std::vector<std::string>> labels = {{"2028"}, {"2028"}, {"2029"}, {"2029"},
                                                        {"2030"}, {"2030"}, {}};
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const ReportPage& page = doc.pages[p];
    EXPECT_EQ(page.setup.orientation, 1);
    EXPECT_EQ(countText(page, "Payment Schedule"), 1);
    EXPECT_EQ(yearLabels(page), labels[p]);
    // A footer only where a year block starts, and on the page after the last block.
    const bool footer = p % 2 == 0;
    EXPECT_EQ(countText(page, "confirm minimum payment on statement"), footer ? 1 : 0);
    int pageNumbers = 0;
    for (const DrawRecord& r : page.records)
      pageNumbers += std::holds_alternative<PageFieldRecord>(r);
    EXPECT_EQ(pageNumbers, footer ? 1 : 0);
    // Rows start above 7.0 inches; the Attack Money row ends each block's second page.
    for (const TextRecord& t : textsOf(page)) {
      if (t.x == 0.8f && t.text != "Attack Money") {
        EXPECT_LT(t.y, 7.0f + 0.18f + 0.045f);
      }
    }
    EXPECT_EQ(countText(page, "Attack Money"), p % 2 == 1 ? 1 : 0);
  }
  // Each debt once per year, split across the year's two pages.
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    const std::string name = info.GetDebt(d, Cinfo::kDebtName).text();
    EXPECT_EQ(countText(doc.pages[0], name) + countText(doc.pages[1], name), 1) << name;
  }
  // The plan ended with the last block: the last page holds the header and the footer alone.
  EXPECT_EQ(textsOf(doc.pages[6]).size(), 3u + 12u + 2u);
}

}  // namespace
