#pragma once

#include <cstdint>
#include <string_view>

// Money is stored in cents: the exact decimal value of the double, rounded half to even at the
// second decimal (as printf "%.2f" rounds), then read back as the nearest double.
double roundCents(double x);

// Half to even on the value itself: 2.5 -> 2, 3.5 -> 4, -0.5 -> -0.
double roundWhole(double x);

// A value in the range of a 16-bit count or month index, or std::overflow_error naming `what`.
// NaN and infinities are refused the same way.
int16_t checkedInt16(double x, std::string_view what);
