/*
 * Formats and reads money, percentages, plain numbers and months for one ICU locale. A Regional
 * picks its locale from a name or the environment, falling back to en_US when ICU knows no
 * language or currency for it, and builds one immutable Data holding formatters for 0 to 3
 * decimals, standalone short month names and the signs that reading accepts. Formatting passes a
 * chosen formatter to format. Reading first runs Data::read, which turns typed text into plain
 * ASCII decimal text such as "-1234.5", and then parses that with std::from_chars or, for exact
 * cents, with decimalCents.
 */
#include "planner/regional/regional.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace torvane {

namespace {

using icu::number::LocalizedNumberFormatter;
using icu::number::NumberFormatter;
using icu::number::Precision;

// Formatters exist for 0 to 3 decimals, and checkDecimals enforces that range.
constexpr int kMaxDecimals = 3;

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

void check(UErrorCode status, const char* what) {
  // The thrown message joins the step's name with ICU's error name.
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// The POSIX form "de_DE.UTF-8@euro" names the same locale as "de_DE"; "C" and "POSIX" have no
// regional formats of their own.
std::string baseLocaleName(std::string name) {
  // When neither character occurs, substr keeps the whole name; an empty name maps to en_US.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en_US";
  return name;
}

// The locale's own currency, or nothing when ICU knows no language or currency for it.
std::optional<std::u16string> currencyFor(const icu::Locale& locale) {
  if (locale.isBogus() || *locale.getLanguage() == '\0') return std::nullopt;
  bool known = false;
  int32_t count = 0;
  // Only the language is compared with ICU's available locales, so a name with an unknown language
  // yields nothing and the constructor falls back to en_US.
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count && !known; ++i)
    known = std::string_view(available[i].getLanguage()) == locale.getLanguage();
  if (!known) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale withRegion = locale;  // "de" alone pays in the currency of its likely region
  // Likely subtags are added only when no country is given.
  if (*withRegion.getCountry() == '\0') withRegion.addLikelySubtags(status);
  // Room for the three-letter code plus a terminator; a zero first unit means ICU found no
  // currency.
  UChar code[4] = {};
  ucurr_forLocale(withRegion.getName(), code, 4, &status);
  if (U_FAILURE(status) || code[0] == 0) return std::nullopt;
  return std::u16string(code, 3);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // An empty prefix never matches.
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// The first of `candidates` that `text` starts with, or empty.
std::string_view matchPrefix(std::string_view text, const std::vector<std::string>& candidates) {
  // Candidates are tried in list order.
  for (const auto& c : candidates)
    if (startsWith(text, c)) return c;
  return {};
}

// Space, tab, no-break space and narrow no-break space.
const std::vector<std::string> kSpaces = {" ", "\t", "\u00A0", "\u202F"};

std::string_view trimSpaces(std::string_view text) {
  // Each pass strips at most one space from the front and any at the back, repeating until a pass
  // strips nothing.
  for (bool again = true; again;) {
    again = false;
    if (auto s = matchPrefix(text, kSpaces); !s.empty()) text.remove_prefix(s.size()), again = true;
    for (const auto& s : kSpaces)
      if (endsWith(text, s)) text.remove_suffix(s.size()), again = true;
  }
  return text;
}

// Right-to-left locales wrap amounts and symbols in invisible direction marks; reading ignores
// them.
std::string withoutDirectionMarks(std::string text) {
  // Left-to-right mark, right-to-left mark and Arabic letter mark, each erased wherever it occurs.
  for (const std::string mark : {"\u200E", "\u200F", "\u061C"})
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.erase(at, mark.size());
  return text;
}

}  // namespace

struct Regional::Data {
  icu::Locale locale;
  // Indexed by the number of decimals.
  std::array<LocalizedNumberFormatter, kMaxDecimals + 1> currency;
  std::array<LocalizedNumberFormatter, kMaxDecimals + 1> fixed;
  LocalizedNumberFormatter plain;
  std::array<std::string, 12> shortMonths;

  // What reading accepts.
  std::string currencySymbol;
  // The ASCII hyphen-minus is always accepted alongside the locale's own minus sign.
  std::vector<std::string> minusSigns;
  std::vector<std::string> groupSeparators;
  std::vector<std::string> decimalSigns;
  int primaryGroup = 0;    // digits in the group left of the decimal sign; 0 means no grouping
  int secondaryGroup = 0;  // digits in each group further left

