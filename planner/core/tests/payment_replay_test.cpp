/*
 * Checks that replaying recorded payments against a computed plan gives back the plan's balances
 * and a status for each debt. It also checks that year-month strings map to month offsets from the
 * start date, and that a replan built from recorded payments carries the remaining debts and
 * Attack Money forward. The first test runs the engine on random plans, turns each month's planned
 * payment into a record, replays those records, and expects every balance to match the plan's
 * principal column. Case tables on one debt of 1000 at 12 % then pin down the status thresholds,
 * the edge inputs and ReplanFrom's refusals.
 */
#include "planner/core/payment_replay.h"

#include <gtest/gtest.h>

#include <random>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/snowball_oracle.h"
#include "planner/core/timeline.h"

using namespace torvane;

using namespace std::chrono;

namespace {

// Reads the plan's principal for debt d after month k; k is cast because GetInfo takes its row as
// int16_t.
double principal(const Cdyninfo& dyn, int16_t d, int k) {
  return dyn.GetInfo(d, static_cast<int16_t>(k), Cdyninfo::kPrincipal).number();
}

// One debt of 1000 at 12 % paying its minimum of 100, no Attack Money: 910.00, then 819.10.
Cinfo oneDebt() {
  Cinfo info;
  info.SetStartDate(2027y / January / 1);
  info.AddDebt("Visa", 1000, -100, 0.12);
  return info;
}

}  // namespace

TEST(PaymentReplay, PayingThePlannedPaymentsIsOnTrackToTheCentOnRandomPlans) {
  std::mt19937_64 gen(2311);
  const Ccalc calc;
  int plans = 0;
  for (int round = 0; round < 60; ++round) {
    const Cinfo info = snowball_oracle::RandomPlan(gen);
    Cdyninfo dyn;
    try {
      // Even rounds use plan 1 and odd rounds plan 2, so both Attack Money series get exercised.
      calc.SnowBall(info, dyn, round % 2 == 0);
    } catch (const PlanError&) {
      continue;  // a negative Attack Money the engine refuses
    }
    ++plans;
    // GetMaxTime counts months, so the last month index is one less; the replay must report
    // exactly that month as reached.
    const int lastMonth = dyn.GetMaxTime() - 1;
    std::vector<RecordedPayment> paid;
    for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
      for (int k = 0; k <= lastMonth; ++k) {
        const double planned = PlannedPayment(info, dyn, d, k);
        // The plan's own payment, but for the unrounded leftover of a paid-off debt.
        const double row = dyn.GetInfo(d, static_cast<int16_t>(k), Cdyninfo::kPayment).isNumber()
                               ? -dyn.GetInfo(d, static_cast<int16_t>(k), Cdyninfo::kPayment).number()
                               : 0.0;
        // The bound is one cent plus a sliver, so two values a cent apart in decimal still pass
        // once stored as doubles.
        ASSERT_NEAR(planned, row, 0.0100001) << "round " << round << " debt " << d << " month " << k;
        // Zero payments are left unrecorded, so the replay has to treat a missing month as nothing
        // paid and still land on the plan.
        if (planned != 0) paid.push_back({info.GetDebt(d, Cinfo::kDebtName).text(), k, planned});
      }
    }
    const PlanProgress progress = ReplayPayments(info, dyn, paid);
    ASSERT_EQ(progress.through, lastMonth);
    for (const DebtProgress& debt : progress.debts) {
      // Balances are compared exactly, not within a tolerance: replaying the plan's own payments
      // must give the engine's principal bit for bit.
      for (int k = 0; k <= lastMonth; ++k)
        ASSERT_EQ(debt.balances[static_cast<size_t>(k)], principal(dyn, debt.position, k))
            << "round " << round << " debt " << debt.position << " month " << k;
      EXPECT_EQ(debt.status, TrackStatus::OnTrack);
      EXPECT_EQ(debt.balance, 0);
      EXPECT_EQ(debt.plannedBalance, 0);
      EXPECT_EQ(debt.paid, debt.plannedPaid);
    }
  }
  // More than 40 of the 60 random plans must be accepted, or the loop would check too little.
  EXPECT_GT(plans, 40);
}

