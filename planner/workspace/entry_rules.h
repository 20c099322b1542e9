#pragma once

// What an entry box shows once the user leaves it. Every window applies the same rules, so
// that whatever a box shows reads back as the same number.

#include <QString>
#include <optional>

namespace torvane {

class Regional;

namespace entry {

std::optional<double> readNumber(const Regional& regional, const QString& text);

// Currency text of the number typed, or of 0 when the text is no number.
QString amountText(const Regional& regional, const QString& typed, int decimals);

// A rate in per cent: "7.25%" stays when the part before "%" is a number, a plain number
// becomes itself rounded to 3 decimals with "%" ("7.2549" -> "7.255%"); anything else "0%".
QString rateText(const Regional& regional, const QString& typed);

// The number in a rate text once every "%" is removed.
std::optional<double> readRate(const Regional& regional, const QString& text);

// The value rounded half to even to `decimals` (2 or 3), as a plain number.
QString roundedText(const Regional& regional, double value, int decimals);

}  // namespace entry

}  // namespace torvane
