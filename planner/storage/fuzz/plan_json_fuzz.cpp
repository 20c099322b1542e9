// Fuzzes the JSON plan reader. A plan it accepts keeps what a plan file can hold
// (at most 236 debts, overrides by month from month 0) and reads back the same from its JSON form.
#include <QByteArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "planner/storage/plan_json.h"

using namespace torvane;

namespace {
QByteArray written(const Cinfo& plan) {
  return QJsonDocument(planToJson(plan)).toJson(QJsonDocument::Compact);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray json =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Cinfo plan;
  try {
    plan = planFromJson(json);
  } catch (const PlanJsonError&) {
    return 0;
  }
  if (plan.GetDebtCount() > kMaxDebts) std::abort();
  for (const bool IsOption1 : {true, false}) {
    const std::vector<int16_t> months = plan.GetFMIndex(IsOption1);
    // [-1] is no override: a month below 0 is refused.
    if (months != std::vector<int16_t>{-1} &&
        (!std::is_sorted(months.begin(), months.end()) || months.front() < 0))
      std::abort();
  }
  const QByteArray once = written(plan);
  try {
    if (written(planFromJson(once)) != once) std::abort();
  } catch (const PlanJsonError&) {
    std::abort();
  }
  return 0;
}
