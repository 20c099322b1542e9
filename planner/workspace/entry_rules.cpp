/*
 * Converts between typed text and numbers through the user's Regional forms, rounding amounts,
 * rates and counts.
 */
#include "planner/workspace/entry_rules.h"

#include <cassert>

#include "planner/core/rounding.h"
#include "planner/regional/regional.h"

namespace torvane::entry {

std::optional<double> readNumber(const Regional& regional, const QString& text) {
  return regional.readNumber(text.toStdString());
}

QString amountText(const Regional& regional, const QString& typed, int decimals) {
  return QString::fromStdString(
      regional.currencyText(readNumber(regional, typed).value_or(0.0), decimals));
}

QString rateText(const Regional& regional, const QString& typed) {
  static const QString zero = QStringLiteral("0%");
  // For text ending in %, "7.25%" is kept as typed and "abc%" becomes "0%".
  if (typed.endsWith(QLatin1Char('%')))
    return readNumber(regional, typed.chopped(1)) ? typed : zero;
  const std::optional<double> number = readNumber(regional, typed);
  return number ? roundedText(regional, *number, 3) + QLatin1Char('%') : zero;
}

std::optional<double> readRate(const Regional& regional, const QString& text) {
  QString bare = text;
  return readNumber(regional, bare.remove(QLatin1Char('%')));
}

QString roundedText(const Regional& regional, double value, int decimals) {
  // Any other decimals stop a debug build here.
  assert(decimals == 2 || decimals == 3);
  // Three decimals go through roundWhole on thousandths: 7.2549 * 1000 = 7254.9 rounds to 7255,
  // giving 7.255.
  const double rounded = decimals == 2 ? roundCents(value) : roundWhole(value * 1000) / 1000;
  return QString::fromStdString(regional.plainText(rounded));
}

}  // namespace torvane::entry
