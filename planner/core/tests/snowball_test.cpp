/*
 * Tests Ccalc's snowball engine: the payoff order, the per-debt rows it writes into a Cdyninfo,
 * the applied and base Attack Money series, the two horizon counts, saved interest, refusals and
 * the balance left by minimum payments alone. Small helpers build a Cinfo from debt triples and
 * read timeline cells back as numbers. Worked examples pin exact cents with their arithmetic
 * traced in comments. Random plans check invariants and agreement, bit for bit, with
 * snowball_oracle's literal evaluation. SnowBall must run on a Cdyninfo before any of its rows or
 * series are read.
 */
#include "planner/core/snowball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "planner/core/financial.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/tests/snowball_oracle.h"
#include "planner/core/timeline.h"

using namespace torvane;

namespace {

// One debt as typed: starting balance, monthly payment (negative in these tests except the refused
// placeholder) and yearly rate as a fraction, e.g. 0.18 for 18 %.
struct DebtInput {
  const char* name;
  double balance, pay, rate;
};

// Debts are added in vector order, so a debt's position is its index here. The true flag sets
// Attack Money plan one, the plan SnowBall uses when its last argument is true.
Cinfo plan(const std::vector<DebtInput>& debts, double base, double growth = 0) {
  Cinfo info;
  for (const DebtInput& d : debts) info.AddDebt(d.name, d.balance, d.pay, d.rate);
  info.SetFMbase(base, true);
  info.SetFMgrowth(growth, true);
  return info;
}

// Row -1 addresses the debt's payoff row, as the saved-interest and closing-principal checks below
// read it.
double field(const Cdyninfo& dyn, int16_t debt, int16_t row, int32_t code) {
  return dyn.GetInfo(debt, row, code).number();
}

// The row count is stored in row 0; the debt's payoff month is this count minus 1.
int16_t rows(const Cdyninfo& dyn, int16_t debt) {
  return static_cast<int16_t>(field(dyn, debt, 0, Cdyninfo::kRowCount));
}

std::vector<int16_t> positions(const PayoffOrder& order) {
  std::vector<int16_t> out;
  for (const PayoffEntry& e : order) out.push_back(e.position);
  return out;
}

// a and c owe 50, b and d owe 30. b stays ahead of d, but c comes before a, so equal keys do not
// keep entry order.
TEST(DebtOrder, ExchangeSortIsNotStable) {
  const Cinfo info =
      plan({{"a", 50, -10, 0}, {"b", 30, -10, 0}, {"c", 50, -10, 0}, {"d", 30, -10, 0}}, 0);
  EXPECT_EQ(positions(Ccalc().DebtOrder(info)), (std::vector<int16_t>{1, 3, 2, 0}));
}

// A gets 100 + 100 = 200 a month and closes in month 4. B pays 150 for months 0 to 4, leaving
// 2250, then 350 for months 5 to 10, leaving 150, which month 11 pays. The applied series adds A's
// freed 100 from month 5 and B's 150 from month 12. The base series stays 100 up to the horizon: B
// alone at 150 needs 20 months.
TEST(SnowBall, TwoDebtsWithoutInterest) {
  const Cinfo info = plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}}, 100);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);

  EXPECT_EQ(rows(dyn, 0), 5);
  for (int16_t m = 0; m <= 4; ++m) EXPECT_EQ(field(dyn, 0, m, Cdyninfo::kPayment), -200) << m;
  EXPECT_EQ(field(dyn, 0, 4, Cdyninfo::kPrincipal), 0);

  const double principalB[] = {2850, 2700, 2550, 2400, 2250, 1900, 1550, 1200, 850, 500, 150, 0};
  const double paymentB[] = {-150, -150, -150, -150, -150, -350,
                             -350, -350, -350, -350, -350, -150};
  ASSERT_EQ(rows(dyn, 1), 12);
  for (int16_t m = 0; m < 12; ++m) {
    EXPECT_EQ(field(dyn, 1, m, Cdyninfo::kPrincipal), principalB[m]) << m;
    EXPECT_EQ(field(dyn, 1, m, Cdyninfo::kPayment), paymentB[m]) << m;
  }
  EXPECT_EQ(dyn.GetMaxTime(), 12);
  EXPECT_EQ(dyn.GetMaxDebtTime(), 20);
  for (int16_t m = 0; m <= 20; ++m) {
    EXPECT_EQ(dyn.GetCalcFM(m), m <= 4 ? 100 : m <= 11 ? 200 : 350) << m;
    EXPECT_EQ(dyn.GetFM(m), 100) << m;
  }
  EXPECT_EQ(dyn.GetFM(21), 0);
}

