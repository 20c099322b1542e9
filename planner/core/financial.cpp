#include "planner/core/financial.h"

#include <cmath>
#include <limits>

namespace fin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double finiteOrNaN(double x) { return std::isfinite(x) ? x : kNaN; }

// (g - 1) / r with g = (1 + r)^n, accurate also for rates near 0.
double annuityFactor(double r, double n) {
  if (std::fabs(r) < 1e-12) return n;
  return std::expm1(n * std::log1p(r)) / r;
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
  // h(r) = v g + p (g - 1) / r + f; its root by Newton's method from 1 % a period, which
  // converges in a few steps for loans of a handful to a few hundred periods.
  auto h = [&](double r) { return v * std::pow(1 + r, n) + p * annuityFactor(r, n) + f; };
  auto dh = [&](double r) {
    if (std::fabs(r) < 1e-9) return v * n + p * n * (n - 1) / 2;
    const double g1 = std::pow(1 + r, n - 1);
    return v * n * g1 + p * (n * g1 * r - (g1 * (1 + r) - 1)) / (r * r);
  };
  double r = 0.01;
  for (int i = 0; i < 100; ++i) {
    const double slope = dh(r);
    if (slope == 0 || !std::isfinite(slope)) break;
    double next = r - h(r) / slope;
    if (next <= -1) next = (r - 1) / 2;  // stay where (1 + r)^n is defined
    if (!std::isfinite(next)) break;
    if (std::fabs(next - r) < 1e-14) return next;
    r = next;
  }
  return std::fabs(h(r)) < 1e-9 * (std::fabs(v) + std::fabs(p) * n + std::fabs(f) + 1) ? r : kNaN;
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

}  // namespace fin
