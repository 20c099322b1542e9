#pragma once

// What the windows keep true when debt terms are edited, and how a debt's terms read in a line.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "planner/core/debt_terms.h"

namespace torvane {

class Cinfo;
class Regional;

// Sets the stored Minimum Payment of every debt with a percentage minimum to its start month's
// minimum, which is what the plan must hold for it. True when any changed.
bool KeepPercentMinimums(Cinfo& info);

// The start month's minimum of a debt not in a plan (yet): `balance` and yearly `rate` from
// `start` on, with `terms`. Nothing when it cannot be computed.
std::optional<double> StartMinimumFor(std::chrono::year_month start, double balance, double rate,
                                      const DebtTerms& terms);

// The terms in a few words, for the debt page: "0% to 2027-12, deferred; 1 rate change; ...".
QString TermsSummary(const Regional& regional, const DebtTerms& terms);

}  // namespace torvane
