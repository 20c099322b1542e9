/*
 * Cent rounding by a printf round trip through text, and a range-checked conversion to 16 bits.
 */
#include "planner/core/rounding.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace torvane {

double roundCentsByPrintf(double x) {
  if (!std::isfinite(x)) return x;
  // The widest finite double prints with 309 integer digits, so "%.2f" fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return std::strtod(buf, nullptr);
}

int16_t checkedInt16(double x, std::string_view what) {
  if (!(x >= INT16_MIN && x <= INT16_MAX)) {
    throw std::overflow_error(std::string(what) + " is out of range (-32,768 to 32,767)");
  }
  return static_cast<int16_t>(x);
}

}  // namespace torvane