// Month 0: X takes 25 + 300, pays its 250 and passes on 75; Y takes 4 + 75, pays 50 and passes on
// 29; Z pays 40 + 29 = 69. Z's interest is 2000 × 0.18 / 12 = 30, leaving 1961. The 93.11 is Z's
// months at its minimum: -ln(1 - 0.015 × 2000 / 40) / ln(1.015).
TEST(SnowBall, LeftoverClosesTheNextDebtToTheCent) {
  const Cinfo info = plan({{"X", 250, -25, 0}, {"Y", 50, -4, 0}, {"Z", 2000, -40, 0.18}}, 300);
  const PayoffOrder order = Ccalc().DebtOrder(info);
  EXPECT_EQ(positions(order), (std::vector<int16_t>{0, 1, 2}));
  EXPECT_NEAR(order[2].months, 93.11, 0.005);

  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  EXPECT_EQ(dyn.GetMaxDebtTime(), 93);
  EXPECT_EQ(rows(dyn, 0), 1);
  EXPECT_EQ(field(dyn, 0, 0, Cdyninfo::kPayment), -250);
  EXPECT_EQ(rows(dyn, 1), 1);
  EXPECT_EQ(field(dyn, 1, 0, Cdyninfo::kPayment), -50);
  EXPECT_EQ(field(dyn, 2, 0, Cdyninfo::kPayment), -69);
  EXPECT_EQ(field(dyn, 2, 0, Cdyninfo::kInterest), -30);
  EXPECT_EQ(field(dyn, 2, 0, Cdyninfo::kPrincipal), 1961);
  EXPECT_EQ(field(dyn, 2, 1, Cdyninfo::kPayment), -369);
  EXPECT_EQ(field(dyn, 2, 1, Cdyninfo::kInterest), -29.41);  // 29.41499999... stays 29.41
  ASSERT_EQ(rows(dyn, 2), 7);
  EXPECT_EQ(dyn.GetMaxTime(), 7);
  EXPECT_EQ(dyn.GetCalcFM(0), 300);
  for (int16_t m = 1; m <= 6; ++m) EXPECT_EQ(dyn.GetCalcFM(m), 329) << m;
  for (int16_t m = 7; m <= 93; ++m) EXPECT_EQ(dyn.GetCalcFM(m), 369) << m;

  // Saved interest is the lifetime interest at the minimum less the interest in the rows: -1724.41
  // - (-128.53) = -1595.88, stored negative like interest.
  EXPECT_EQ(roundCents(info.GetDebt(2, Cinfo::kDebtMinInterest).number()), -1724.41);
  double paid = 0;
  for (int16_t m = 0; m < 7; ++m) paid += field(dyn, 2, m, Cdyninfo::kInterest);
  EXPECT_EQ(roundCents(paid), -128.53);
  EXPECT_EQ(field(dyn, 2, -1, Cdyninfo::kSaved), -1595.88);
  EXPECT_EQ(Ccalc().SavedInterest(2, info, dyn), -1595.88);
}

// At 1 % a month and 100 a payment each debt needs about 10.6 months. Neither closes before the
// other, so no leftover reaches the second early and both end on a final 58.98.
TEST(SnowBall, TwoIdenticalDebtsCloseInTheSameMonth) {
  const Cinfo info = plan({{"first", 1000, -100, 0.12}, {"second", 1000, -100, 0.12}}, 0);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  for (int16_t d = 0; d < 2; ++d) {
    ASSERT_EQ(rows(dyn, d), 11) << d;
    EXPECT_EQ(field(dyn, d, 10, Cdyninfo::kPayment), -58.98) << d;
    for (int16_t m = 0; m < 11; ++m) EXPECT_GE(field(dyn, d, m, Cdyninfo::kPrincipal), 0);
  }
}

// Once the only debt closes, its 100 minimum joins the applied series (50 + 100). The base series
// stays at 50 through the horizon.
TEST(SnowBall, SingleDebtRaisesTheAppliedSeriesAfterPayoff) {
  const Cinfo info = plan({{"only", 1000, -100, 0.12}}, 50);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  const int16_t payoff = static_cast<int16_t>(rows(dyn, 0) - 1);
  for (int16_t m = 0; m <= dyn.GetMaxDebtTime(); ++m) {
    EXPECT_EQ(dyn.GetCalcFM(m), m <= payoff ? 50 : 150) << m;
    EXPECT_EQ(dyn.GetFM(m), 50) << m;
  }
}

