/*
 * Tests the payoff-order comparison: RuleOrder builds an order by the plan's own order, by rate,
 * by balance or from a custom list. CompareOrder then runs the plan under that order in whole
 * cents and reports payoff months, interest and months. Worked examples pin the figures. Random
 * plans are held against strategy_reference's separate model for every rule. The plan order is
 * also checked against the payoff months the snowball engine writes.
 */
#include "planner/core/strategy_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/tests/snowball_oracle.h"
#include "planner/core/tests/strategy_reference.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

struct DebtInput {
  const char* name;
  double balance, pay, rate;
};

Cinfo plan(const std::vector<DebtInput>& debts, double base) {
  Cinfo info;
  for (const DebtInput& d : debts) info.AddDebt(d.name, d.balance, d.pay, d.rate);
  info.SetFMbase(base, true);
  return info;
}

// Builds the order for the rule, then runs it on Attack Money plan one; custom is read only for
// PayoffRule::Custom.
StrategyResult run(const Cinfo& info, PayoffRule rule, const std::vector<int16_t>& custom = {}) {
  return CompareOrder(info, true, RuleOrder(info, rule, custom));
}

// The reference model uses int vectors, so orders are widened before comparing.
std::vector<int> widened(const std::vector<int16_t>& v) {
  return {v.begin(), v.end()};
}

TEST(CompareOrder, TwoDebtsWithoutInterestUnderEachOrder) {
  const Cinfo info = plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}}, 100);
  // A takes 200 a month and goes with payment 5; B then gets all 350.
  const StrategyResult p = run(info, PayoffRule::Plan);
  EXPECT_EQ(p.order, (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(p.payoffMonth, (std::vector<int16_t>{4, 11}));
  EXPECT_EQ(p.months, 12);
  EXPECT_EQ(p.totalInterestCents, 0);
  // Without rates the rate order keeps the plan's; A is also the smaller balance.
  EXPECT_EQ(run(info, PayoffRule::Rate).payoffMonth, p.payoffMonth);
  EXPECT_EQ(run(info, PayoffRule::Balance).order, p.order);
  // B first: A runs on its minimum until payment 10, then its 100 joins B's attack.
  const StrategyResult c = run(info, PayoffRule::Custom, {1, 0});
  EXPECT_EQ(c.order, (std::vector<int16_t>{1, 0}));
  EXPECT_EQ(c.payoffMonth, (std::vector<int16_t>{9, 11}));
  EXPECT_EQ(c.months, 12);
}

TEST(CompareOrder, InterestRoundsHalvesToEvenCents) {
  // 12.5 % a month: 100 cents earn 12.5 (to 12), 300 cents earn 37.5 (to 38).
  const Cinfo info = plan({{"low", 1.00, -2, 1.5}, {"high", 3.00, -5, 1.5}}, 0);
  const StrategyResult r = run(info, PayoffRule::Plan);
  EXPECT_EQ(r.interestCents, (std::vector<int64_t>{12, 38}));
  // Each minimum exceeds balance plus interest (1.12 and 3.38), so both close in month 0.
  EXPECT_EQ(r.payoffMonth, (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(r.totalInterestCents, 50);
}

TEST(CompareOrder, RateAndBalanceOrdersKeepThePlanOrderOnTies) {
  const Cinfo info = plan({{"big", 9000, -200, 0.18},
                           {"small", 500, -25, 0.05},
                           {"mid", 2000, -100, 0.18},
                           {"twin", 500, -50, 0.05}},
                          200);
  const std::vector<int16_t> planOrder = RuleOrder(info, PayoffRule::Plan);
  // Ties on rate (big and mid at 18 %, small and twin at 5 %) keep plan order: mid precedes big
  // and twin precedes small in both lists.
  EXPECT_EQ(planOrder, (std::vector<int16_t>{3, 1, 2, 0}));
  EXPECT_EQ(RuleOrder(info, PayoffRule::Rate), (std::vector<int16_t>{2, 0, 3, 1}));
  EXPECT_EQ(RuleOrder(info, PayoffRule::Balance), (std::vector<int16_t>{3, 1, 2, 0}));
}

TEST(CompareOrder, NegativeAttackMoneyIsTakenBackFromTheEndOfTheOrder) {
  // 150 a month between two debts of 1000: A keeps its 100, B gives 50 back.
  const Cinfo info = plan({{"A", 1000, -100, 0}, {"B", 1000, -100, 0}}, -50);
  const StrategyResult r = run(info, PayoffRule::Plan);
  // A closes after ten payments of 100. B gets 50 for months 0 to 9, then 150 a month for its
  // remaining 500: months 10 to 13.
  EXPECT_EQ(r.payoffMonth, (std::vector<int16_t>{9, 13}));
  EXPECT_EQ(run(info, PayoffRule::Custom, {1, 0}).payoffMonth, (std::vector<int16_t>{13, 9}));

  // Taking back more than the minimums leaves nothing paid: refused, not an endless loop.
  const Cinfo never = plan({{"A", 1000, -100, 0}}, -250);
  EXPECT_THROW(run(never, PayoffRule::Plan), PlanError);
}

TEST(CompareOrder, CustomOrdersMustNameEveryDebtOnce) {
  const Cinfo info = plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}, {"C", 50, -5, 0}}, 0);
  struct Case {
    std::vector<int16_t> order;
    const char* says;
  } cases[] = {{{0, 1}, "each of the 3 debts once"},
               {{0, 1, 3}, "position 3 does not exist (0 to 2)"},
               {{0, -1, 2}, "position -1 does not exist"},
               {{0, 1, 1}, "position 1 is named twice"}};
  for (const Case& c : cases) {
    // CustomOrderProblem returns a message, empty when the order is valid; RuleOrder throws
    // std::invalid_argument for the same orders.
    const std::string problem = CustomOrderProblem(c.order, 3);
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_THROW(RuleOrder(info, PayoffRule::Custom, c.order), std::invalid_argument);
  }
  EXPECT_EQ(CustomOrderProblem({2, 0, 1}, 3), "");
}

