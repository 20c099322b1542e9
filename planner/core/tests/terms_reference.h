#pragma once
// The month-by-month model with debt terms worked out plainly from its rules, for the tests to
// hold the planner's figures against. It shares nothing with the planner but the plan record,
// the engine's payoff order (taken on a copy of the plan with the start month's rates) and the
// engine's rounding of money to the cent.
#include <random>
#include <string>
#include <vector>

#include "planner/core/tests/strategy_reference.h"

namespace torvane {

class Cinfo;

namespace terms_reference {

// rule: "plan", "rate" or "balance".
strategy_reference::Outcome Run(const Cinfo& info, bool planOne, const std::string& rule);

// The start month's minimum of a debt with a percentage minimum, in currency units.
double StartMinimum(const Cinfo& info, int debt);

// A random plan (snowball_oracle::RandomPlan) starting 2027-01 whose debts get terms now and
// then: promotions (some deferred), rate changes, percentage minimums, due days; and one-off
// payments. A percentage minimum's payment is its start month's minimum.
Cinfo RandomPlanWithTerms(std::mt19937_64& gen);

}  // namespace terms_reference
}  // namespace torvane