  Data(icu::Locale loc, const std::u16string& currencyCode);
  // The typed number as plain decimal text, "-123456.78"; empty when it is not a number.
  std::optional<std::string> read(std::string_view text) const;
  bool readDigits(std::string_view body, std::string& ascii) const;
};

Regional::Data::Data(icu::Locale loc, const std::u16string& currencyCode) : locale(std::move(loc)) {
  UErrorCode status = U_ZERO_ERROR;
  // Western digits and the Gregorian calendar everywhere, as the windows and reports expect.
  locale.setKeywordValue("numbers", "latn", status);
  locale.setKeywordValue("calendar", "gregorian", status);
  check(status, "locale keywords");

  const icu::CurrencyUnit unit(currencyCode.c_str(), status);
  check(status, "currency");
  // A negative amount that rounds to zero shows no minus sign.
  const auto base = NumberFormatter::withLocale(locale).sign(UNUM_SIGN_NEGATIVE);
  for (int d = 0; d <= kMaxDecimals; ++d) {
    // Currency formatters carry the unit, plain fixed ones do not, and both show exactly d
    // fraction digits.
    currency[d] = base.unit(unit).precision(Precision::fixedFraction(d));
    fixed[d] = base.precision(Precision::fixedFraction(d));
  }
  // No grouping and up to 15 significant digits.
  plain = base.grouping(UNUM_GROUPING_OFF).precision(Precision::maxSignificantDigits(15));

  const icu::DateFormatSymbols dates(locale, status);
  check(status, "month names");
  int32_t count = 0;
  const icu::UnicodeString* months = dates.getMonths(count, icu::DateFormatSymbols::STANDALONE,
                                                     icu::DateFormatSymbols::ABBREVIATED);
  if (count < 12) throw std::runtime_error("month names missing");
  for (int m = 0; m < 12; ++m) shortMonths[m] = utf8(months[m]);

  UBool isChoiceFormat = false;
  int32_t length = 0;
  const UChar* symbol = ucurr_getName(currencyCode.c_str(), locale.getName(), UCURR_SYMBOL_NAME,
                                      &isChoiceFormat, &length, &status);
  check(status, "currency symbol");
  // Direction marks are stripped, so the symbol compares with input that read has already cleaned.
  currencySymbol = withoutDirectionMarks(utf8(icu::UnicodeString(symbol, length)));

  const icu::DecimalFormatSymbols symbols(locale, status);
  check(status, "number symbols");
  using S = icu::DecimalFormatSymbols;
  const auto sym = [&](S::ENumberFormatSymbol which) {
    return withoutDirectionMarks(utf8(symbols.getSymbol(which)));
  };
  minusSigns = {"-"};
  if (sym(S::kMinusSignSymbol) != "-") minusSigns.push_back(sym(S::kMinusSignSymbol));
  // Both the ordinary and the monetary separator are accepted; a repeat entry only adds an equal
  // candidate.
  for (const auto& g :
       {sym(S::kGroupingSeparatorSymbol), sym(S::kMonetaryGroupingSeparatorSymbol)}) {
    // What people type for the separators they cannot type.
    if (g == "\u00A0" || g == "\u202F" || g == " ") {
      groupSeparators.insert(groupSeparators.end(), {"\u00A0", "\u202F", " "});
    } else if (g == "\u2019") {
      groupSeparators.insert(groupSeparators.end(), {"\u2019", "'"});
    } else {
      groupSeparators.push_back(g);
    }
  }
  for (const auto& d : {sym(S::kDecimalSeparatorSymbol), sym(S::kMonetarySeparatorSymbol)}) {
    bool clash = false;
    for (const auto& g : groupSeparators) clash = clash || g == d;
    // A decimal sign equal to an accepted group separator is dropped, so that character reads only
    // as grouping; if both are dropped, no fraction can be typed.
    if (!clash) decimalSigns.push_back(d);
  }

  std::unique_ptr<icu::NumberFormat> pattern(icu::NumberFormat::createInstance(locale, status));
  check(status, "number pattern");
  // Group sizes come from the locale's decimal pattern. If the pattern is not a DecimalFormat,
  // both sizes stay 0 and any separator is refused. A missing secondary size repeats the primary
  // one.
  if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(pattern.get())) {
    primaryGroup = std::max(decimal->getGroupingSize(), 0);
    secondaryGroup = decimal->getSecondaryGroupingSize() > 0 ? decimal->getSecondaryGroupingSize()
                                                             : primaryGroup;
  }
}

