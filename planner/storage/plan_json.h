#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <stdexcept>

#include "planner/core/plan_record.h"

namespace torvane {

// The JSON form of a plan, holding values as the plan record does (growth a fraction, payments
// negative, rates fractions):
//   {"start": "2027-09", "income": 3000,
//    "plan1": {"base": 300, "growth": 0.05, "overrides": [[5, 400]]},
//    "plan2": {"base": 0, "growth": 0, "overrides": []},
//    "debts": [{"name": "Visa", "balance": 1000, "payment": -100, "rate": 0.18}]}
// Overrides are kept sorted by month; a month below 0 is refused. At most 236 debts, as a plan
// file holds.

// A plan text that is not this form; what() names the field that is wrong.
class PlanJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Cinfo planFromJson(const QByteArray& json);
QJsonObject planToJson(const Cinfo& info);

}  // namespace torvane
