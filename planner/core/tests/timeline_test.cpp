/*
 * Checks how Cdyninfo builds, raises and copies the planned Attack Money series, how it splits a
 * month count into years and months, and how its per-debt month rows store, round and answer
 * fields. It also checks the limits: past the last row, the 32,767-row cap, and positions that
 * abort the program.
 */
#include "planner/core/timeline.h"

#include <gtest/gtest.h>

#include <array>

#include "planner/core/plan_record.h"

using namespace torvane;

namespace {

// A plan record that sets only a base amount and a yearly growth rate.
Cinfo planWith(double base, double growth) {
  Cinfo info;
  info.SetFMbase(base, true);
  info.SetFMgrowth(growth, true);
  return info;
}

TEST(PlannedSeries, GrowsYearlyFromTheStartMonth) {
  Cdyninfo dyn;
  dyn.BuildFM(planWith(100, 0.10), 30, true);
  EXPECT_EQ(dyn.GetMaxDebtTime(), 30);
  // Growth is applied each twelfth month, compounding: 100, then 110 from month 12, then 121 from
  // month 24.
  for (int16_t m = 0; m <= 11; ++m) EXPECT_EQ(dyn.GetFM(m), 100) << m;
  for (int16_t m = 12; m <= 23; ++m) EXPECT_EQ(dyn.GetFM(m), 110) << m;
  for (int16_t m = 24; m <= 30; ++m) EXPECT_EQ(dyn.GetFM(m), 121) << m;
  // The series holds MaxTime + 2 months, so month 31 exists and stays 0.
  EXPECT_EQ(dyn.GetFM(31), 0);
}

TEST(PlannedSeries, CompoundsUnroundedAndOverridesOneMonthOnly) {
  Cinfo info = planWith(100, 0.035);
  info.AddFM(5, 500, true, true);
  info.AddFM(40, 900, true, true);  // past the horizon: no effect
  Cdyninfo dyn;
  dyn.BuildFM(info, 36, true);
  // Compounding runs on the unrounded amount: 100 × 1.035² = 107.1225 is stored as 107.12, and 100
  // × 1.035³ = 110.8717… as 110.87.
  EXPECT_EQ(dyn.GetFM(24), 107.12);
  EXPECT_EQ(dyn.GetFM(36), 110.87);
  EXPECT_EQ(dyn.GetFM(4), 100);
  EXPECT_EQ(dyn.GetFM(5), 500);
  EXPECT_EQ(dyn.GetFM(6), 100);
  EXPECT_EQ(dyn.GetFM(37), 0);
}

TEST(PlannedSeries, RaisesFromAMonthAndCopiesToTheAppliedSeries) {
  Cdyninfo dyn;
  dyn.BuildFM(planWith(100, 0), 20, true);
  // 45.678 is rounded to 45.68 and added to every month from 10 through the horizon, 20.
  dyn.IncFM(10, 45.678, Cinfo(), true);
  for (int16_t m = 0; m <= 9; ++m) EXPECT_EQ(dyn.GetFM(m), 100) << m;
  for (int16_t m = 10; m <= 20; ++m) EXPECT_EQ(dyn.GetFM(m), 145.68) << m;
  EXPECT_EQ(dyn.GetFM(21), 0);
  EXPECT_EQ(dyn.GetCalcFM(5), 0);  // no applied series before BuildCalcFM
  dyn.BuildCalcFM();
  EXPECT_EQ(dyn.GetCalcFM(20), 145.68);
  EXPECT_EQ(dyn.GetCalcFM(21), 0);  // past the horizon
  // Unlike GetFM, GetCalcFM answers 0 for any month past the applied series.
  EXPECT_EQ(dyn.GetCalcFM(30000), 0);
}

TEST(Timeline, YearsAndMonths) {
  Cdyninfo dyn;
  const std::array<int16_t, 2> cases[][2] = {
      {{0}, {0, 0}}, {{11}, {0, 11}}, {{12}, {1, 0}}, {{27}, {2, 3}}, {{-5}, {0, -5}}};
  for (const auto& c : cases) EXPECT_EQ(dyn.GetYearsMonths(c[0][0]), c[1]) << c[0][0];
}

class FiveRows : public testing::Test {
 protected:
  void SetUp() override {
    dyn.InitDyn(2);
    // Principal runs 400, 300, 200, 100, 0, with a payment of -100 and interest of -1.5 in every
    // month, so the running total reaches -500 by the fifth row.
    for (int i = 0; i < 5; ++i) dyn.AddDyn(0, 400 - 100 * i, -100, -1.5);
  }
  Cdyninfo dyn;
};

TEST_F(FiveRows, PaymentTurnsToPaidOffPastTheLastRow) {
  for (int16_t row = 0; row <= 4; ++row) EXPECT_TRUE(dyn.GetInfo(0, row, 1).isNumber()) << row;
  EXPECT_EQ(dyn.GetInfo(0, 5, Cdyninfo::kPayment), Value::text("Paid Off"));
  EXPECT_EQ(dyn.GetInfo(0, 300, Cdyninfo::kPayment), Value::text("Paid Off"));
  // Past the last row, fields other than the payment read the last row: principal 0, running total
  // -500.
  EXPECT_EQ(dyn.GetInfo(0, 7, Cdyninfo::kPrincipal).number(), 0);
  EXPECT_EQ(dyn.GetInfo(0, 7, Cdyninfo::kCumulative).number(), -500);
  EXPECT_EQ(dyn.GetInfo(0, -1, Cdyninfo::kInterest).number(), -1.5);
  EXPECT_EQ(dyn.GetInfo(0, 9, Cdyninfo::kRowCount).number(), 5);
  // Field code 7 is unknown and answers empty.
  EXPECT_TRUE(dyn.GetInfo(0, 0, 7).isEmpty());
  EXPECT_EQ(dyn.GetMaxTime(), 5);
  // A debt without rows answers only its row count.
  EXPECT_EQ(dyn.GetInfo(1, 0, Cdyninfo::kRowCount).number(), 0);
}

TEST_F(FiveRows, SavedInterestIsNeverPositive) {
  EXPECT_TRUE(dyn.SetSaveInterest(0, 2, 12.5));
  // A positive saving is stored as 0, and -12.346 is stored as -12.35.
  EXPECT_EQ(dyn.GetInfo(0, 2, Cdyninfo::kSaved).number(), 0);
  EXPECT_TRUE(dyn.SetSaveInterest(0, 3, -12.346));
  EXPECT_EQ(dyn.GetInfo(0, 3, Cdyninfo::kSaved).number(), -12.35);
  // Row 5 is past the last row, and debt 1 has no rows, so both calls are refused without a
  // position error.
  EXPECT_FALSE(dyn.SetSaveInterest(0, 5, -1));
  EXPECT_FALSE(dyn.SetSaveInterest(1, 0, -1));
}

TEST(Timeline, RowsStoreCentsAndARunningTotal) {
  Cdyninfo dyn;
  dyn.InitDyn(1);
  dyn.AddDyn(0, 849.996, -150.004, -10.005);
  dyn.AddDyn(0, 700.004, -150.006, -8.499);
  EXPECT_EQ(dyn.GetInfo(0, 0, Cdyninfo::kCumulative).number(), -150.00);
  // The running total adds rounded payments: -150.00 + -150.01 = -300.01.
  EXPECT_EQ(dyn.GetInfo(0, 1, Cdyninfo::kCumulative).number(), -300.01);
  EXPECT_EQ(dyn.GetInfo(0, 0, Cdyninfo::kPrincipal).number(), 850.00);
  EXPECT_EQ(dyn.GetInfo(0, 0, Cdyninfo::kInterest).number(), -10.01);  // -10.005000000000000782
  EXPECT_EQ(dyn.GetInfo(0, 1, Cdyninfo::kSaved).number(), 0);
  // Starting over empties every timeline.
  dyn.InitDyn(1);
  EXPECT_EQ(dyn.GetMaxTime(), 0);
}

TEST(Timeline, RefusesMoreThanSixteenBitsOfRows) {
  Cdyninfo dyn;
  dyn.InitDyn(1);
  for (int i = 0; i < 32767; ++i) dyn.AddDyn(0, 1, -1, 0);
  EXPECT_EQ(dyn.GetMaxTime(), 32767);
  // The 32,767 rows fill the timeline, so the next row is refused.
  EXPECT_THROW(dyn.AddDyn(0, 1, -1, 0), std::length_error);
}

TEST(TimelineDeathTest, PositionOutOfRangeIsAProgrammingError) {
  Cdyninfo dyn;
  dyn.InitDyn(1);
  // Debt 1 is past the count of 1, GetFM(0) runs before any planned series exists, and the payment
  // of a debt without rows has no last row.
  EXPECT_DEATH(dyn.GetInfo(1, 0, Cdyninfo::kRowCount), "position out of range");
  EXPECT_DEATH(dyn.GetFM(0), "position out of range");
  EXPECT_DEATH(dyn.GetInfo(0, 0, Cdyninfo::kPayment), "position out of range");  // no rows
}

}  // namespace