// The slow debt needs 45.5 or 44.5 months at its minimum. Rounding halves to even gives 46 and 44;
// the quick debt's 10 months do not set the horizon.
TEST(SnowBall, TheSlowestDebtDecidesTheHalfEvenHorizon) {
  const double cases[][2] = {{455, 46}, {445, 44}};  // 45.5 and 44.5 months
  for (const auto& c : cases) {
    const Cinfo info = plan({{"quick", 100, -10, 0}, {"slow", c[0], -10, 0}}, 0);
    Cdyninfo dyn;
    Ccalc().SnowBall(info, dyn, true);
    EXPECT_EQ(dyn.GetMaxDebtTime(), c[1]);
  }
}

// Plan two carries 400, so A pays 100 + 400 = 500 and closes in its second row.
TEST(SnowBall, UsesTheChosenPlan) {
  Cinfo info = plan({{"A", 1000, -100, 0}}, 100);
  info.SetFMbase(400, false);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, false);
  EXPECT_EQ(rows(dyn, 0), 2);
  EXPECT_EQ(field(dyn, 0, 0, Cdyninfo::kPayment), -500);
}

// A catch-up that leaves under half a cent owing is no closing: its principal stores as 0.00
// and the debt's own turn adds a row paying 0.00. Y owes 20.00 before month 4, whose interest
// 0.004 makes it due 20.004 against X's leftover 16 plus its own 4.
TEST(SnowBall, SubCentCatchUpIsNoClosing) {
  const Cinfo info = plan({{"X", 84, -10, 0}, {"Y", 35.97, -4, 0.0024}}, 10);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  // X pays 20 a month for months 0 to 3, owes 4 in month 4 and passes 16 of its 20 to Y.
  EXPECT_EQ(rows(dyn, 0), 5);
  ASSERT_EQ(rows(dyn, 1), 6);
  EXPECT_EQ(field(dyn, 1, 3, Cdyninfo::kPrincipal), 20);
  EXPECT_EQ(field(dyn, 1, 4, Cdyninfo::kPayment), -20);
  EXPECT_EQ(field(dyn, 1, 4, Cdyninfo::kPrincipal), 0);
  EXPECT_EQ(field(dyn, 1, 5, Cdyninfo::kPayment), 0);
  EXPECT_EQ(field(dyn, 1, 5, Cdyninfo::kPrincipal), 0);
}

// Both debts need 23 months at their minimums to within a thousandth. The catch-up rows of P
// pay its minimum on rounded principals and end 0.02 below zero before P's month 23, where that
// credit is "due" and the closing payment is +0.02. Q's last minimum leaves 0.00 owing that is
// not a payoff, so Q's own turn adds a row paying 0.00.
TEST(SnowBall, RoundedCatchUpMayDipBelowZeroAndStillCloses) {
  const Cinfo info = plan({{"P", 5398.40, -255.55, 0.0865}, {"Q", 1006.20, -45.30, 0.0351}}, 0);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  // The two debts' months at minimum differ by under a thousandth, and Q still comes first.
  EXPECT_EQ(positions(Ccalc().DebtOrder(info)), (std::vector<int16_t>{1, 0}));
  ASSERT_EQ(rows(dyn, 1), 24);
  EXPECT_EQ(field(dyn, 1, 22, Cdyninfo::kPrincipal), 0);
  EXPECT_EQ(field(dyn, 1, 23, Cdyninfo::kPayment), 0);
  ASSERT_EQ(rows(dyn, 0), 24);
  EXPECT_EQ(field(dyn, 0, 22, Cdyninfo::kPrincipal), -0.02);
  EXPECT_EQ(field(dyn, 0, 23, Cdyninfo::kPayment), 0.02);
  EXPECT_EQ(field(dyn, 0, 23, Cdyninfo::kPrincipal), 0);
  // The applied horizon is the row count of P, the last debt of the order.
  EXPECT_EQ(dyn.GetMaxTime(), 24);
}

