#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace torvane {

// Half to even on the value itself: 2.5 -> 2, 3.5 -> 4, -0.5 -> 0. A zero result is +0 (only
// -0 itself stays -0), so a rounded sub-cent credit never shows as "-0.00" once negated for
// display. Inline because every stored amount passes here.
inline double roundWhole(double x) {
  // Adding and taking away 2^52 leaves the integer the hardware rounds to, halves to even;
  // from 2^52 on every double is whole already.
  constexpr double kTwo52 = 4503599627370496.0;
  if (!(std::fabs(x) < kTwo52) || x == 0) return x;
  const double shift = std::copysign(kTwo52, x);
  return (x + shift) - shift;
}

// Beyond the exact path of roundCents, and for infinities and NaN.
double roundCentsByPrintf(double x);

// Money is stored in cents: the exact decimal value of the double, rounded half to even at the
// second decimal (as printf "%.2f" rounds, except that a zero result is +0 as in roundWhole),
// then read back as the nearest double.
inline double roundCents(double x) {
  // Beyond 2^52 / 100 cents no longer fit the exact path.
  if (!(std::fabs(x) < 4.0e13)) return roundCentsByPrintf(x);
  const double p = x * 100.0;
  double c = roundWhole(p);
  const double d = p - c;  // exact: c is the integer nearest p
  // Only when p sits on a half does the part of x * 100 lost to rounding decide (29.415 is
  // 29.41499999... and must not round up); an exact tie stays with the even c.
  if (d == 0.5 || d == -0.5) [[unlikely]] {
    const double err = std::fma(x, 100.0, -p);
    if (d == 0.5 && err > 0) c += 1;
    if (d == -0.5 && err < 0) c -= 1;
  }
  return c / 100.0;
}

// A value in the range of a 16-bit count or month index, or std::overflow_error naming `what`.
// NaN and infinities are refused the same way.
int16_t checkedInt16(double x, std::string_view what);

}  // namespace torvane
