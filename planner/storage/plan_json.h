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
// Debts may carry terms and the plan one-off payments (see planner/core/debt_terms.h):
//   "debts": [{..., "terms": {"rates": [{"from": "2028-01", "rate": 0.2499}],
//     "promo": {"until": "2027-12", "rate": 0, "deferred": true},
//     "minimum": {"percent": 0.02, "floor": 25, "plus_interest": false}, "due_day": 15}}],
//   "one_off": [{"month": "2028-04", "amount": 1500}]
// Terms that cannot be computed are refused naming the debt and the field; so is a debt with a
// percentage minimum whose payment is more than a cent from its start month's minimum.
// Overrides are kept sorted by month; a month below 0 is refused. At most 236 debts, as a plan
// file holds.

// A plan text that is not this form; what() names the field that is wrong.
class PlanJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Cinfo planFromJson(const QByteArray& json);
QJsonObject planToJson(const Cinfo& info);

// The terms alone, as they are kept beside a plan file: {"debts": [{"name", "terms"}],
// "one_off": [...]}, only the debts that have terms. Reading gives each entry to the first debt
// of its name not yet given terms, and refuses terms whose debt the plan does not hold.
QJsonObject termsToJson(const Cinfo& info);
void termsFromJson(const QByteArray& json, Cinfo& info);

}  // namespace torvane