// SavedInterest with -1 sums all debts; growth of 5 % exercises the yearly step-up of Attack
// Money.
TEST(SnowBall, SavedInterestOfAllDebtsIsTheSumOverDebts) {
  const Cinfo info =
      plan({{"card", 2500, -75, 0.21}, {"car", 9000, -260, 0.069}, {"store", 600, -30, 0.25}}, 150,
           0.05);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  double sum = 0;
  for (int16_t d = 0; d < 3; ++d) sum += Ccalc().SavedInterest(d, info, dyn);
  EXPECT_DOUBLE_EQ(Ccalc().SavedInterest(-1, info, dyn), sum);
  EXPECT_LT(sum, 0);
}

// Each case first computes a one-debt plan into the same Cdyninfo. The zero horizons after the
// throw then show a refusal clears the earlier timeline. Messages are matched as substrings of
// what().
TEST(SnowBall, RefusesWhatItCannotComputeAndLeavesNoTimeline) {
  struct Case {
    const char* why;
    Cinfo info;
    const char* message;
  };
  Cinfo negative = plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}}, -60);
  Cinfo override = plan({{"A", 1000, -100, 0.1}}, 0);
  // An override of -20000 in month 2 takes back far more than A's minimum.
  override.AddFM(2, -20000, true, true);
  const Case cases[] = {
      {"payment below interest", plan({{"A", 1000, -100, 0}, {"Bad", 1000, -10, 0.12}}, 0),
       "\"Bad\" will never be paid off"},
      {"negative Attack Money", negative, "\"A\" is not paid off"},
      {"override beyond payoff", override, "\"A\" owes more than its minimum payment"},
      {"horizon past 16 bits", plan({{"long", 32768, -1, 0}}, 0), "32,767 months"},
      {"placeholder debt", plan({{"n", 1, 1, 0}}, 0), "\"n\" is not paid off"},
      {"no debts", Cinfo(), "no debts"},
      {"amounts past double range", plan({{"huge", 1e308, -1.2e307, 1.2}}, 0),
       "\"huge\" is too large to compute"},
  };
  for (const Case& c : cases) {
    Cdyninfo dyn;
    Ccalc().SnowBall(plan({{"earlier", 100, -10, 0}}, 0), dyn, true);
    try {
      Ccalc().SnowBall(c.info, dyn, true);
      ADD_FAILURE() << c.why << ": computed";
    } catch (const PlanError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.why << ": " << e.what();
    }
    EXPECT_EQ(dyn.GetMaxTime(), 0) << c.why;
    EXPECT_EQ(dyn.GetMaxDebtTime(), 0) << c.why;
  }
}

TEST(SnowBall, HorizonOfExactlySixteenBitsIsComputed) {
  const Cinfo info = plan({{"long", 32767, -1, 0}}, 0);
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  EXPECT_EQ(dyn.GetMaxDebtTime(), 32767);
  EXPECT_EQ(dyn.GetMaxTime(), 32767);
}

// Random plans, cent-rounded inputs as users type them: every run ends, every debt closes with
// principal 0, the last debt of the order is the last paid off, and the saved interest of each
// payoff row is the lifetime interest less the interest stored in the rows.
TEST(SnowBall, RandomPlansHoldTheTimelineInvariants) {
  // Fixed seed, so a failing plan index replays the same plan.
  std::mt19937_64 gen(1);
  std::uniform_int_distribution<int> count(1, 12);
  std::uniform_real_distribution<double> balance(1, 20000);
  std::uniform_real_distribution<double> months(2, 200);
  std::uniform_int_distribution<int> basisPoints(0, 3000);
  std::uniform_real_distribution<double> attack(0, 500);
  for (int p = 0; p < 300; ++p) {
    Cinfo info;
    const int n = count(gen);
    for (int i = 0; i < n; ++i) {
      // Rates from 0 to 30 % in whole basis points.
      const double r = basisPoints(gen) / 10000.0;
      const double B = roundCents(balance(gen));
      const double first = B * r / 12;
      // The minimum exceeds the first month's interest by at least 1. Balances then only fall, and
      // the engine computes every plan drawn here.
      const double M = -roundCents(std::max(first + 1, B / months(gen)));
      info.AddDebt("d" + std::to_string(i), B, M, r);
    }
    // Every fifth plan has no Attack Money; growth of 3 % applies when p is not a multiple of 3.
    info.SetFMbase(p % 5 == 0 ? 0 : roundCents(attack(gen)), true);
    info.SetFMgrowth(p % 3 ? 0.03 : 0, true);
    Cdyninfo dyn;
    Ccalc().SnowBall(info, dyn, true);
    const PayoffOrder order = Ccalc().DebtOrder(info);
    // The last debt of the payoff order closes last, so its row count is the applied horizon.
    EXPECT_EQ(rows(dyn, order.back().position), dyn.GetMaxTime()) << p;
    EXPECT_LE(dyn.GetMaxTime(), dyn.GetMaxDebtTime() + 1) << p;
    for (int16_t d = 0; d < n; ++d) {
      EXPECT_EQ(field(dyn, d, -1, Cdyninfo::kPrincipal), 0) << p << " " << d;
      double paid = 0;
      for (int16_t m = 0; m < rows(dyn, d); ++m) {
        // Rounded catch-up rows may drift a few cents below zero, never further.
        EXPECT_GE(field(dyn, d, m, Cdyninfo::kPrincipal), -0.05) << p << " " << d << " " << m;
        EXPECT_LE(field(dyn, d, m, Cdyninfo::kSaved), 0);
        paid += field(dyn, d, m, Cdyninfo::kInterest);
      }
      // Lifetime interest at the minimum, as the plan record stores it. The payoff row's saved
      // interest is that less the rows' interest, cent-rounded and never above 0.
      const double I = info.GetDebt(d, Cinfo::kDebtMinInterest).number();
      EXPECT_EQ(field(dyn, d, -1, Cdyninfo::kSaved), roundCents(std::min(0.0, I - paid)))
          << p << " " << d;
    }
  }
}

