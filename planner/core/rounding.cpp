#include "planner/core/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

double roundWhole(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;  // exact for every finite double
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double roundCents(double x) {
  // Beyond 2^52 / 100 cents no longer fit the exact path; printf rounds the decimal value.
  if (!std::isfinite(x) || std::fabs(x) >= 4.0e13) {
    if (!std::isfinite(x)) return x;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    return std::strtod(buf, nullptr);
  }
  // x * 100 as p + err exactly, so the half-cent decision sees the true decimal value of x
  // (29.415 is 29.41499999... and must not round up as nearbyint(x * 100) would).
  const double p = x * 100.0;
  const double err = std::fma(x, 100.0, -p);
  double c = roundWhole(p);
  const double d = p - c;  // exact: c is the integer nearest p
  // Only when p sits on a half does the sub-ulp part decide; an exact tie stays with the even c.
  if (d == 0.5 && err > 0) c += 1;
  if (d == -0.5 && err < 0) c -= 1;
  return c / 100.0;
}

int16_t checkedInt16(double x, std::string_view what) {
  if (!(x >= INT16_MIN && x <= INT16_MAX)) {
    throw std::overflow_error(std::string(what) + " is out of range (-32,768 to 32,767)");
  }
  return static_cast<int16_t>(x);
}
