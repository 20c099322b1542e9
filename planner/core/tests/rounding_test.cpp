/*
 * Checks the rounding helpers. roundCents rounds to cents by the exact decimal value of the
 * double, halves to even, and must match printf's "%.2f". roundWhole rounds half to even and must
 * match a floor-based reference bit for bit, signed zeros included. checkedInt16 refuses values
 * outside int16_t. Fixed-seed random sweeps add inputs near halves and across wide ranges, so
 * failures can be repeated.
 */
#include "planner/core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

using namespace torvane;

namespace {

// The reference rounding: print with two decimals and parse the text back. 400 bytes hold the
// widest finite double in "%.2f" form, about 309 integer digits.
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
      {-0.004, 0.0},         {1e15 + 0.125, 1e15 + 0.12},  // past the exact path: printf's answer
  };
  // EXPECT_EQ compares exactly: each result must be the double nearest the expected cent value.
  for (const Case& c : cases) EXPECT_EQ(roundCents(c.in), c.out) << c.in;
  EXPECT_NE(std::nearbyint(1961 * 0.015 * 100) / 100, 29.41);  // the scaled form drifts a cent
}

TEST(RoundCents, AgreesWithPrintfOnRandomAmounts) {
  std::mt19937_64 gen(20270901);
  // A cent count × 10 plus a digit, over 1000, spans about ±1,000,000 and lands on or beside a
  // half-cent.
  std::uniform_int_distribution<long long> cents(-100000000, 100000000);
  std::uniform_int_distribution<int> thousandths(0, 9);
  std::uniform_real_distribution<double> any(-1e7, 1e7);
  for (int i = 0; i < 200000; ++i) {
    // Near halves, where the decision is delicate, and arbitrary doubles.
    const double x = i % 2 ? (cents(gen) * 10 + thousandths(gen)) / 1000.0 : any(gen);
    // ASSERT stops at the first mismatch, so one faulty input does not log thousands of failures.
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
  // The last case is the largest double below one half, which must still round to 0.
  for (const auto& c : cases) EXPECT_EQ(roundWhole(c[0]), c[1]) << c[0];
}

// The floor-based definition the inline form replaces.
double halfEvenByFloor(double x) {
  // Infinities and NaN pass through. Otherwise the fraction above the floor picks the neighbour,
  // and an exact half goes to whichever of f and f + 1 is even: 2.5 gives f = 2, even, so 2; −1.5
  // gives f = −2, even, so −2.
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

TEST(RoundWhole, AgreesBitForBitWithTheFloorDefinition) {
  std::mt19937_64 gen(52);
  std::uniform_int_distribution<long long> whole(-2000000, 2000000);
  std::uniform_real_distribution<double> any(-1e17, 1e17);
  std::uniform_real_distribution<double> small(-3, 3);
  // Fixed edge inputs: both signed zeros, plus and minus one half, very large values with and
  // without a half, both infinities and NaN.
  std::vector<double> xs = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            4503599627370495.5,
                            4503599627370496.0,
                            -4503599627370495.5,
                            9007199254740993.0,
                            HUGE_VAL,
                            -HUGE_VAL,
                            NAN};
  for (int i = 0; i < 100000; ++i) {
    // Each half-integer is tested along with its nearest doubles on either side, probing the tie
    // itself and the two closest non-ties.
    const double half = static_cast<double>(whole(gen)) + 0.5;
    xs.insert(xs.end(),
              {half, std::nextafter(half, 0), std::nextafter(half, 1e300), any(gen), small(gen)});
  }
  for (const double x : xs) {
    const double want = halfEvenByFloor(x);
    const double got = roundWhole(x);
    // NaN never equals itself, so it is checked with isnan. Otherwise the sign bit is compared
    // first, because EXPECT_EQ treats 0.0 and −0.0 as equal.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      ASSERT_EQ(std::signbit(got), std::signbit(want)) << x;
      ASSERT_EQ(got, want) << x;
    }
  }
}

// A rounded credit below half a unit is +0, so a negated amount never shows as "-0.00"; only -0
// itself keeps its sign.
TEST(SignedZeros, RoundingToZeroGivesPlusZero) {
  struct Case {
    // Each case names the rounder it applies, so both functions share one table.
    double (*round)(double);
    double in;
    double out;
    bool negative;
  };
  const Case cases[] = {
      {roundWhole, -0.5, 0, false},
      {roundWhole, -0.4, 0, false},
      {roundWhole, -1e-300, 0, false},
      {roundWhole, 0.5, 0, false},
      {roundWhole, -0.0, 0, true},
      {roundWhole, -1.5, -2, true},
      {roundCents, -0.004, 0, false},
      {roundCents, -0.005, -0.01, true},  // -0.00500000000000000010
      {roundCents, -0.0049, 0, false},
      {roundCents, -0.0, 0, true},
      {roundCents, 0.004, 0, false},
  };
  for (const Case& c : cases) {
    const double got = c.round(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_EQ(std::signbit(got), c.negative) << c.in;
  }
}

// Both ends of the int16_t range pass through; one past the top and NaN throw overflow_error.
TEST(CheckedInt16, RefusesWhatLeavesTheRange) {
  EXPECT_EQ(checkedInt16(32767, "months"), 32767);
  EXPECT_EQ(checkedInt16(-32768, "months"), -32768);
  EXPECT_THROW(checkedInt16(32768, "months"), std::overflow_error);
  EXPECT_THROW(checkedInt16(NAN, "months"), std::overflow_error);
}

}  // namespace
