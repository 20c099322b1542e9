#include "planner/core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace {

double printfCents(double x) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return std::strtod(buf, nullptr);
}

TEST(RoundCents, DecidesOnTheExactDecimalValue) {
  struct Case {
    double in;
    double out;
  };
  const Case cases[] = {
      {1961 * 0.015, 29.41},                 // 29.41499999... as a double
      {0.125, 0.12},                         // exact half: to the even cent
      {0.375, 0.38},         {2.675, 2.67},  // 2.67499999...
      {1.005, 1.00},                         // 1.00499999...
      {-150.004, -150.00},   {-150.006, -150.01},
      {-0.004, -0.0},        {1e15 + 0.125, 1e15 + 0.12},  // past the exact path: printf's answer
  };
  for (const Case& c : cases) EXPECT_EQ(roundCents(c.in), c.out) << c.in;
  EXPECT_NE(std::nearbyint(1961 * 0.015 * 100) / 100, 29.41);  // the scaled form drifts a cent
}

TEST(RoundCents, AgreesWithPrintfOnRandomAmounts) {
  std::mt19937_64 gen(20270901);
  std::uniform_int_distribution<long long> cents(-100000000, 100000000);
  std::uniform_int_distribution<int> thousandths(0, 9);
  std::uniform_real_distribution<double> any(-1e7, 1e7);
  for (int i = 0; i < 200000; ++i) {
    // Near halves, where the decision is delicate, and arbitrary doubles.
    const double x = i % 2 ? (cents(gen) * 10 + thousandths(gen)) / 1000.0 : any(gen);
    ASSERT_EQ(roundCents(x), printfCents(x)) << x;
  }
}

TEST(RoundWhole, HalvesGoToTheEvenNumber) {
  const double cases[][2] = {{0.5, 0},
                             {1.5, 2},
                             {2.5, 2},
                             {-2.5, -2},
                             {-1.5, -2},
                             {45.5, 46},
                             {44.5, 44},
                             {10.589, 11},
                             {93.11, 93},
                             {-1, -1},
                             {0.49999999999999994, 0}};
  for (const auto& c : cases) EXPECT_EQ(roundWhole(c[0]), c[1]) << c[0];
}

TEST(CheckedInt16, RefusesWhatLeavesTheRange) {
  EXPECT_EQ(checkedInt16(32767, "months"), 32767);
  EXPECT_EQ(checkedInt16(-32768, "months"), -32768);
  EXPECT_THROW(checkedInt16(32768, "months"), std::overflow_error);
  EXPECT_THROW(checkedInt16(NAN, "months"), std::overflow_error);
}

}  // namespace
