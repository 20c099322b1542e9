// Links the whole core library and nothing else of the planner: the record and the engine must
// need no symbol from storage or above. Exits 0 when a small plan computes as expected.
#include <chrono>
#include <cstdio>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

using namespace torvane;

int main() {
  using namespace std::chrono;
  Cinfo info;
  info.SetStartDate(2030y / January / 1d);
  info.SetIncome(3000);
  info.AddDebt("Card", 1000, -100, 0);
  info.SetFMbase(100, true);
  info.AddFM(2, 0, true, true);
  info.SetStoredPW("");
  info.MarkSaved();
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  // 200 a month, none extra in month 2: 200, 200, 100, 200, 200, 100 pays off 1000 in six months.
  const bool ok = !info.ReqPW() && info.GetPW().empty() && !info.IsUpdated() &&
                  info.GetFMCount(true) == 1 && dyn.GetMaxTime() == 6;
  if (!ok) std::fprintf(stderr, "core alone: unexpected plan (%d months)\n", dyn.GetMaxTime());
  return ok ? 0 : 1;
}
