#pragma once

#include <QString>
#include <vector>

// The tutorial's example: three debts paid off with $200 of Attack Money a month, computed by
// the planner's own engine so the figures are the ones the planner would show.
struct ExampleDebt {
  QString name;
  double balance;
  double payment;      // negative: money paid out
  double rate;         // yearly fraction
  int minimumMonths;   // months at the minimum payment alone
  int snowballMonths;  // months with the snowball
};

struct WorkedExample {
  double attackMoney;
  std::vector<ExampleDebt> debts;  // in payoff order
  double interestSaved;            // positive
};

WorkedExample computeExample();
