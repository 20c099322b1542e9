/*
 * Checks the plan record Cinfo: its empty state and updated flag, start-date checks, growth read
 * as a fraction or as per cent, and each plan's override list, sorted or kept in file order. It
 * also covers debt fields and their sign convention, the debt ratio, the lifetime interest at
 * minimum payments, the 16-bit debt count, and aborts on positions out of range. Each test builds
 * its own Cinfo, so no state carries between tests.
 */
#include "planner/core/plan_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace torvane;

using namespace std::chrono;

namespace {

// A fresh record reports no change, no debts, zero income, and a zero base and growth for both
// plans; an empty override list reads as the single sentinel −1.
TEST(PlanRecord, StartsEmptyAndUnchanged) {
  Cinfo info;
  EXPECT_FALSE(info.IsUpdated());
  EXPECT_EQ(info.GetDebtCount(), 0);
  EXPECT_EQ(info.GetIncome(), 0);
  EXPECT_EQ(info.GetFM(0, Cinfo::kFMBase, true).number(), 0);
  EXPECT_EQ(info.GetFM(0, Cinfo::kFMGrowth, false).number(), 0);
  EXPECT_EQ(info.GetFMIndex(true), std::vector<int16_t>{-1});
}

TEST(PlanRecord, StartDateRefusesWhatIsNotADate) {
  Cinfo info;
  // SetStartDate returns whether the date exists; February 30 is refused and the earlier date
  // stays.
  EXPECT_TRUE(info.SetStartDate(2027y / September / 1d));
  EXPECT_TRUE(info.IsUpdated());
  EXPECT_FALSE(info.SetStartDate(2027y / February / 30d));
  EXPECT_EQ(info.GetStartDate(), 2027y / September / 1d);
}

TEST(PlanRecord, GrowthOfOneOrMoreIsReadAsPerCent) {
  // Inputs of 1 or more are divided by 100 (5 → 0.05, 1 → 0.01); inputs below 1, negatives such as
  // −5 included, are stored as given.
  const double cases[][2] = {{5, 0.05}, {0.05, 0.05}, {1, 0.01}, {0.99, 0.99}, {-5, -5}};
  for (const auto& c : cases) {
    Cinfo info;
    info.SetFMgrowth(c[0], false);
    EXPECT_TRUE(info.IsUpdated());
    EXPECT_DOUBLE_EQ(info.GetFM(0, Cinfo::kFMGrowth, false).number(), c[1]) << c[0];
    EXPECT_EQ(info.GetFM(0, Cinfo::kFMGrowth, true).number(), 0);  // the other plan untouched
  }
}

// With the sort flag set, AddFM inserts by month, and a second entry for a month already present
// replaces its amount (700) instead of adding a row. IsFMOverride returns the position, or −1 when
// the month is absent.
TEST(PlanRecord, OverridesStaySortedAndUnique) {
  Cinfo info;
  info.AddFM(7, 70, true, true);
  info.AddFM(3, 30, true, true);
  EXPECT_EQ(info.GetFMIndex(true), (std::vector<int16_t>{3, 7}));
  info.AddFM(7, 700, true, true);
  EXPECT_EQ(info.GetFMIndex(true), (std::vector<int16_t>{3, 7}));
  EXPECT_EQ(info.IsFMOverride(7, true), 1);
  EXPECT_EQ(info.GetFM(1, Cinfo::kFMAmount, true).number(), 700);
  EXPECT_EQ(info.GetFM(0, Cinfo::kFMMonth, true).number(), 3);
  EXPECT_EQ(info.GetFMIndex(false), std::vector<int16_t>{-1});
  for (int16_t m : {-1, 0, 3, 7}) EXPECT_EQ(info.IsFMOverride(m, false), -1);

  // Loading keeps the file's order: no sort.
  info.AddFM(9, 90, false, false);
  info.AddFM(2, 20, false, false);
  EXPECT_EQ(info.GetFMIndex(false), (std::vector<int16_t>{9, 2}));
}

// Deleting month 5 closes the gap, so position 1 now holds month 8's 80; deleting from an empty
// list does not set the updated flag.
TEST(PlanRecord, DeleteFMRemovesOnlyTheMatchingMonthInEitherPlan) {
  for (bool plan1 : {true, false}) {
    Cinfo info;
    for (int16_t m : {2, 5, 8, 11}) info.AddFM(m, m * 10.0, plan1, true);
    info.DeleteFM(5, plan1);
    EXPECT_EQ(info.GetFMIndex(plan1), (std::vector<int16_t>{2, 8, 11}));
    EXPECT_EQ(info.GetFM(1, Cinfo::kFMAmount, plan1).number(), 80);
    EXPECT_EQ(info.GetFMIndex(!plan1), std::vector<int16_t>{-1});
  }
  Cinfo untouched;
  untouched.DeleteFM(4, true);
  EXPECT_FALSE(untouched.IsUpdated());
}

// Whatever signs are passed, the balance is stored positive and the payment negative. Field codes
// outside the known ones (0 and 6 for debts, 5 for overrides) read as empty values.
TEST(PlanRecord, DebtsKeepTheirSignsAndFieldCodes) {
  Cinfo info;
  info.AddDebt("Visa", 1000, -100, 0.12);
  info.UpdateDebt(0, "Visa Gold", -1000, 50, 0.12);
  EXPECT_EQ(info.GetDebt(0, Cinfo::kDebtName), Value::text("Visa Gold"));
  EXPECT_EQ(info.GetDebt(0, Cinfo::kDebtBalance).number(), 1000);
  EXPECT_EQ(info.GetDebt(0, Cinfo::kDebtPayment).number(), -50);
  EXPECT_TRUE(info.GetDebt(0, 0).isEmpty());
  EXPECT_TRUE(info.GetDebt(0, 6).isEmpty());
  EXPECT_TRUE(info.GetFM(0, 5, true).isEmpty());
}

// The only debt cannot be deleted and false is returned; otherwise the later debts move up one
// position.
TEST(PlanRecord, DeleteDebtClosesUpAndKeepsTheLastOne) {
  Cinfo info;
  info.AddDebt("A", 100, -10, 0);
  EXPECT_FALSE(info.DeleteDebt(0));
  info.AddDebt("B", 200, -10, 0);
  info.AddDebt("C", 300, -10, 0);
  EXPECT_TRUE(info.DeleteDebt(0));
  EXPECT_EQ(info.GetDebtCount(), 2);
  EXPECT_EQ(info.GetDebt(0, Cinfo::kDebtName).text(), "B");
  EXPECT_EQ(info.GetDebt(1, Cinfo::kDebtName).text(), "C");
}

// The ratio is the total of minimum payments over income, 400 / 2000 = 0.2, and it is 0 while
// income is 0.
TEST(PlanRecord, DebtRatio) {
  Cinfo info;
  info.AddDebt("A", 1000, -100, 0);
  info.AddDebt("B", 3000, -300, 0);
  EXPECT_EQ(info.GetDebtRatio(), 0);
  info.SetIncome(2000);
  EXPECT_DOUBLE_EQ(info.GetDebtRatio(), 0.2);
}

// The expected value is the interest over the debt's whole life at its minimum payment, stored
// negative. It is zero at a zero rate, for the placeholder, and when the payment never clears the
// balance: 10 a month against 1000 × 1 % = 10 of interest.
TEST(PlanRecord, MinimumPaymentInterest) {
  struct Case {
    double balance, pay, rate, interest, tolerance;
  };
  const Case cases[] = {
      {1200, -100, 0, 0, 0},
      {1000, -100, 0.12, -58.98, 0.005},  // n about 10.589, 11 interest parts
      {1, 1, 0, 0, 0},                    // the placeholder debt: n = -1
      {2000, -40, 0.18, -1724.41, 0.005},
      {1000, -10, 0.12, 0, 0},  // never paid off: no lifetime figure
  };
  for (const Case& c : cases) {
    Cinfo info;
    info.AddDebt("d", c.balance, c.pay, c.rate);
    EXPECT_NEAR(info.GetDebt(0, Cinfo::kDebtMinInterest).number(), c.interest, c.tolerance)
        << c.balance << " " << c.pay << " " << c.rate;
  }
}

TEST(PlanRecord, UpdateDebtRecomputesTheMinimumPaymentInterest) {
  Cinfo updated;
  updated.AddDebt("d", 500, -25, 0.2);
  updated.UpdateDebt(0, "d", 3000, -75, 0.15);
  Cinfo added;
  added.AddDebt("d", 3000, -75, 0.15);
  EXPECT_EQ(updated.GetDebt(0, Cinfo::kDebtMinInterest), added.GetDebt(0, Cinfo::kDebtMinInterest));
}

// 32767 is the largest int16_t; one more AddDebt throws and the count stays at the cap.
TEST(PlanRecord, DebtListRefusesToOutgrowItsSixteenBitCount) {
  Cinfo info;
  for (int i = 0; i < 32767; ++i) info.AddDebt("d", 100, -10, 0);
  EXPECT_EQ(info.GetDebtCount(), 32767);
  EXPECT_THROW(info.AddDebt("one too many", 100, -10, 0), std::length_error);
  EXPECT_EQ(info.GetDebtCount(), 32767);
}

// Reading a debt position past the end, or override position 0 while the list holds only the
// sentinel, ends the process with this message.
TEST(PlanRecordDeathTest, PositionOutOfRangeIsAProgrammingError) {
  Cinfo info;
  info.AddDebt("A", 100, -10, 0);
  EXPECT_DEATH(info.GetDebt(1, Cinfo::kDebtName), "position out of range");
  EXPECT_DEATH(info.GetFM(0, Cinfo::kFMMonth, true), "position out of range");
}

}  // namespace
