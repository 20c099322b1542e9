// calendar: each debt's planned payments, promotion ends and payoffs as an iCalendar file.
#include <libical/ical.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"
#include "planner/storage/output_file.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

namespace {

using namespace std::chrono;

// Deleter for the unique_ptr, so the calendar is freed on every return, including the early error
// returns.
struct CalendarFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The same debt, month and kind give the same UID at every export, so a calendar that imports
// the file again updates its events instead of adding them twice. The debt is known by its name.
std::string uid(const std::string& kind, const std::string& debt, const std::string& when, int plan) {
  // 64-bit FNV-1a over the debt name's bytes. Two debts with the same name get the same hash, and
  // so the same UIDs.
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const unsigned char ch : debt) hash = (hash ^ ch) * 1099511628211ull;
  char text[96];
  // The format is kind, then 16 hex digits of hash, then the month, then the plan number, then the
  // domain. Because the plan is part of the UID, Plan 1 and Plan 2 exports do not overwrite each
  // other's events.
  std::snprintf(text, sizeof text, "%s-%016llx-%s-plan%d@torvane", kind.c_str(),
                static_cast<unsigned long long>(hash), when.c_str(), plan);
  return text;
}

icaltimetype dateOf(year_month_day date) {
  // Starting from a null date makes the value date-only, so each event is an all-day event.
  icaltimetype t = icaltime_null_date();
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return t;
}

void addEvent(icalcomponent* calendar, const std::string& id, year_month_day date,
              const std::string& summary, icaltimetype stamp) {
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(id.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, icalproperty_new_dtstart(dateOf(date)));
  icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
  // Transparent events do not mark the day as busy.
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  icalcomponent_add_component(calendar, event);
}

std::string money(double amount) {
  char text[64];
  // Adding 0.0 turns a negative zero into positive zero, so no "$-0.00" is printed.
  std::snprintf(text, sizeof text, "$%.2f", amount + 0.0);
  return text;
}

}  // namespace

int runCalendar(const std::vector<std::string>& args) {
  // PLAN [--plan 1|2] OUT.ics: the output is the last word.
  if (args.size() < 2 || args.back().starts_with("--")) throw UsageError("PLAN and OUT.ics are needed");
  const std::string output = args.back();
  const PlanArguments parsed =
      parsePlanArguments(std::vector<std::string>(args.begin(), args.end() - 1), kPlanOption);
  std::string why;
  // The output path is checked before the plan is read or computed, so an unwritable path fails
  // without doing any work.
  if (!mayWriteOutput(output, why)) return failJson(output + ": " + why);
  const std::optional<Cinfo> plan = readPlanArgument(parsed.path, why);
  if (!plan) return failJson(why);

  Cdyninfo dyn;
  try {
    // true selects Plan 1; any other plan number computes Plan 2.
    ComputePlan(*plan, dyn, parsed.plan == 1);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }

  const std::unique_ptr<icalcomponent, CalendarFree> calendar(icalcomponent_vanew(
      ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
      icalproperty_new_prodid("-//Torvane//Debt plan//EN"), icalproperty_new_calscale("GREGORIAN"),
      static_cast<void*>(nullptr)));
  // One DTSTAMP, the current UTC time, is shared by every event of this export.
  const icaltimetype stamp = icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
  const year_month start{plan->GetStartDate().year(), plan->GetStartDate().month()};
  for (int16_t d = 0; d < plan->GetDebtCount(); ++d) {
    const std::string name = plan->GetDebt(d, Cinfo::kDebtName).text();
    const DebtTerms& terms = plan->GetDebtTerms(d);
    // A due day of 0 is treated as day 1, so every event lands on a real day of the month.
    const day due{static_cast<unsigned>(terms.dueDay == 0 ? 1 : terms.dueDay)};
    // The row count is stored on row 0. Row k is the month k months after the plan's start month.
    const auto rows = static_cast<int>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number());
    for (int k = 0; k < rows; ++k) {
      const year_month month = start + months{k};
      // Payments are stored as negative numbers and are negated here. A month whose negated
      // payment is zero or less gets no event.
      const double paid = -dyn.GetInfo(d, static_cast<int16_t>(k), Cdyninfo::kPayment).number();
      if (paid <= 0) continue;
      addEvent(calendar.get(), uid("pay", name, MonthText(month), parsed.plan), month / due,
               "Pay " + name + " " + money(paid), stamp);
    }
    if (rows > 0) {
      // The payoff falls on the due day of the last row's month. Its UID has an empty month, so
      // there is one payoff per debt and plan.
      const year_month last = start + months{rows - 1};
      addEvent(calendar.get(), uid("payoff", name, "", parsed.plan), last / due,
               name + " paid off", stamp);
    }
    if (terms.promo) {
      // A promotion ends on the last day of its until month, whatever the due day is.
      addEvent(calendar.get(), uid("promo", name, MonthText(terms.promo->until), parsed.plan),
               year_month_day_last{terms.promo->until / last}, "Promotion ends: " + name, stamp);
    }
  }
  // The _r variant returns a buffer the caller owns, released with free. A null result becomes an
  // empty file.
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  const std::string ics = text ? text : "";
  std::free(text);
  if (!PlanFile::replace(output, ics, &why)) return failJson(why);
  return 0;
}