// Checks the digits, grouping and decimal sign of `body` and writes it as "123456.78" to `ascii`.
bool Regional::Data::readDigits(std::string_view body, std::string& ascii) const {
  // Starts with one counter for the digits before any separator.
  std::vector<int> groups{0};  // digit counts of the integer part's groups
  bool inFraction = false;
  int digits = 0;
  while (!body.empty()) {
    const char c = body.front();
    if (c >= '0' && c <= '9') {
      ascii += c;
      ++digits;
      if (!inFraction) ++groups.back();
      body.remove_prefix(1);
    } else if (auto d = matchPrefix(body, decimalSigns); !d.empty() && !inFraction) {
      ascii += '.';
      inFraction = true;
      body.remove_prefix(d.size());
    } else if (auto g = matchPrefix(body, groupSeparators);
               !g.empty() && !inFraction && primaryGroup > 0 && groups.back() > 0) {
      groups.push_back(0);
      body.remove_prefix(g.size());
    } else {
      return false;
    }
  }
  // Text without any digit, such as a lone decimal sign, is refused.
  if (digits == 0) return false;
  // Separators only at the locale's group boundaries, so that "1.5" typed under a decimal comma
  // is refused rather than read as 15.
  if (groups.size() > 1) {
    // With groups of 3, "1,234,567" gives counts {1, 3, 3} and passes, while "12,34" gives {2, 2}
    // and is refused because the last group is not 3.
    if (groups.back() != primaryGroup || groups.front() > secondaryGroup) return false;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i)
      if (groups[i] != secondaryGroup) return false;
  }
  return true;
}

std::optional<std::string> Regional::Data::read(std::string_view original) const {
  // Any percent sign makes the text unreadable as a number.
  if (original.find('%') != std::string_view::npos) return std::nullopt;
  const std::string cleaned = withoutDirectionMarks(std::string(original));
  std::string_view text = trimSpaces(cleaned);
  bool negative = false;
  // Accounting parentheses mark a negative amount; signSeen is then set, so a sign inside them is
  // refused.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    text = trimSpaces(text.substr(1, text.size() - 2));
  }

  // Before the digits: at most one sign and one currency symbol, in either order, with spaces
  // allowed after the symbol ("-$5", "$-5", "€ -5").
  bool signSeen = negative, symbolSeen = false;
  for (bool again = true; again;) {
    again = false;
    // A sign and a symbol are each taken at most once, and the loop ends when a pass takes
    // nothing. Spaces are trimmed only after a symbol, so "- 5" is refused.
    if (auto m = matchPrefix(text, minusSigns); !m.empty() && !signSeen) {
      negative = signSeen = again = true;
      text.remove_prefix(m.size());
    } else if (startsWith(text, "+") && !signSeen) {
      signSeen = again = true;
      text.remove_prefix(1);
    } else if (startsWith(text, currencySymbol) && !symbolSeen) {
      symbolSeen = again = true;
      text = trimSpaces(text.substr(currencySymbol.size()));
    }
  }
  // After the digits: the symbol, unless it came first ("5,00 €").
  if (!symbolSeen && endsWith(text, currencySymbol))
    text = trimSpaces(text.substr(0, text.size() - currencySymbol.size()));

  // The sign goes first, and readDigits appends the digits after it.
  std::string ascii = negative ? "-" : "";
  if (!readDigits(text, ascii)) return std::nullopt;
  return ascii;
}

