#pragma once
// The user's regional text forms for money, percentages, months and dates, and the reading of
// numbers typed by the user, over ICU. Plan files use the locale-independent file form below.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// One locale's formats. The ICU formatters are built once per locale and shared by copies, so a
// Regional is cheap to copy and safe to use from several threads at once.
class Regional {
 public:
  // First non-empty of LC_ALL, LC_MONETARY, LC_NUMERIC, LANG; "C", "POSIX", an empty value or a
  // locale ICU has no data for mean en_US.
  static Regional fromEnvironment();
  // A POSIX or ICU locale name such as "en_US", "de_DE.UTF-8" or "de-DE"; an unknown one means
  // en_US.
  explicit Regional(const std::string& localeName);

  // The ICU name of the locale in use, e.g. "de_DE".
  std::string localeName() const;

  // Amount in the locale's currency form with exactly `decimals` (0 to 3) decimals, rounded half
  // to even: 1000 -> "$1,000.00", -88.85 -> "-$88.85"; de_DE "1.000,00 €".
  std::string currencyText(double amount, int decimals) const;
  // The fraction times 100 with exactly `decimals` (0 to 3) decimals and a "%" right after:
  // 0.125 -> "12.50%"; de_DE "12,50%".
  std::string percentText(double fraction, int decimals) const;
  // A plain number: up to 15 significant digits, no grouping, the locale's decimal sign, no
  // trailing zeros: -150 -> "-150", 18.123 -> "18.123"; de_DE "18,123".
  std::string plainText(double value) const;
  // "mmm yyyy" with the locale's short month name: "Sep 2027".
  std::string monthText(std::chrono::year_month ym) const;
  // "mmm dd, yyyy" with the locale's short month name: "Sep 05, 2027".
  std::string reportDate(std::chrono::year_month_day d) const;

  // Reads plain number text or currency text: surrounding spaces, one currency symbol before or
  // after the digits, a leading minus or parentheses for a negative, grouping separators at their
  // places, the locale's decimal sign. No exponents, no text with "%". Empty means not a number.
  std::optional<double> readNumber(std::string_view text) const;
  bool isNumber(std::string_view text) const;
  // The same text read as an amount: whole cents, rounded half to even on the decimal value as
  // typed (0.015 -> 2, 0.025 -> 2), never through binary floating point.
  std::optional<int64_t> readCents(std::string_view text) const;

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

// Plain decimal text ("-12.345", "+7", ".5": digits and one '.', no grouping) as whole cents,
// rounded half to even on the decimal value. An amount of 10^15 or more reads as 10^15 (in
// cents 10^17), so callers can refuse it as too large. Empty when the text is not such a number.
std::optional<int64_t> decimalCents(std::string_view text);

}  // namespace torvane
