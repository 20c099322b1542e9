#pragma once

namespace torvane {

// Level-payment (annuity) functions, payments at the end of each period.
// Sign convention: money received is positive, money paid out negative; a loan's balance is a
// positive present value and its payments are negative. With g = (1 + r)^n the one equation is
//     v g + p (g - 1) / r + f = 0      (at r = 0: v + p n + f = 0)
// r: rate per period, n: periods, p: payment, v: present value, f: future value.
// A function whose formula has no answer returns NaN (NPER, PMT, RATE); callers that need the
// failure as text go through Ccalc::FinCalc.
namespace fin {

double FV(double r, double n, double p, double v);
double PV(double r, double n, double p, double f);
double PMT(double r, double n, double v, double f);
double NPER(double r, double p, double v, double f);
double RATE(double n, double p, double v, double f);
// Interest part of payment number t of the schedule that pays v off in n periods.
double IPMT(double r, double t, double n, double v, double f);
// The sum of IPMT(r, t, n, v, 0) for t = 1 .. count, in closed form (0 when count < 1).
double IPMTSum(double r, double count, double n, double v);

}  // namespace fin

}  // namespace torvane
