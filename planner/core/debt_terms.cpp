/*
 * Validates a debt's terms and a plan's one-off payments against the plan's start month and
 * returns only the first problem found. It also converts months to and from "YYYY-MM" text. Each
 * check names the offending field by its JSON path and reports debt -1.
 */
#include "planner/core/debt_terms.h"

#include <cmath>
#include <cstdio>

namespace torvane {

namespace {

using std::chrono::year_month;

std::optional<TermsProblem> problem(int debt, std::string field, std::string message) {
  return TermsProblem{debt, std::move(field), std::move(message)};
}

// Rejects NaN and infinities as well as negatives; a rate of 0 passes.
bool isRate(double rate) {
  return std::isfinite(rate) && rate >= 0;
}

}  // namespace

std::string MonthText(year_month month) {
  char text[16];
  // Zero-padded year and month, e.g. March 2024 gives "2024-03". Years outside 0 to 9999 give
  // other lengths, which ParseMonth does not read back.
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(month.year()),
                static_cast<unsigned>(month.month()));
  return text;
}

std::optional<year_month> ParseMonth(const std::string& text) {
  // Accepts exactly seven characters with a dash at index 4; every other character must be a
  // digit, so signs and spaces fail.
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  int y = 0;
  unsigned m = 0;
  for (size_t i = 0; i < 7; ++i) {
    if (i == 4) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (i < 4) y = y * 10 + (text[i] - '0');
    else m = m * 10 + static_cast<unsigned>(text[i] - '0');
  }
  const year_month month{std::chrono::year{y}, std::chrono::month{m}};
  // Catches month 00 and months 13 to 99, e.g. "2024-13" returns nothing.
  if (!month.ok()) return std::nullopt;
  return month;
}

std::optional<TermsProblem> CheckDebtTerms(const DebtTerms& terms, year_month start) {
  for (size_t i = 0; i < terms.rates.size(); ++i) {
    const RateChange& change = terms.rates[i];
    const std::string at = "terms.rates[" + std::to_string(i) + "]";
    if (!change.from.ok()) return problem(-1, at + ".from", "is not a month");
    if (change.from < start) {
      return problem(-1, at + ".from",
                     MonthText(change.from) + " is before the plan's start month " +
                         MonthText(start));
    }
    // Months must strictly increase: a repeated month, e.g. 2024-05 after 2024-05, is refused as
    // out of order.
    if (i > 0 && change.from <= terms.rates[i - 1].from) {
      return problem(-1, at + ".from",
                     "rate changes must be in month order, each month once (" +
                         MonthText(change.from) + " follows " +
                         MonthText(terms.rates[i - 1].from) + ")");
    }
    if (!isRate(change.rate)) return problem(-1, at + ".rate", "must be a rate of 0 or more");
  }
  if (terms.promo) {
    const Promotion& promo = *terms.promo;
    if (!promo.until.ok()) return problem(-1, "terms.promo.until", "is not a month");
    // A promotion ending in the start month itself is accepted; only earlier months fail.
    if (promo.until < start) {
      return problem(-1, "terms.promo.until",
                     "the promotion ends in " + MonthText(promo.until) +
                         ", before the plan's start month " + MonthText(start));
    }
    if (!isRate(promo.rate)) return problem(-1, "terms.promo.rate", "must be a rate of 0 or more");
  }
  if (terms.minimum) {
    const PercentMinimum& minimum = *terms.minimum;
    // 0 and 1 are both allowed, so 1 means the whole balance.
    if (!(std::isfinite(minimum.percent) && minimum.percent >= 0 && minimum.percent <= 1)) {
      return problem(-1, "terms.minimum.percent",
                     "must be a fraction from 0 to 1 (0.02 is 2 %)");
    }
    if (!(std::isfinite(minimum.floor) && minimum.floor >= 0)) {
      return problem(-1, "terms.minimum.floor", "must be an amount of 0 or more");
    }
  }
  // 0 means no due day; 29 to 31 are refused since not every month has them.
  if (terms.dueDay != 0 && (terms.dueDay < 1 || terms.dueDay > 28)) {
    return problem(-1, "terms.due_day",
                   std::to_string(terms.dueDay) + " is not a due day: 1 to 28, so that every "
                                                  "month has it");
  }
  return std::nullopt;
}

std::optional<TermsProblem> CheckOneOff(const std::vector<OneOffPayment>& payments,
                                        year_month start) {
  // Payments need not be in month order and may share a month; each is checked on its own.
  for (size_t i = 0; i < payments.size(); ++i) {
    const std::string at = "one_off[" + std::to_string(i) + "]";
    if (!payments[i].month.ok()) return problem(-1, at + ".month", "is not a month");
    if (payments[i].month < start) {
      return problem(-1, at + ".month",
                     MonthText(payments[i].month) + " is before the plan's start month " +
                         MonthText(start));
    }
    if (!(std::isfinite(payments[i].amount) && payments[i].amount >= 0)) {
      return problem(-1, at + ".amount", "must be an amount of 0 or more");
    }
  }
  return std::nullopt;
}

}  // namespace torvane
