#include "planner/core/goal_seek.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/snowball_oracle.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

using Outcome = AttackMoneyGoal::Outcome;

// The debt page's month count with `base` as the plan's Attack Money; empty when refused.
std::optional<int> engineMonths(Cinfo info, bool planOne, double base) {
  info.SetFMbase(base, planOne);
  Cdyninfo dyn;
  try {
    Ccalc().SnowBall(info, dyn, planOne);
  } catch (const PlanError&) {
    return std::nullopt;
  }
  return dyn.GetMaxTime();
}

Cinfo sample() {
  Cinfo info;
  info.AddDebt("Visa", 4850.25, -145, 0.1999);
  info.AddDebt("Store card", 620, -35, 0.2499);
  info.AddDebt("Car loan", 11800, -289.5, 0.069);
  info.AddDebt("Dentist", 900, -75, 0);
  info.SetFMbase(300, true);
  info.SetFMgrowth(5, true);
  info.AddFM(3, 1200, true, true);
  info.AddFM(15, 0, true, true);
  return info;
}

// The answer reaches the month and a dollar less does not.
void expectSmallest(const Cinfo& info, bool planOne, int by) {
  const AttackMoneyGoal goal = SeekAttackMoney(info, planOne, by);
  ASSERT_EQ(goal.outcome, Outcome::Reached) << "by " << by;
  EXPECT_EQ(goal.attackMoney, std::floor(goal.attackMoney));
  EXPECT_GE(goal.attackMoney, 0);
  const std::optional<int> at = engineMonths(info, planOne, goal.attackMoney);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, goal.months);
  EXPECT_LE(*at, by);
  if (goal.attackMoney > 0) {
    const std::optional<int> below = engineMonths(info, planOne, goal.attackMoney - 1);
    EXPECT_TRUE(!below || *below > by) << "by " << by << " at " << goal.attackMoney - 1;
  }
}

TEST(SeekAttackMoney, SmallestWholeDollarThatReachesTheMonth) {
  const Cinfo info = sample();
  const int atBase = *engineMonths(info, true, 300);
  for (int by : {1, 2, 6, 12, 18, atBase - 1, atBase}) expectSmallest(info, true, by);
  // Growth and overrides stay: month 3 pays 1,200 whatever the base.
  const AttackMoneyGoal goal = SeekAttackMoney(info, true, 18);
  Cinfo chosen = info;
  chosen.SetFMbase(goal.attackMoney, true);
  EXPECT_EQ(chosen.GetFM(0, Cinfo::kFMGrowth, true).number(), 0.05);
  EXPECT_EQ(chosen.GetFMIndex(true), (std::vector<int16_t>{3, 15}));
}

TEST(SeekAttackMoney, ZeroWhenMinimumsAlreadyReachTheMonth) {
  const Cinfo info = sample();
  const int minimumsOnly = *engineMonths(info, true, 0);
  const AttackMoneyGoal goal = SeekAttackMoney(info, true, minimumsOnly + 10);
  EXPECT_EQ(goal.outcome, Outcome::Reached);
  EXPECT_EQ(goal.attackMoney, 0);
  EXPECT_EQ(goal.months, minimumsOnly);
}

TEST(SeekAttackMoney, MonthsNoBaseCanReachAreOutOfReach) {
  const Cinfo info = sample();
  // Every plan takes at least its first month.
  AttackMoneyGoal goal = SeekAttackMoney(info, true, 0);
  EXPECT_EQ(goal.outcome, Outcome::OutOfReach);
  EXPECT_EQ(goal.months, 1);

  // Nothing extra in the first two months, whatever the base: three months at the least.
  Cinfo held = sample();
  held.AddFM(0, 0, true, true);
  held.AddFM(1, 0, true, true);
  goal = SeekAttackMoney(held, true, 2);
  EXPECT_EQ(goal.outcome, Outcome::OutOfReach);
  EXPECT_EQ(goal.months, 3);
  expectSmallest(held, true, 3);
}

TEST(SeekAttackMoney, RefusalsSayWhy) {
  Cinfo info;
  info.AddDebt("Loan", 1000, -100, 0);
  // An override that takes a trillion away in the first month: no base pays that back in time.
  info.AddFM(0, -1e12, false, true);
  const AttackMoneyGoal goal = SeekAttackMoney(info, false, 12);
  EXPECT_EQ(goal.outcome, Outcome::Refused);
  EXPECT_NE(goal.refusal.find("\"Loan\""), std::string::npos) << goal.refusal;

  Cinfo never;
  never.AddDebt("Visa", 1000, -10, 0.18);
  EXPECT_THROW(SeekAttackMoney(never, true, 12), PlanError);
  EXPECT_THROW(SeekAttackMoney(Cinfo(), true, 12), PlanError);
}

TEST(SeekAttackMoney, RandomPlansAndTargets) {
  std::mt19937_64 gen(99);
  for (int i = 0; i < 40; ++i) {
    const Cinfo info = snowball_oracle::RandomPlan(gen);
    const std::optional<int> atZero = engineMonths(info, true, 0);
    if (!atZero) continue;
    const int by = std::uniform_int_distribution<int>(1, *atZero)(gen);
    const AttackMoneyGoal goal = SeekAttackMoney(info, true, by);
    if (goal.outcome == Outcome::Reached) {
      expectSmallest(info, true, by);
    } else {
      // Only overrides hold a plan back from being paid off in its first months.
      EXPECT_FALSE(info.GetFMIndex(true) == std::vector<int16_t>{-1}) << "plan " << i;
    }
  }
}

}  // namespace