Regional Regional::fromEnvironment() {
  // The first non-empty variable wins, even if it names an unknown locale, because the constructor
  // falls back to en_US for that.
  for (const char* variable : {"LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return Regional(value);
  }
  return Regional("en_US");
}

Regional::Regional(const std::string& localeName) {
  icu::Locale locale(baseLocaleName(localeName).c_str());
  auto code = currencyFor(locale);
  // If the locale has no known language or currency, en_US is used instead, and its currency is
  // assumed to exist.
  if (!code) {
    locale = icu::Locale("en_US");
    code = currencyFor(locale);
  }
  assert(code);
  // Data is shared and const, so copies of a Regional share one set of formatters.
  data_ = std::make_shared<const Data>(locale, *code);
}

std::string Regional::localeName() const {
  // The base name leaves out the numbers and calendar keywords set in Data.
  return data_->locale.getBaseName();
}

namespace {

void checkDecimals(int decimals) {
  assert(decimals >= 0 && decimals <= kMaxDecimals);
  if (decimals < 0 || decimals > kMaxDecimals) throw std::out_of_range("decimals out of range");
}

// Both the formatting step and the string conversion throw on an ICU failure.
std::string format(const LocalizedNumberFormatter& formatter, double value) {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = formatter.formatDouble(value, status);
  check(status, "format");
  auto text = formatted.toString(status);
  check(status, "format");
  return utf8(text);
}

}  // namespace

std::string Regional::currencyText(double amount, int decimals) const {
  checkDecimals(decimals);
  return format(data_->currency[decimals], amount);
}

std::string Regional::percentText(double fraction, int decimals) const {
  checkDecimals(decimals);
  // The value is scaled by 100 and formatted without a unit, then an ASCII "%" is appended instead
  // of using the locale's percent pattern: 0.0525 with 2 decimals gives "5.25%" under en_US.
  return format(data_->fixed[decimals], fraction * 100) + "%";
}

std::string Regional::plainText(double value) const {
  return format(data_->plain, value);
}

std::string Regional::monthText(std::chrono::year_month ym) const {
  assert(ym.ok());
  if (!ym.ok()) throw std::out_of_range("not a month");
  char year[16];
  // The localized short month is followed by a space and the year padded to four digits.
  std::snprintf(year, sizeof year, " %04d", static_cast<int>(ym.year()));
  return data_->shortMonths[static_cast<unsigned>(ym.month()) - 1] + year;
}

std::string Regional::reportDate(std::chrono::year_month_day d) const {
  assert(d.ok());
  if (!d.ok()) throw std::out_of_range("not a date");
  char rest[24];
  // The localized month always comes first, then the day padded to two digits and the year,
  // whatever the locale's date order.
  std::snprintf(rest, sizeof rest, " %02u, %04d", static_cast<unsigned>(d.day()),
                static_cast<int>(d.year()));
  return data_->shortMonths[static_cast<unsigned>(d.month()) - 1] + rest;
}

std::optional<double> Regional::readNumber(std::string_view text) const {
  const std::optional<std::string> ascii = data_->read(text);
  if (!ascii) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(ascii->data(), ascii->data() + ascii->size(), value);
  // The whole text must parse.
  if (result.ec != std::errc() || result.ptr != ascii->data() + ascii->size()) return std::nullopt;
  return value == 0 ? 0.0 : value;  // "(0.00)" is plain zero
}

std::optional<int64_t> Regional::readCents(std::string_view text) const {
  const std::optional<std::string> ascii = data_->read(text);
  // Cents are counted as integers from the decimal text, never through a double.
  return ascii ? decimalCents(*ascii) : std::nullopt;
}

std::optional<int64_t> decimalCents(std::string_view text) {
  bool negative = false;
  // Leading "-" or "+" is optional.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    for (const char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // An empty amount or a non-digit is refused, while "5." and ".5" are accepted.
  if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction))
    return std::nullopt;
  // Past 10^17 cents an amount is only "too large": it stays there, so callers can say so.
  constexpr int64_t kCeiling = 100'000'000'000'000'000;
  int64_t cents = 0;
  // Capping at the ceiling on every step keeps cents × 10 far below the int64_t limit.
  for (const char c : whole) cents = std::min(kCeiling, cents * 10 + (c - '0'));
  // Exactly two fraction digits are counted, padded with zeros: "12.3" gives 1230.
  for (size_t i = 0; i < 2; ++i)
    cents = std::min(kCeiling, cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0));
  // Half to even on the decimal value: what follows the cents decides, an exact half goes to
  // the even cent.
  if (fraction.size() > 2 && cents < kCeiling) {
    const std::string_view rest = fraction.substr(2);
    const bool overHalf = rest.front() > '5' ||
                          (rest.front() == '5' && rest.find_first_not_of('0', 1) != rest.npos);
    const bool half = rest.front() == '5' && !overHalf;
    if (overHalf || (half && cents % 2 == 1)) ++cents;
  }
  // The sign is applied last, so a negative amount is capped at minus the ceiling.
  return negative ? -cents : cents;
}

bool Regional::isNumber(std::string_view text) const {
  // Reading as a double decides whether text counts as a number.
  return readNumber(text).has_value();
}

}  // namespace torvane
