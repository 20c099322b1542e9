#pragma once
// Within a plan each debt has a name of its own: payments are recorded, and the command line
// finds a debt, by its name. Names are told apart as the payment log tells them, byte for byte.
#include <cstdint>
#include <optional>
#include <string_view>

#include "planner/core/plan_record.h"

namespace torvane {

// The first debt other than `except` whose name is `name`; -1 when none.
inline int16_t debtNamed(const Cinfo& plan, std::string_view name, int16_t except = -1) {
  for (int16_t d = 0; d < plan.GetDebtCount(); ++d)
    if (d != except && plan.GetDebt(d, Cinfo::kDebtName).text() == name) return d;
  return -1;
}

struct SharedDebtName {
  int16_t first;
  int16_t second;
};

// The first two debts that share a name; nothing when every debt has a name of its own.
inline std::optional<SharedDebtName> sharedDebtName(const Cinfo& plan) {
  for (int16_t d = 1; d < plan.GetDebtCount(); ++d) {
    const int16_t earlier = debtNamed(plan, plan.GetDebt(d, Cinfo::kDebtName).text());
    if (earlier < d) return SharedDebtName{earlier, d};
  }
  return std::nullopt;
}

}  // namespace torvane
