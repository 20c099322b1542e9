/*
 * Checks Ccalc::FinCalc against a table of return codes, inputs and either an expected number or a
 * text answer. It also checks that fin::RATE recovers the rate used to build a payment and that
 * IPMT gives the first month's interest. Finally it checks that the closed-form IPMTSum equals the
 * literal sum of IPMT along a rounded minimum-payment schedule.
 */
#include "planner/core/financial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "planner/core/rounding.h"
#include "planner/core/snowball.h"

using namespace torvane;

namespace {

struct FinCase {
  const char* name;
  int32_t rtn;
  double pv, pay, rate;
  int16_t months;
  double future;
  // A NaN in this field marks a row that must answer with a text rather than a number.
  double expected;  // NaN: the answer is a text
  double tolerance;
};

class FinCalcTable : public testing::TestWithParam<FinCase> {};

TEST_P(FinCalcTable, AnswersAsTheAnnuityFormulasDo) {
  const FinCase& c = GetParam();
  const Value v = Ccalc().FinCalc(c.rtn, c.pv, c.pay, c.rate, c.months, c.future);
  if (std::isnan(c.expected)) {
    ASSERT_TRUE(v.isText());
    // "number,description"
    const std::string& t = v.text();
    const size_t comma = t.find(',');
    ASSERT_NE(comma, std::string::npos) << t;
    EXPECT_GT(comma, 0u);
    // The text must begin with one or more digits ending exactly at the first comma, and something
    // must follow that comma.
    EXPECT_EQ(t.find_first_not_of("0123456789"), comma) << t;
    EXPECT_GT(t.size(), comma + 1);
  } else {
    ASSERT_TRUE(v.isNumber());
    EXPECT_NEAR(v.number(), c.expected, c.tolerance);
  }
}

// NaN never compares equal to anything, so rows are checked with std::isnan rather than by
// comparing to this value.
const double kText = NAN;

INSTANTIATE_TEST_SUITE_P(
    Examples, FinCalcTable,
    testing::Values(
        FinCase{"MonthsOfALoan", 4, 1000, -100, 0.12, 0, 0, 10.5886, 5e-5},
        FinCase{"PaymentOnlyCoversInterest", 4, 1000, -10, 0.12, 0, 0, kText, 0},
        FinCase{"MonthsWithoutInterestAreExact", 4, 1200, -100, 0, 0, 0, 12, 0},
        FinCase{"MonthsWithAmountStillOwed", 4, 1000, -100, 0.12, 0, 200, 8.5583, 5e-5},
        FinCase{"ZeroPaymentAtZeroRate", 4, 1000, 0, 0, 0, 0, kText, 0},
        FinCase{"MonthlyPayment", 2, 1000, 0, 0.12, 12, 0, -88.85, 5e-3},
        FinCase{"PaymentOverNoMonths", 2, 1000, 0, 0.12, 0, 0, kText, 0},
        FinCase{"PresentValue", 1, 0, -100, 0.12, 12, 0, 1125.51, 5e-3},
        FinCase{"PresentValueWithAmountStillOwed", 1, 0, -100, 0.12, 12, 200, 1303.00, 5e-3},
        FinCase{"FutureValueOfSavings", 5, 0, 100, 0.10, 12, 0, 1256.56, 5e-3},
        FinCase{"FutureValueOwedAfterHalfAYear", 5, 1000, -100, 0.12, 6, 0, 446.32, 5e-3},
        FinCase{"YearlyRate", 3, 1000, -100, 0, 12, 0, 0.3507, 5e-5},
        FinCase{"YearlyRateOfZeroInterestLoan", 3, 1200, -100, 0, 12, 0, 0, 1e-9}),
    [](const testing::TestParamInfo<FinCase>& row) { return std::string(row.param.name); });

TEST(FinCalc, NegativeRateAndUnknownCodes) {
  EXPECT_EQ(Ccalc().FinCalc(3, 1000, -80, 0, 12, 0), Value::text("1001,Rate less than 0"));
  // Payments with nothing borrowed and nothing owed: no rate solves it, however large.
  EXPECT_FALSE(Ccalc().FinCalc(3, 0, -100, 0, 12, 0).isNumber());
  EXPECT_FALSE(Ccalc().FinCalc(3, 0, 100, 0, 360, 0).isNumber());
  // Codes 6 and 0 both give an empty Value, neither a number nor a text.
  EXPECT_TRUE(Ccalc().FinCalc(6, 1000, -100, 0.12, 12, 0).isEmpty());
  EXPECT_TRUE(Ccalc().FinCalc(0, 1000, -100, 0.12, 12, 0).isEmpty());
}

TEST(FinCalc, OverflowIsATextNotAnInfinity) {
  // The inputs are large enough that the future value cannot be held, so the answer must be a text
  // beginning with its code and a comma.
  const Value v = Ccalc().FinCalc(5, 1e300, -1, 12.0, 32767, 0);
  ASSERT_TRUE(v.isText());
  EXPECT_EQ(v.text().substr(0, 5), "1005,");
}

TEST(Rate, RecoversTheRateOfOrdinaryLoans) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> rate(0.0005, 0.03);
  std::uniform_int_distribution<int> months(3, 400);
  for (int i = 0; i < 2000; ++i) {
    const double r = rate(gen);
    // n is kept as a double because fin::PMT and fin::RATE take the month count as a double.
    const double n = months(gen);
    const double p = fin::PMT(r, n, 5000, 0);
    EXPECT_NEAR(fin::RATE(n, p, 5000, 0), r, 1e-9) << "n=" << n << " r=" << r;
  }
}

