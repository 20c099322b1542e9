/*
 * Checks Regional against fixed tables of expected text and values. Each table row names a locale,
 * an input and the expected result. Each row builds its own Regional and streams its fields into
 * the failure message, so a failing row names itself. The read-back test ties the three writers to
 * the reader across thirteen locales. The environment fixture saves, clears and restores the four
 * locale variables, so fromEnvironment can be checked without one case's settings reaching
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "planner/regional/regional.h"

using namespace torvane;

using namespace std::chrono;

namespace {

// The German currency texts put a no-break space, not an ordinary blank, between the amount and
// the euro sign, so the expected strings must contain this character.
const std::string kNbsp = "\u00A0";

// One expected output; decimals goes to currencyText or percentText, and the PlainText rows leave
// it at 0 because plainText takes none.
struct Shown {
  const char* locale;
  double value;
  int decimals;
  std::string text;
};

TEST(RegionalTest, CurrencyText) {
  // Rounding is half to even on the double: 2500.5 gives 2500 and 2501.5 gives 2502, and the exact
  // binary halves 0.125 and 0.375 give 0.12 and 0.38.
  const Shown rows[] = {
      {"en_US", 1000, 2, "$1,000.00"},  // "1000" typed into a money box
      {"en_US", 1000, 0, "$1,000"},
      {"en_US", 2500.75, 0, "$2,501"},  // take-home pay shown without decimals
      {"en_US", 2500.5, 0, "$2,500"},   // halves go to the even digit
      {"en_US", 2501.5, 0, "$2,502"},
      {"en_US", 0.125, 2, "$0.12"},
      {"en_US", 0.375, 2, "$0.38"},
      {"en_US", -88.85, 2, "-$88.85"},
      {"en_US", 0, 2, "$0.00"},
      {"en_US", 0, 0, "$0"},
      {"en_US", -0.001, 2, "$0.00"},  // no "-$0.00" for a negative that rounds away
      {"en_US", 1234567.891, 2, "$1,234,567.89"},
      {"de_DE", 1000, 2, "1.000,00" + kNbsp + "€"},
      {"de_DE", -88.85, 2, "-88,85" + kNbsp + "€"},
      {"de_DE", 2500.75, 0, "2.501" + kNbsp + "€"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Regional(row.locale).currencyText(row.value, row.decimals), row.text)
        << row.locale << " " << row.value << " with " << row.decimals << " decimals";
  }
}

TEST(RegionalTest, PercentText) {
  // Percent text is grouped like money, so 15 shows as "1,500.00%", unlike plainText, which never
  // groups.
  const Shown rows[] = {
      {"en_US", 0.125, 2, "12.50%"},       {"en_US", 0.18, 3, "18.000%"},
      {"en_US", 0.18123456, 3, "18.123%"}, {"en_US", 0.0, 2, "0.00%"},
      {"en_US", 0.07, 2, "7.00%"},         {"en_US", 15, 2, "1,500.00%"},
      {"en_US", -0.05, 2, "-5.00%"},       {"de_DE", 0.125, 2, "12,50%"},
      {"de_DE", 0.18123456, 3, "18,123%"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Regional(row.locale).percentText(row.value, row.decimals), row.text)
        << row.locale << " " << row.value << " with " << row.decimals << " decimals";
  }
}

TEST(RegionalTest, PlainText) {
  // 0.1 + 0.2 is the double 0.30000000000000004 and 0.07 * 100 is 7.000000000000001; cutting to 15
  // significant digits shows them as "0.3" and "7". 1e20 is written out in full, with no exponent.
  const Shown rows[] = {
      {"en_US", -150, 0, "-150"},
      {"en_US", 18.123, 0, "18.123"},
      {"en_US", 0.1 + 0.2, 0, "0.3"},
      {"en_US", 1234567.5, 0, "1234567.5"},
      {"en_US", 1e20, 0, "100000000000000000000"},
      {"en_US", 0.07 * 100, 0, "7"},
      {"de_DE", 18.123, 0, "18,123"},
      {"de_DE", -1234.5, 0, "-1234,5"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Regional(row.locale).plainText(row.value), row.text)
        << row.locale << " " << row.value;
}

TEST(RegionalTest, MonthAndReportDate) {
  const Regional us("en_US");
  EXPECT_EQ(us.monthText(2027y / September), "Sep 2027");
  EXPECT_EQ(us.monthText(1999y / January), "Jan 1999");
  EXPECT_EQ(us.reportDate(2027y / September / 5), "Sep 05, 2027");
  EXPECT_EQ(us.reportDate(2027y / December / 31), "Dec 31, 2027");
  // The pattern stays; the short month names are the locale's own.
  const Regional de("de_DE");
  EXPECT_EQ(de.monthText(2027y / March), "Mär 2027");
  EXPECT_EQ(de.reportDate(2027y / October / 1), "Okt 01, 2027");
}

// An empty value means the text must be refused, and isNumber must then answer false.
struct Typed {
  const char* locale;
  std::string text;
  std::optional<double> value;
};

TEST(RegionalTest, ReadNumber) {
  // A blank is not en_US grouping, so "1 000" is refused. A de_DE point must have three digits
  // after it, so "1.5" and "12.5" fail. "1" followed by 400 zeros is beyond the largest double, so
  // it is refused rather than read as infinity.
  const Typed rows[] = {
      {"en_US", "1000", 1000},
      {"en_US", "  12 ", 12},
      {"en_US", "$1,000.00", 1000},
      {"en_US", "-$88.85", -88.85},
      {"en_US", "$-88.85", -88.85},
      {"en_US", "($88.85)", -88.85},
      {"en_US", "( $88.85 )", -88.85},
      {"en_US", "(88.85)", -88.85},
      {"en_US", "$ 5", 5},
      {"en_US", "5 $", 5},
      {"en_US", "1,234,567.89", 1234567.89},
      {"en_US", ".5", 0.5},
      {"en_US", "5.", 5},
      {"en_US", "+5", 5},
      {"en_US", "-0.25", -0.25},
      {"en_US", "\t7\u00A0", 7},
      {"en_US", "", std::nullopt},
      {"en_US", "   ", std::nullopt},
      {"en_US", "12%", std::nullopt},
      {"en_US", "%", std::nullopt},
      {"en_US", "1e3", std::nullopt},
      {"en_US", "0x10", std::nullopt},
      {"en_US", "inf", std::nullopt},
      {"en_US", "nan", std::nullopt},
      {"en_US", "12abc", std::nullopt},
      {"en_US", "abc", std::nullopt},
      {"en_US", "1,23", std::nullopt},  // grouping out of place
      {"en_US", "12,3456", std::nullopt},
      {"en_US", "1234,567", std::nullopt},
      {"en_US", ",123", std::nullopt},
      {"en_US", "1,000,", std::nullopt},
      {"en_US", "1.2.3", std::nullopt},
      {"en_US", "1.234,5", std::nullopt},
      {"en_US", "1 000", std::nullopt},
      {"en_US", "--5", std::nullopt},
      {"en_US", "- 5", std::nullopt},
      {"en_US", "5-", std::nullopt},
      {"en_US", "-(5)", std::nullopt},
      {"en_US", "(-5)", std::nullopt},
      {"en_US", "(5", std::nullopt},
      {"en_US", "()", std::nullopt},
      {"en_US", "-", std::nullopt},
      {"en_US", ".", std::nullopt},
      {"en_US", "$", std::nullopt},
      {"en_US", "$$5", std::nullopt},
      {"en_US", "$5$", std::nullopt},
      {"en_US", "5$5", std::nullopt},
      {"en_US", "€5", std::nullopt},
      {"en_US", "1" + std::string(400, '0'), std::nullopt},
      {"de_DE", "1.000,00" + kNbsp + "€", 1000},
      {"de_DE", "1.000,00 €", 1000},
      {"de_DE", "-88,85 €", -88.85},
      {"de_DE", "(88,85 €)", -88.85},
      {"de_DE", "€5", 5},
      {"de_DE", "12,5", 12.5},
      {"de_DE", "1.500", 1500},
      {"de_DE", "1.5", std::nullopt},  // refused rather than read as 15
      {"de_DE", "12.5", std::nullopt},
      {"de_DE", "$5", std::nullopt},
      {"de_DE", "12,5%", std::nullopt},
  };
  // Both readers are checked on every row, so readNumber and isNumber can never disagree on a
  // text.
  for (const auto& row : rows) {
    const Regional regional(row.locale);
    const auto value = regional.readNumber(row.text);
    EXPECT_EQ(value, row.value) << row.locale << " \"" << row.text << "\"";
    EXPECT_EQ(regional.isNumber(row.text), row.value.has_value())
        << row.locale << " \"" << row.text << "\"";
  }
}

// Amounts are read as the decimal typed and rounded half to even on that, never through a double:
// 0.015 is the double 0.01499999..., 0.025 the double 0.02500000...1.
TEST(RegionalTest, AmountsReadAsDecimalCents) {
  // Half-to-even examples: 0.035 is 3.5 cents and gives 4, 1.005 is 100.5 and gives 100, and
  // 0.0250001 is above the half and gives 3. The twenty-digit text is at least 10^15, so it reads
  // as 10^17 cents. 99999999999999.999 rounds up to 10^16 cents, which is still below that limit.
  const struct {
    const char* locale;
    const char* text;
    std::optional<int64_t> cents;
  } rows[] = {
      {"en_US", "0.015", 2},
      {"en_US", "0.025", 2},
      {"en_US", "0.035", 4},
      {"en_US", "0.0250001", 3},
      {"en_US", "1.005", 100},
      {"en_US", "2.675", 268},
      {"en_US", "$1,234.565", 123456},
      {"en_US", "-0.015", -2},
      {"en_US", "(0.025)", -2},
      {"en_US", ".5", 50},
      {"en_US", "140", 14000},
      {"en_US", "140.", 14000},
      {"de_DE", "0,025 €", 2},
      {"de_DE", "1.234,565", 123456},
      {"en_US", "12345678901234567890", 100'000'000'000'000'000},
      {"en_US", "99999999999999.999", 10'000'000'000'000'000},
      {"en_US", "ten", std::nullopt},
      {"en_US", "1e3", std::nullopt},
      {"en_US", "", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Regional(row.locale).readCents(row.text), row.cents)
        << row.locale << " \"" << row.text << "\"";
  // decimalCents takes only '.' with no grouping or symbol, so "1,5" is refused, and "." has no
  // digit at all.
  EXPECT_EQ(decimalCents("+7.5"), 750);
  EXPECT_EQ(decimalCents("1,5"), std::nullopt);
  EXPECT_EQ(decimalCents("."), std::nullopt);
}

TEST(RegionalTest, NegativeZeroReadsAsZero) {
  // The parentheses negate a zero, which would give -0.0; the reader must drop that sign.
  const auto value = Regional("en_US").readNumber("($0.00)");
  ASSERT_TRUE(value);
  EXPECT_FALSE(std::signbit(*value));  // would show as "-$0.00"
}

// Whatever a locale shows, it reads back: symbol before or after, its own minus sign and spaces,
// grouping of other sizes, direction marks.
TEST(RegionalTest, ShownTextReadsBack) {
  // The amounts include zero, a half, negatives and an eleven-digit figure, so both rounding and
  // grouping are exercised in every locale.
  const char* locales[] = {"en_US", "de_DE", "fr_FR", "de_CH", "de_AT", "en_IN", "nl_NL",
                           "sv_SE", "ar_EG", "ja_JP", "pt_BR", "es_ES", "en_GB"};
  const double amounts[] = {0, 5, 1000, -88.85, 1234567.89, -1234567.89, 0.5, 12345678901.25};
  for (const char* name : locales) {
    const Regional regional(name);
    for (double amount : amounts) {
      for (int decimals : {0, 2}) {
        // With 0 decimals the text shows the rounded amount, so the expected value is rounded the
        // same way: nearbyint in the default mode is half to even, so 0.5 gives 0 and -88.85 gives
        // -89.
        const double shown = decimals == 0 ? std::nearbyint(amount) : amount;
        const auto text = regional.currencyText(shown, decimals);
        EXPECT_EQ(regional.readNumber(text), shown) << name << " \"" << text << "\"";
      }
      const auto plain = regional.plainText(amount);
      // plainText keeps 15 significant digits, more than the 13 of 12345678901.25, so the text
      // reads back to the very same double.
      EXPECT_EQ(regional.readNumber(plain), amount) << name << " \"" << plain << "\"";
      // The rate boxes read the part before the "%".
      auto percent = regional.percentText(amount / 100, 2);
      EXPECT_FALSE(regional.isNumber(percent)) << name << " \"" << percent << "\"";
      percent.pop_back();
      const auto rate = regional.readNumber(percent);
      ASSERT_TRUE(rate) << name << " \"" << percent << "\"";
      // The percent text keeps two decimals of amount / 100 * 100, so the value read back can be
      // off by at most half of 0.01.
      EXPECT_NEAR(*rate, amount, 0.005) << name << " \"" << percent << "\"";
    }
  }
}

TEST(RegionalTest, LocaleNames) {
  // POSIX suffixes such as ".UTF-8" and "@euro" are dropped, the hyphen form is accepted, and "C",
  // "POSIX", empty and unknown names all fall back to en_US. A bare language such as "de" keeps
  // its own name.
  const std::map<std::string, std::string> names = {
      {"en_US", "en_US"},      {"de_DE", "de_DE"}, {"de_DE.UTF-8", "de_DE"},
      {"de_DE@euro", "de_DE"}, {"de-DE", "de_DE"}, {"C", "en_US"},
      {"C.UTF-8", "en_US"},    {"POSIX", "en_US"}, {"", "en_US"},
      {"xx_YY", "en_US"},      {"de", "de"},
  };
  for (const auto& [given, used] : names) EXPECT_EQ(Regional(given).localeName(), used) << given;
  // A language without a region still has its region's currency.
  EXPECT_EQ(Regional("de").currencyText(5, 0), "5" + kNbsp + "€");
}

// SetUp saves and unsets the variables, and TearDown restores the saved ones, so each case starts
// with none of them set and leaves the process environment as it found it.
class EnvironmentTest : public testing::Test {
 protected:
  // Listed in the precedence order that fromEnvironment uses.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LANG"};

  void SetUp() override {
    for (const char* v : kVariables) {
      // The text is copied into a string because the pointer getenv returns may be overwritten by
      // the later unsetenv and setenv calls.
      if (const char* value = std::getenv(v)) saved_[v] = value;
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (const char* v : kVariables) {
      unsetenv(v);
      // A variable that was unset before the case stays unset; only the saved ones come back.
      if (auto it = saved_.find(v); it != saved_.end()) setenv(v, it->second.c_str(), 1);
    }
  }
  void set(const std::map<std::string, std::string>& values) {
    // Everything is cleared first, so one loop case never inherits a variable set by an earlier
    // case.
    for (const char* v : kVariables) unsetenv(v);
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

// CTest gives every case the same locale, so a developer's own LANG cannot change the figures
// the other cases expect.
TEST(SuiteEnvironmentTest, EveryCaseRunsInTheUsLocale) {
  const char* locale = std::getenv("LC_ALL");
  ASSERT_NE(locale, nullptr) << "run through ctest, which sets the suite's environment";
  EXPECT_STREQ(locale, "en_US.UTF-8");
  // The POSIX name "en_US.UTF-8" comes back as the ICU name "en_US".
  EXPECT_EQ(Regional::fromEnvironment().localeName(), "en_US");
}

TEST_F(EnvironmentTest, FirstSetVariableWins) {
  // An empty LC_ALL counts as unset, so LC_MONETARY decides the second case. "POSIX" is a
  // non-empty value, so it decides the sixth case and means en_US even though LANG is set.
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MONETARY", "fr_FR"}, {"LANG", "nl_NL"}}, "de_DE"},
      {{{"LC_ALL", ""}, {"LC_MONETARY", "fr_FR.UTF-8"}, {"LANG", "de_DE"}}, "fr_FR"},
      {{{"LC_NUMERIC", "nl_NL"}, {"LANG", "de_DE"}}, "nl_NL"},
      {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
      {{{"LANG", "C"}}, "en_US"},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, "en_US"},
      {{}, "en_US"},
  };
  for (const auto& [values, expected] : cases) {
    set(values);
    EXPECT_EQ(Regional::fromEnvironment().localeName(), expected) << "expected " << expected;
  }
}

}  // namespace
