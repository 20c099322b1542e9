/*
 * Tests the text form of numbers in plan files. fileNumber writes a finite double with at most 15
 * significant digits and throws std::domain_error for NaN or infinity. readFileNumber accepts only
 * plain decimal and exponent forms and gives std::nullopt otherwise. Two randomized loops of
 * 200000 values each check that what was written reads back as the same double for 15-digit
 * inputs, and within 15 digits for any finite bit pattern.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "planner/storage/file_number.h"

using namespace torvane;

namespace {

TEST(FileNumberTest, Writes) {
  // The rows show the 15-digit rule: 0.1 + 0.2 prints as 0.3 once rounded to 15 digits,
  // 999999999999999 fits in 15 digits while 1e15 needs 16 and switches to exponent form, negative
  // zero prints as "0", and 0.00001 also switches to exponent form.
  const std::pair<double, std::string> rows[] = {
      {1500, "1500"},
      {2345.67, "2345.67"},
      {0.05, "0.05"},
      {-150, "-150"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2500.755, "2500.755"},
      {999999999999999, "999999999999999"},
      {1e15, "1e+15"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(fileNumber(value), text) << text;
}

TEST(FileNumberTest, NonFiniteHasNoFileForm) {
  EXPECT_THROW(fileNumber(std::nan("")), std::domain_error);
  EXPECT_THROW(fileNumber(std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(fileNumber(-std::numeric_limits<double>::infinity()), std::domain_error);
}

TEST(FileNumberTest, Reads) {
  // Readable forms allow surrounding whitespace, a single sign, a missing digit on one side of the
  // point and either E or e; hex, inf, nan, separators, trailing junk and overflow such as 1e400
  // all give std::nullopt.
  const std::pair<std::string, std::optional<double>> rows[] = {
      {"1500", 1500},
      {" 2345.67\t", 2345.67},
      {"+5", 5},
      {"-0.05", -0.05},
      {"1e+20", 1e20},
      {"1E-05", 1e-5},
      {".5", 0.5},
      {"5.", 5},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1,5", std::nullopt},  // a decimal comma never reaches a plan file
      {"1 000", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12abc", std::nullopt},
      {"$5", std::nullopt},
      {"1e400", std::nullopt},
  };
  for (const auto& [text, value] : rows)
    EXPECT_EQ(readFileNumber(text), value) << '"' << text << '"';
}

// Any number of 15 significant digits comes back as the same double.
TEST(FileNumberTest, FifteenDigitNumbersRoundTrip) {
  // A fixed seed makes any failure repeat on the next run.
  std::mt19937_64 random(20271205);
  std::uniform_int_distribution<int64_t> mantissa(100000000000000, 999999999999999);
  std::uniform_int_distribution<int> exponent(-25, 25);
  for (int i = 0; i < 200000; ++i) {
    // Odd i gives a negative value, so both signs are covered; the exponents run from -25 to 25.
    const std::string decimal = (i % 2 ? "-" : "") + std::to_string(mantissa(random)) + "e" +
                                std::to_string(exponent(random));
    double value = 0;
    // std::from_chars gives the double nearest the decimal, which is the value fileNumber must
    // reproduce on the way back.
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    const auto text = fileNumber(value);
    ASSERT_EQ(readFileNumber(text), value) << decimal << " written as " << text;
  }
}

// Any finite double comes back within the 15 digits kept, and writing that again changes nothing.
TEST(FileNumberTest, AnyDoubleRoundTripsToFifteenDigits) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Random 64-bit patterns cover every exponent and both signs; patterns that make NaN or
    // infinity are skipped because fileNumber throws on them.
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const auto text = fileNumber(value);
    const auto back = readFileNumber(text);
    ASSERT_TRUE(back) << text;
    ASSERT_LE(std::fabs(*back - value), std::fabs(value) * 6e-15)
        << text;  // 15 digits and one step of the double
    // Writing the read-back value gives the same text, so saving a plan again does not drift its
    // numbers.
    ASSERT_EQ(fileNumber(*back), text);
  }
}

}  // namespace
