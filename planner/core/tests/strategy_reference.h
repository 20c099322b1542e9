#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {

class Cinfo;

// The payoff-order comparison worked out plainly from its rules, for the tests to hold the
// planner's figures against: no code shared with it but the plan record, the engine's payoff
// order and the engine's rounding of Attack Money to the cent.
namespace strategy_reference {

struct Outcome {
  bool refused = false;            // not every debt paid off within 32,767 months
  std::vector<int> order;          // positions, first paid first
  std::vector<int> payoffMonth;    // by position
  std::vector<long long> interest; // cents, by position
  int months = 0;
  long long totalInterest = 0;     // cents
};

// rule: "plan", "rate", "balance" or "custom" (then `custom` is the order).
Outcome Run(const Cinfo& info, bool planOne, const std::string& rule,
            const std::vector<int>& custom = {});

}  // namespace strategy_reference

}  // namespace torvane
