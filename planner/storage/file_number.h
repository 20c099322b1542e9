#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// File form of numbers, the same in every locale: no grouping, "." as the decimal point, up to 15
// significant digits, no trailing zeros ("1500", "2345.67", "0.05"); exponent form ("1e+20",
// "1e-05") only below 1e-4 and from 1e15 on. A value that is not finite has no file form and
// throws std::domain_error, so a save fails before it writes a line no load could read.
std::string fileNumber(double v);
// Reads what fileNumber writes (also a leading "+", an exponent in either case and surrounding
// spaces); anything else, and values beyond the double range, give nothing.
std::optional<double> readFileNumber(std::string_view text);

}  // namespace torvane