TEST(PaymentReplay, StatusFollowsTheReplayedBalance) {
  const Cinfo info = oneDebt();
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  // Each case gives the expected replayed balance, the planned balance at the same month, the
  // recorded and planned totals paid, and the status.
  struct Case {
    const char* what;
    std::vector<RecordedPayment> paid;
    double balance, plannedBalance, paidSoFar, plannedSoFar;
    TrackStatus status;
  };
  // Worked cases: 300 in month 0 leaves 1000 + 10 − 300 = 710 against a planned 910, so Ahead.
  // 98.99 leaves 911.01, which is 1.01 over plan and so Behind, while 99.01 leaves 0.99 over and
  // stays OnTrack. A month −1 payment is ignored, and 5000 stops the balance at 0 while the paid
  // total keeps all 5000.
  const std::vector<Case> cases = {
      {"nothing recorded", {}, 1000, 1000, 0, 0, TrackStatus::OnTrack},
      // Month 1 unrecorded counts as unpaid: 910 + 9.10; a name not in the plan is left out.
      {"a month missed", {{"Visa", 0, 100}, {"Visa", 2, 100}, {"Other", 3, 5}}, 828.29, 727.29,
       200, 300, TrackStatus::Behind},
      {"overpaid", {{"Visa", 0, 300}}, 710, 910, 300, 100, TrackStatus::Ahead},
      {"within a dollar", {{"Visa", 0, 99.01}}, 910.99, 910, 99.01, 100, TrackStatus::OnTrack},
      {"just over a dollar", {{"Visa", 0, 98.99}}, 911.01, 910, 98.99, 100, TrackStatus::Behind},
      {"before the start", {{"Visa", -1, 500}, {"Visa", 0, 100}}, 910, 910, 100, 100,
       TrackStatus::OnTrack},
      {"more than is owed", {{"Visa", 0, 5000}}, 0, 910, 5000, 100, TrackStatus::Ahead},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's name.
    SCOPED_TRACE(c.what);
    const PlanProgress p = ReplayPayments(info, dyn, c.paid);
    ASSERT_EQ(p.debts.size(), 1u);
    const DebtProgress& d = p.debts[0];
    EXPECT_DOUBLE_EQ(d.balance, c.balance);
    EXPECT_DOUBLE_EQ(d.plannedBalance, c.plannedBalance);
    EXPECT_DOUBLE_EQ(d.paid, c.paidSoFar);
    EXPECT_DOUBLE_EQ(d.plannedPaid, c.plannedSoFar);
    EXPECT_EQ(d.status, c.status);
  }
}

// Months are counted from the start's month: from March 2027, "2028-02" is 12 + (2 − 3) = 11 and
// "2027-01" is −2. Only four digits, a dash and a two-digit month from 01 to 12 are read; anything
// else gives an empty optional.
TEST(PaymentReplay, MonthIndexReadsOnlyYearDashMonth) {
  const year_month_day start = 2027y / March / 1;
  EXPECT_EQ(MonthIndex(start, "2027-03"), 0);
  EXPECT_EQ(MonthIndex(start, "2028-02"), 11);
  EXPECT_EQ(MonthIndex(start, "2027-01"), -2);
  for (const char* bad : {"2027-13", "2027-00", "2027-3", "2027/03", "27-03", "2027-03x", "", "abcd-ef"})
    EXPECT_FALSE(MonthIndex(start, bad).has_value()) << bad;
}

