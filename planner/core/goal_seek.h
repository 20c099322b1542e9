#pragma once

#include <cstdint>
#include <string>

namespace torvane {

class Cinfo;

// The Attack Money that makes a plan debt-free by a month, as the debt page computes it.
struct AttackMoneyGoal {
  enum class Outcome {
    Reached,     // attackMoney is the answer; months is the engine's month count at it
    OutOfReach,  // even the largest base tried is too slow: months is the best it gives
    Refused,     // the engine refuses the plan even at the largest base: refusal says why
  };
  Outcome outcome = Outcome::OutOfReach;
  double attackMoney = 0;  // whole dollars
  int months = 0;
  std::string refusal;
};

// The smallest whole-dollar base Attack Money, 0 or more, of the chosen plan (its growth and
// overrides kept) for which the snowball engine pays every debt off within `byMonths` months
// (the month count is the last debt's row count). Bisection between 0 and a base that pays off
// the whole plan in its first month. Throws PlanError when the plan's debts cannot be ordered.
AttackMoneyGoal SeekAttackMoney(const Cinfo& CurInfo, bool IsOption1, int byMonths);

}  // namespace torvane
