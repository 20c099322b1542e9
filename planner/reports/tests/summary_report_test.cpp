// The summary's figures, paragraph, table pages and totals.
#include "planner/core/snowball.h"
#include "planner/reports/summary_figures.h"
#include "planner/reports/tests/report_test_support.h"

using namespace torvane;

namespace {

using namespace vemo::jobfile;

// Expected money texts are formatted with the same en_US forms the reports use, so they match
// character for character.
const Regional kUS("en_US");

// One debt paying `payment` a month, a timeline whose plan time is planTime months and whose
// minimum-payment horizon is horizon months.
struct HandTimeline {
  Cinfo info;
  Cdyninfo dyn;
  // With the defaults each of the planTime months records 100 and payment - base = -60 - 40 =
  // -100, which is the 100 the figures tests expect as the monthly amount.
  HandTimeline(int16_t planTime, int16_t horizon, double payment = -60, double base = 40) {
    info.AddDebt("Loan", 5000, payment, 0);
    info.SetFMbase(base, true);
    dyn.InitDyn(1);
    for (int16_t m = 0; m < planTime; ++m) dyn.AddDyn(0, 100, payment - base, 0);
    // The horizon passed here is the minimum-payment time that the expected figures are measured
    // against.
    dyn.BuildFM(info, horizon, true);
  }
};

// Expected years and months for the plan time, the saved time (horizon minus plan time, never
// below zero) and the minimum time; e.g. 31 and 69 give 2 y 7 m, 3 y 2 m (38 months) and 5 y 9 m.
struct FiguresCase {
  int16_t planTime, horizon;
  int16_t planYears, planMonths, savedYears, savedMonths, minimumYears, minimumMonths;
};

void PrintTo(const FiguresCase& c, std::ostream* os) {
  *os << "plan time " << c.planTime << ", horizon " << c.horizon;
}

class SummaryFiguresTable : public testing::TestWithParam<FiguresCase> {};

TEST_P(SummaryFiguresTable, SplitsPlanSavedAndMinimumTimes) {
  const FiguresCase c = GetParam();
  const HandTimeline t(c.planTime, c.horizon);
  const SummaryFigures f = summaryFigures(t.info, t.dyn, true);
  EXPECT_EQ(f.planYears, c.planYears);
  EXPECT_EQ(f.planMonths, c.planMonths);
  EXPECT_EQ(f.savedYears, c.savedYears);
  EXPECT_EQ(f.savedMonths, c.savedMonths);
  EXPECT_EQ(f.minimumYears, c.minimumYears);
  EXPECT_EQ(f.minimumMonths, c.minimumMonths);
  EXPECT_DOUBLE_EQ(f.monthlyAmount, 100);
  // Future value and interest are checked as exactly zero only when nothing is saved; otherwise a
  // separate test covers them.
  if (c.savedYears == 0 && c.savedMonths == 0) {
    EXPECT_EQ(f.futureValue, 0);
    EXPECT_EQ(f.monthlyInterest, 0);
  }
}

// In the last case the horizon of 10 is under the plan's 11 months, so saved time is 0 and the
// minimum time shown is the plan's 11 months, not 10.
INSTANTIATE_TEST_SUITE_P(
    Times, SummaryFiguresTable,
    testing::Values(FiguresCase{31, 69, 2, 7, 3, 2, 5, 9},   // 2 y 7 m against 5 y 9 m
                    FiguresCase{8, 26, 0, 8, 1, 6, 2, 2},    // the months carry into a year
                    FiguresCase{12, 12, 1, 0, 0, 0, 1, 0},   // nothing saved
                    FiguresCase{11, 10, 0, 11, 0, 0, 0, 11}  // a horizon one month short
                    ));

TEST(SummaryFigures, InvestsTheMonthlyAmountAtTenPercentForTheSavedTime) {
  const HandTimeline t(12, 24);  // 12 months saved, 60 minimum + 40 Attack Money a month
  const SummaryFigures f = summaryFigures(t.info, t.dyn, true);
  // 12 deposits of 100 at 10% a year compounded monthly: 100 × ((1 + 0.1/12)^12 − 1) / (0.1/12) ≈
  // 1256.56.
  EXPECT_NEAR(f.futureValue, 1256.56, 0.005);
  // One month of 10% a year on the accumulated amount.
  EXPECT_DOUBLE_EQ(f.monthlyInterest, f.futureValue * 0.1 / 12);
  // Plan 2 has no Attack Money.
  EXPECT_DOUBLE_EQ(summaryFigures(t.info, t.dyn, false).monthlyAmount, 60);
}

// The amounts come from kUS with no decimals, so this test checks the wording and the "\r\r"
// breaks, not the arithmetic.
TEST(SummaryFigures, ParagraphReadsAsOneTextWithBlankLinesBetweenItsParts) {
  const HandTimeline t(31, 69);
  const SummaryFigures f = summaryFigures(t.info, t.dyn, true);
  const std::string fv = kUS.currencyText(f.futureValue, 0);
  EXPECT_EQ(summaryParagraph(f, kUS),
            "If you made minimum payments for the life of all your debts, it would take you 5 "
            "years and 9 months to be debt-free.  By using the \"Marlowen\" program, you can be "
            "completely debt free in 2 years and 7 months.\r\rIf you stay on the plan 3 years and "
            "2 months after you become debt free and invest the same amount you were using to pay "
            "debts, at 10% interest, you would accumulate as much as " +
                fv + ".\r\r" + fv + " would yield about " + kUS.currencyText(f.monthlyInterest, 0) +
                " per month in interest.");
}

TEST(SummaryFigures, APlanNeverCountsAsSlowerThanTheMinimums) {
  const Cinfo info = testPlan("saved_time_below_zero");
  const Cdyninfo dyn = computed(info);
  // Precondition on the stored plan: its payoff takes one month longer than the minimum horizon;
  // if the plan file changes, the test stops here instead of testing nothing.
  ASSERT_EQ(dyn.GetMaxDebtTime() - dyn.GetMaxTime(), -1);
  const SummaryFigures f = summaryFigures(info, dyn, true);
  EXPECT_EQ(f.savedYears, 0);
  EXPECT_EQ(f.savedMonths, 0);
  EXPECT_EQ(f.minimumMonths, f.planMonths);
  EXPECT_EQ(f.futureValue, 0);
  // Even with nothing saved, the paragraph still states zero years and months rather than a
  // negative time.
  EXPECT_NE(summaryParagraph(f, kUS).find("plan 0 years and 0 months after"), std::string::npos);
}

class SummaryReportPages : public ReportTest {
 protected:
  // Left edge of table column k, e.g. x(2) = 1.45 + 1.8 = 3.25 and x(3) = 4.15.
  static float x(int k) { return 0.75f + 0.7f + 0.9f * static_cast<float>(k); }
  // The totals: the last two texts of the document, right-aligned under Balance and Min Payment.
  static std::vector<TextRecord> totals(const ReportDocument& doc) {
    const auto texts = textsOf(doc.pages.back());
    // Precondition: the last page holds at least two texts, or this range is invalid.
    return {texts.end() - 2, texts.end()};
  }
};

Cinfo plainDebts(int count) {
  Cinfo info;
  // A fixed start date keeps the report independent of the day the test runs.
  info.SetStartDate(std::chrono::year{2027} / 3 / 1);
  // Every debt has a minimum of 50, so the minimum total is 50 × count, and each balance differs
  // by 1 from the next.
  for (int i = 0; i < count; ++i) info.AddDebt("Debt " + std::to_string(i + 1), 1000 + i, -50, 0);
  return info;
}

TEST_F(SummaryReportPages, ThreeDebtsFitOnePageWithTotalsUnderBalanceAndMinPaymentOnly) {
  const Cinfo info = testPlan("september");
  const ReportDocument doc = summary(info, computed(info));
  // Orientation 0 is checked on every summary page, here and on later pages below.
  ASSERT_EQ(doc.pages.size(), 1u);
  const ReportPage& page = doc.pages[0];
  EXPECT_EQ(page.setup.orientation, 0);
  EXPECT_EQ(countText(page, "Summary of Debts"), 1);
  EXPECT_EQ(countText(page, "Debt Ratio:"), 1);
  // Rows in payoff order, each starting at 0.8625.
  std::vector<std::string> rows;
  for (const TextRecord& t : textsOf(page)) {
    // Row names are picked out by an exact float match on their x.
    if (t.x == 0.8625f) rows.push_back(t.text);
  }
  std::vector<std::string> payoffOrder;
  // The expected order comes from the calculator itself, so the test follows DebtOrder rather than
  // a fixed list.
  for (const PayoffEntry& e : Ccalc().DebtOrder(info)) {
    payoffOrder.push_back(info.GetDebt(e.position, Cinfo::kDebtName).text());
  }
  EXPECT_EQ(rows, payoffOrder);
  const auto sums = totals(doc);
  EXPECT_EQ(sums[0].text, "$11,250.00");
  // Right-aligned 0.1125 before column 2's edge: 3.25 − 0.1125 = 3.1375.
  EXPECT_EQ(sums[0].x, x(2) - 0.1125f);
  EXPECT_EQ(sums[1].text, "$295.00");
  EXPECT_EQ(sums[1].x, x(3) - 0.1125f);
}

TEST_F(SummaryReportPages, TwentyFiveDebtsFitTheFirstPageAndLaterPagesHoldFortyFiveEach) {
  struct Case {
    int debts;
    size_t pages;
  };
  // The first page holds 25 rows and each later page 45: 70 = 25 + 45 fits two pages, 71 needs a
  // third, and 236 needs ceil(211 / 45) = 5 later pages, six in all.
  for (const Case c : {Case{25, 1}, Case{26, 2}, Case{70, 2}, Case{71, 3}, Case{236, 6}}) {
    SCOPED_TRACE(std::to_string(c.debts) + " debts");
    const Cinfo info = plainDebts(c.debts);
    const ReportDocument doc = summary(info, computed(info));
    ASSERT_EQ(doc.pages.size(), c.pages);
    const std::string last = "Debt " + std::to_string(c.debts);
    EXPECT_EQ(countText(doc.pages.back(), last), 1);
    // The minimum total, e.g. 50 × 236 = 11,800 with cents, appears once on the last page.
    EXPECT_EQ(countText(doc.pages.back(), kUS.currencyText(50 * c.debts, 2)), 1);
    for (size_t p = 1; p < doc.pages.size(); ++p) {
      const ReportPage& later = doc.pages[p];
      EXPECT_EQ(later.setup.orientation, 0);
      EXPECT_EQ(countText(later, "Summary Report"), 1);
      EXPECT_EQ(countText(later, "Balance"), 1);
      // The first row of the page, and no paragraph, debt ratio or title of the table.
      EXPECT_EQ(countText(later, "Debt " + std::to_string(26 + 45 * (p - 1))), 1);
      EXPECT_EQ(countText(later, "Summary of Debts"), 0);
      EXPECT_EQ(countText(later, "Debt Ratio:"), 0);
      for (const TextRecord& t : textsOf(later)) {
        EXPECT_EQ(t.text.find("minimum payments"), std::string::npos);
        EXPECT_LT(t.y, 11.0f);  // on the paper
      }
    }
    if (c.pages > 1) {
      EXPECT_EQ(countText(doc.pages[0], "Debt 25"), 1);
    }
  }
}

TEST_F(SummaryReportPages, TotalsAreSinglePrecisionSumsOfTheShownAmounts) {
  Cinfo info;
  info.SetStartDate(std::chrono::year{2027} / 1 / 1);
  // The balances are large enough that single-precision addition loses a cent.
  info.AddDebt("House", 123456.78, -2000, 0);
  info.AddDebt("Boat", 98765.43, -1500, 0);
  info.AddDebt("Coins", 1.11, -1, 0);
  const ReportDocument doc = summary(info, computed(info));
  // Added in payoff order (Coins, House, Boat) as single-precision numbers the total lands on
  // .31; the exact sum is 222,223.32.
  EXPECT_EQ(totals(doc)[0].text, "$222,223.31");
  // 2000 + 1500 + 1 sums exactly even in single precision.
  EXPECT_EQ(totals(doc)[1].text, "$3,501.00");
}

}  // namespace