TEST(PaymentReplay, ReplanStartsFromTheReplayedBalances) {
  // The two debts without interest: A (1000, minimum 100) and B (3000, minimum 150).
  Cinfo info;
  info.SetStartDate(2027y / January / 1);
  info.AddDebt("A", 1000, -100, 0);
  info.AddDebt("B", 3000, -150, 0);
  info.SetFMbase(100, true);
  info.SetFMgrowthFraction(0.10, true);
  info.AddFM(3, 400, true, true);
  info.AddFM(20, 500, true, true);
  info.SetFMbase(50, false);
  std::vector<RecordedPayment> paid;
  constexpr int kMonths = 14;
  paid.reserve(std::size_t{2} * kMonths);
  for (int k = 0; k < kMonths; ++k) paid.push_back({"A", k, 200});  // A is paid off in month 4
  for (int k = 0; k < kMonths; ++k)
    if (k != 6) paid.push_back({"B", k, 150});

  // Fourteen months after January 2027 the plan restarts in March 2028. A, paid 200 a month, is
  // gone by month 4, and B's 13 payments of 150 (month 6 skipped) leave 3000 − 1950.
  const Cinfo next = ReplanFrom(info, paid, kMonths);
  EXPECT_EQ(next.GetStartDate(), 2028y / March / 1);
  ASSERT_EQ(next.GetDebtCount(), 1);
  EXPECT_EQ(next.GetDebt(0, Cinfo::kDebtName).text(), "B");
  EXPECT_DOUBLE_EQ(next.GetDebt(0, Cinfo::kDebtBalance).number(), 3000 - 13 * 150);
  EXPECT_DOUBLE_EQ(next.GetDebt(0, Cinfo::kDebtPayment).number(), -150);
  // A year of growth had raised Plan 1 to 110; Plan 2 has none. A's freed minimum of 100 stays
  // in both: the old plan paid out 100 + 150 + 110 in March 2028, the new one 150 + 210.
  EXPECT_DOUBLE_EQ(next.GetFM(0, Cinfo::kFMBase, true).number(), 210);
  EXPECT_DOUBLE_EQ(next.GetFM(0, Cinfo::kFMGrowth, true).number(), 0.10);
  EXPECT_DOUBLE_EQ(next.GetFM(0, Cinfo::kFMBase, false).number(), 150);
  // Overrides shift back by the 14 months that have passed: month 20 becomes month 6 and month 3,
  // already past, is dropped; plan 2 keeps the −1 sentinel.
  EXPECT_EQ(next.GetFMIndex(true), std::vector<int16_t>{6});
  EXPECT_DOUBLE_EQ(next.GetFM(0, Cinfo::kFMAmount, true).number(), 500);
  EXPECT_EQ(next.GetFMIndex(false), std::vector<int16_t>{-1});
  // ReplanFrom must leave the plan it reads unchanged.
  EXPECT_DOUBLE_EQ(info.GetDebt(1, Cinfo::kDebtBalance).number(), 3000) << "the old plan changed";

  // A further 3000 on B brings its recorded total to 4950 against a balance of 3000, and the
  // replan must then throw.
  paid.push_back({"B", 6, 3000});
  EXPECT_THROW(ReplanFrom(info, paid, 14), PlanError);
}

TEST(PaymentReplay, AReplanTheEngineCannotComputeIsRefused) {
  // Nothing paid for years: the balance outgrows what its minimum covers.
  Cinfo info;
  info.SetStartDate(2027y / January / 1);
  info.AddDebt("Card", 1000, -16, 0.18);
  // Sixty unpaid months at 1.5 % a month raise 1000 to about 2443, whose monthly interest of about
  // 36 exceeds the 16 minimum, so the engine cannot pay it off.
  EXPECT_THROW(ReplanFrom(info, {}, 60), PlanError);
}

TEST(PaymentReplay, ReplayedOwedEndsWithTheLastRecordedMonth) {
  Cinfo info = oneDebt();
  info.AddDebt("Car", 500, -50, 0);
  // With no records only the starting total is returned. Worked: month 0 gives 910 + 500; month 1
  // gives 919.10 + 450; month 2 gives 919.10 + 9.19 − 100 = 828.29, plus 450.
  EXPECT_EQ(ReplayedOwed(info, {}), std::vector<double>{1500});
  // Visa unpaid in October (910 + 9.10); Car paid only then.
  EXPECT_EQ(ReplayedOwed(info, {{"Visa", 0, 100}, {"Car", 1, 50}, {"Visa", 2, 100}}),
            (std::vector<double>{1500, 1410, 1369.10, 1278.29}));
}