TEST(Ipmt, FirstPaymentIsThePresentValueTimesTheRate) {
  EXPECT_DOUBLE_EQ(fin::IPMT(0.01, 1, 10.5886, 1000, 0), -10.0);
  EXPECT_EQ(fin::IPMT(0, 3, 12, 1200, 0), 0);
}

// The engine sums interest parts in closed form; the literal sum must agree on every debt and on
// every principal a debt passes through, so saved interest is the same to the cent.
TEST(IpmtSum, MatchesTheLiteralSumOnRandomDebts) {
  std::mt19937_64 gen(31415);
  std::uniform_real_distribution<double> balance(1, 250000);
  std::uniform_real_distribution<double> yearly(0.0, 0.36);
  std::uniform_real_distribution<double> term(1, 360);
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    // Rounding the yearly rate to basis points keeps the monthly rate exact enough for both sums
    // to round to the same cent.
    const double r = roundCents(yearly(gen) * 100) / 100 / 12;  // whole basis points
    const double B = roundCents(balance(gen));
    const double M = roundCents(fin::PMT(r, term(gen), B, 0));
    const double lifetime = fin::NPER(r, M, B, 0);
    ASSERT_FALSE(std::isnan(lifetime));
    // The principals of the minimum schedule, month by month, as the engine sees them.
    double principal = B;
    for (int month = 0; principal > 0; ++month) {
      const double n = fin::NPER(r, M, principal, 0);
      // N is the whole number of remaining months from roundWhole, so the literal sum adds exactly
      // N interest parts.
      const double N = roundWhole(n);
      double literal = 0;
      for (int t = 1; t <= N; ++t) literal += fin::IPMT(r, t, n, principal, 0);
      const double closed = fin::IPMTSum(r, N, n, principal);
      ASSERT_NEAR(closed, literal, 1e-6)
          << "B=" << B << " M=" << M << " r=" << r << " month=" << month;
      ASSERT_EQ(roundCents(closed), roundCents(literal));
      ++compared;
      // M is negative, so the principal shrinks each month. It is rounded to cents as the engine
      // does, and the loop ends once it reaches zero or below.
      principal = roundCents(principal + principal * r + M);
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
