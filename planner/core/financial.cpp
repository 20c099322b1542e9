#include "planner/core/financial.h"

#include <cmath>
#include <limits>

namespace torvane::fin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double finiteOrNaN(double x) {
  return std::isfinite(x) ? x : kNaN;
}

}  // namespace

double FV(double r, double n, double p, double v) {
  if (r == 0) return -(v + p * n);
  const double g = std::pow(1 + r, n);
  return -(v * g + p * (g - 1) / r);
}

double PV(double r, double n, double p, double f) {
  if (r == 0) return -(f + p * n);
  const double g = std::pow(1 + r, n);
  return -(f + p * (g - 1) / r) / g;
}

double PMT(double r, double n, double v, double f) {
  if (n == 0) return kNaN;
  if (r == 0) return -(v + f) / n;
  const double g = std::pow(1 + r, n);
  return finiteOrNaN(-(v * g + f) * r / (g - 1));
}

double NPER(double r, double p, double v, double f) {
  if (r == 0) return p == 0 ? kNaN : finiteOrNaN(-(v + f) / p);
  if (r <= -1) return kNaN;
  const double q = (p - f * r) / (p + v * r);
  if (!(q > 0) || !std::isfinite(q)) return kNaN;
  return finiteOrNaN(std::log(q) / std::log1p(r));
}

double RATE(double n, double p, double v, double f) {
  if (!(n > 0)) return kNaN;
  // The equation divided by g: F(r) = v + p a(r) + f / g, with a(r) = (1 - 1 / g) / r. For a
  // loan F rises with r, so Newton's method from 1 % a period settles in a few steps; when it
  // does not, the root is bracketed on a grid and bisected.
  auto a = [&](double r) { return std::fabs(r) < 1e-12 ? n : -std::expm1(-n * std::log1p(r)) / r; };
  auto F = [&](double r) { return v + p * a(r) + f * std::pow(1 + r, -n); };
  auto dF = [&](double r) {
    const double gi1 = std::pow(1 + r, -n - 1);  // 1 / g / (1 + r)
    const double da =
        std::fabs(r) < 1e-9 ? -n * (n + 1) / 2 : (n * gi1 * r - (1 - gi1 * (1 + r))) / (r * r);
    return p * da - f * n * gi1;
  };
  const double tolerance = 1e-10 * (std::fabs(v) + std::fabs(p) * n + std::fabs(f) + 1);
  double r = 0.01;
  bool settled = false;
  for (int i = 0; i < 50; ++i) {
    const double slope = dF(r);
    const double next = r - F(r) / slope;
    if (!std::isfinite(next) || next <= -1) break;
    if (std::fabs(next - r) < 1e-15 * (1 + std::fabs(r))) {
      r = next;
      settled = true;
      break;
    }
    r = next;
  }
  // A loan without interest lands a rounding error away from 0, which must not read as negative.
  if (std::fabs(r) < 1e-10 && std::fabs(F(0)) < tolerance) return 0;
  // Only a settled step is a root: without one, F may merely fade towards 0 as r runs off to
  // huge rates (nothing borrowed, nothing owed at the end), which solves nothing.
  if (settled && r > -1 && std::isfinite(r) && std::fabs(F(r)) < tolerance) return r;

  double lo = -0.99;
  double flo = F(lo);
  for (double hi = lo + 0.01; hi <= 1.0 + 1e-9; hi += 0.01) {
    const double fhi = F(hi);
    if (std::isfinite(flo) && std::isfinite(fhi) && (flo <= 0) != (fhi <= 0)) {
      for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if ((F(mid) <= 0) == (flo <= 0)) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      return (lo + hi) / 2;
    }
    lo = hi;
    flo = fhi;
  }
  return kNaN;
}

double IPMT(double r, double t, double n, double v, double f) {
  if (r == 0) return 0;
  return FV(r, t - 1, PMT(r, n, v, f), v) * r;
}

double IPMTSum(double r, double count, double n, double v) {
  if (count < 1 || r == 0) return 0;
  // Sum over k = 0 .. count-1 of r * FV(r, k, P, v) = -(v (G - 1) + P ((G - 1) / r - count)).
  const double P = PMT(r, n, v, 0);
  const double G1 = std::pow(1 + r, count) - 1;
  return -(v * G1 + P * (G1 / r - count));
}

}  // namespace torvane::fin