// Every field of every row, both series and the payoff order, bit for bit, against the literal
// row-by-row evaluation; both Attack Money plans.
void compareWithLiteral(uint64_t seed, int plans) {
  std::mt19937_64 gen(seed);
  int computed = 0;
  long rows = 0;
  for (int p = 0; p < plans; ++p) {
    const Cinfo info = snowball_oracle::RandomPlan(gen);
    const snowball_oracle::Comparison c = snowball_oracle::Compare(info, p % 2 == 0);
    ASSERT_EQ(c.difference, "") << "seed " << seed << " plan " << p;
    if (!c.refused) ++computed;
    rows += c.rows;
  }
  // At least 80 % must be computed, so agreement rests mostly on computed rows rather than on
  // matching refusals.
  EXPECT_GT(computed, plans * 8 / 10);  // refusals are the exception, not what was compared
  std::printf("%d plans from seed %llu: %d computed alike, %d refused alike, %ld rows equal\n",
              plans, static_cast<unsigned long long>(seed), computed, plans - computed, rows);
}

TEST(SnowBall, MatchesTheLiteralEvaluationOnRandomPlans) {
  compareWithLiteral(10, 300);
}

// The long run: TORVANE_LITERAL_PLANS plans (10,000 unless set) from seed TORVANE_LITERAL_SEED
// (1 unless set). Run with --gtest_also_run_disabled_tests --gtest_filter='*ManyPlans'.
TEST(SnowBall, DISABLED_MatchesTheLiteralEvaluationOnManyPlans) {
  const char* plans = std::getenv("TORVANE_LITERAL_PLANS");
  const char* seed = std::getenv("TORVANE_LITERAL_SEED");
  compareWithLiteral(seed ? std::strtoull(seed, nullptr, 10) : 1, plans ? std::atoi(plans) : 10000);
}

// The argument is a month count; the result is the negative sum still owing after that many
// minimum payments. After 10: A has paid 1000 and B owes 3000 - 1500. After 6: A owes 400 and B
// owes 2100. C's 12 % leaves 58.40 and 446.32.
TEST(NoExtraBalance, SumsWhatMinimumPaymentsLeaveOwing) {
  const Cinfo info = plan({{"A", 1000, -100, 0}, {"B", 3000, -150, 0}, {"C", 1000, -100, 0.12}}, 0);
  EXPECT_DOUBLE_EQ(Ccalc().GetNoExtraBalance(0, info), -5000);
  EXPECT_NEAR(Ccalc().GetNoExtraBalance(10, info), -(1500 + 58.40), 0.005);
  EXPECT_DOUBLE_EQ(Ccalc().GetNoExtraBalance(11, info), -1350);  // A and C are gone by month 11
  EXPECT_NEAR(Ccalc().GetNoExtraBalance(6, info), -(400 + 2100 + 446.32), 0.005);
  EXPECT_EQ(Ccalc().GetNoExtraBalance(20, info), 0);
}

}  // namespace
