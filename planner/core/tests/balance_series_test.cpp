#include "planner/core/balance_series.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

TEST(BalanceSeries, TwoDebtsWithoutInterest) {
  Cinfo info;
  info.AddDebt("A", 1000, -100, 0);
  info.AddDebt("B", 3000, -150, 0);
  info.SetFMbase(100, true);
  const BalanceSeries s = BuildBalanceSeries(info);

  // A is gone after 5 payments of 200; B then gets 350 a month and is gone after 12.
  const std::vector<double> plan1 = {4000, 3650, 3300, 2950, 2600, 2250, 1900,
                                     1550, 1200, 850,  500,  150,  0};
  EXPECT_EQ(s.plan1, plan1);
  // Plan 2 has no Attack Money: A takes its 10 months, B then gets 250 a month.
  ASSERT_EQ(s.plan2.size(), 17u);
  EXPECT_EQ(s.plan2[10], 1500);
  EXPECT_EQ(s.plan2[11], 1250);
  EXPECT_EQ(s.plan2.back(), 0);
  // Minimums only: A in 10 months, B in 20; the series ends with B's last payment.
  ASSERT_EQ(s.minimums.size(), 21u);
  EXPECT_EQ(s.minimums[0], 4000);
  EXPECT_EQ(s.minimums[1], 3750);
  EXPECT_EQ(s.minimums[10], 1500);
  EXPECT_EQ(s.minimums[19], 150);
  EXPECT_EQ(s.minimums[20], 0);
}

TEST(BalanceSeries, RefusedPlanThrows) {
  Cinfo info;
  info.AddDebt("never", 1000, -5, 0.18);
  EXPECT_THROW(BuildBalanceSeries(info), PlanError);
}

// Every entry against the engine's own figures, on randomised plans.
TEST(BalanceSeries, MatchesTheTimelineAndTheMinimumBalance) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> balance(100, 20000), rate(0, 0.3), share(0.02, 0.08);
  std::uniform_int_distribution<int> count(1, 12), base(0, 600);
  const Ccalc calc;
  for (int run = 0; run < 60; ++run) {
    Cinfo info;
    const int debts = count(random);
    for (int d = 0; d < debts; ++d) {
      const double b = roundCents(balance(random));
      const double r = roundCents(rate(random) * 100) / 100;
      // At least the first month's interest and a little more, so the debt can be paid off.
      info.AddDebt("d" + std::to_string(d), b, -roundCents(b * (r / 12 + share(random))), r);
    }
    info.SetFMbase(base(random), true);
    info.SetFMbase(base(random), false);
    info.SetFMgrowth(run % 3, false);

    const BalanceSeries s = BuildBalanceSeries(info);
    for (const bool option1 : {true, false}) {
      const std::vector<double>& series = option1 ? s.plan1 : s.plan2;
      Cdyninfo dyn;
      calc.SnowBall(info, dyn, option1);
      double owed = 0;
      for (int16_t d = 0; d < debts; ++d) owed += info.GetDebt(d, Cinfo::kDebtBalance).number();
      ASSERT_EQ(series[0], roundCents(owed));
      for (size_t k = 1; k < series.size(); ++k) {
        double left = 0;
        for (int16_t d = 0; d < debts; ++d) {
          const auto rows = static_cast<size_t>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
          if (k - 1 < rows) {
            left += dyn.GetInfo(d, static_cast<int16_t>(k - 1), Cdyninfo::kPrincipal).number();
          }
        }
        ASSERT_EQ(series[k], roundCents(left) + 0.0) << "run " << run << " month " << k;
      }
      EXPECT_EQ(series.back(), 0) << run;
      for (size_t k = 0; k + 1 < series.size(); ++k) ASSERT_NE(series[k], 0) << run;
      EXPECT_LE(series.size(), static_cast<size_t>(dyn.GetMaxTime()) + 1) << run;
    }
    for (size_t k = 0; k < s.minimums.size(); ++k) {
      ASSERT_EQ(s.minimums[k],
                roundCents(-calc.GetNoExtraBalance(static_cast<int16_t>(k), info)) + 0.0);
    }
    EXPECT_EQ(s.minimums.back(), 0) << run;
    EXPECT_NE(s.minimums[s.minimums.size() - 2], 0) << run;
    // Attack Money never leaves more owed than minimums only.
    EXPECT_LE(s.plan1.size(), s.minimums.size()) << run;
  }
}

}  // namespace