TEST(CompareOrder, UnpayableDebtAndEmptyPlanAreRefused) {
  const Cinfo never = plan({{"Visa", 1000, -10, 0.18}}, 100);
  // Interest of 15 a month exceeds the 10 payment, so the plan is refused already when the order
  // is built.
  EXPECT_THROW(RuleOrder(never, PayoffRule::Rate), PlanError);
  EXPECT_THROW(CompareOrder(Cinfo(), true, {}), PlanError);
}

// The figures of every order match the reference to the cent on random plans, refusals included.
TEST(CompareOrder, MatchesTheReferenceOnRandomPlans) {
  std::mt19937_64 gen(20261213);
  int compared = 0;
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    const Cinfo info = snowball_oracle::RandomPlan(gen);
    const bool planOne = i % 2 == 0;
    // A random permutation of positions, used only by the Custom rule but passed to all.
    std::vector<int16_t> shuffled(static_cast<size_t>(info.GetDebtCount()));
    for (size_t d = 0; d < shuffled.size(); ++d) shuffled[d] = static_cast<int16_t>(d);
    std::shuffle(shuffled.begin(), shuffled.end(), gen);
    for (const PayoffRule rule :
         {PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance, PayoffRule::Custom}) {
      const std::string name = RuleName(rule);
      const strategy_reference::Outcome want =
          strategy_reference::Run(info, planOne, name, widened(shuffled));
      const std::vector<int16_t> order = RuleOrder(info, rule, shuffled);
      ASSERT_EQ(widened(order), want.order) << "plan " << i << " " << name;
      // When the reference refuses, CompareOrder must throw PlanError for the same order; the
      // orders were asserted equal first.
      if (want.refused) {
        EXPECT_THROW(CompareOrder(info, planOne, order), PlanError) << "plan " << i << " " << name;
        ++refused;
        continue;
      }
      const StrategyResult got = CompareOrder(info, planOne, order);
      ASSERT_EQ(widened(got.payoffMonth), want.payoffMonth) << "plan " << i << " " << name;
      ASSERT_EQ(std::vector<long long>(got.interestCents.begin(), got.interestCents.end()),
                want.interest)
          << "plan " << i << " " << name;
      EXPECT_EQ(got.months, want.months);
      EXPECT_EQ(got.totalInterestCents, want.totalInterest);
      ++compared;
    }
  }
  EXPECT_GT(compared, 1500);
  std::printf("compared %d orders, %d refused by both\n", compared, refused);
}

// Counts debts whose engine payoff month (row count minus 1) equals the model's under the plan
// order. It adds the plan's debt count to *debts so callers can total over plans.
int engineAgreement(const Cinfo& info, bool planOne, int* debts) {
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, planOne);
  const StrategyResult r = CompareOrder(info, planOne, RuleOrder(info, PayoffRule::Plan));
  int alike = 0;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    const int rows = static_cast<int>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
    alike += rows - 1 == r.payoffMonth[static_cast<size_t>(d)];
  }
  *debts += info.GetDebtCount();
  return alike;
}

// With the plan's own order the model pays each debt off in the month the engine does (worked
// examples of the engine) or very nearly always (random plans the engine computes).
TEST(CompareOrder, PlanOrderAgreesWithTheEnginesPayoffMonths) {
  const Cinfo worked[] = {
      plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}}, 100),
      plan({{"X", 250, -25, 0}, {"Y", 50, -4, 0}, {"Z", 2000, -40, 0.18}}, 300),
      plan({{"P", 1000, -100, 0.12}, {"Q", 1000, -100, 0.12}}, 0),
      plan({{"Visa", 4850.25, -145, 0.1999},
            {"Store card", 620, -35, 0.2499},
            {"Car loan", 11800, -289.5, 0.069},
            {"Student loan", 18250, -210, 0.045},
            {"Dentist", 900, -75, 0}},
           300),
  };
  for (const Cinfo& info : worked) {
    int debts = 0;
    EXPECT_EQ(engineAgreement(info, true, &debts), debts);
  }

  std::mt19937_64 gen(7);
  int debts = 0;
  int alike = 0;
  for (int i = 0; i < 300; ++i) {
    const Cinfo info = snowball_oracle::RandomPlan(gen);
    try {
      Cdyninfo dyn;
      Ccalc().SnowBall(info, dyn, true);
    } catch (const PlanError&) {
      // The engine refuses some random plans the model computes; they are left out of both counts.
      continue;  // negative Attack Money the engine refuses
    }
    alike += engineAgreement(info, true, &debts);
  }
  std::printf("%d of %d debts paid off in the engine's month\n", alike, debts);
  // The model may differ from the engine on a few random debts; at least 99 % must match.
  EXPECT_GE(alike, debts * 99 / 100);
}

}  // namespace
