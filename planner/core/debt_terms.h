#pragma once
// The terms a real debt carries beyond one rate and one minimum: rate changes on known months, a
// promotional rate (with interest deferred until it ends), a minimum that is a share of the
// balance with a floor, and the day of the month the payment is due; and, per plan, one-off
// payments added to a month's Attack Money. All optional: a debt without terms is computed as it
// always was. Months are calendar months; amounts in currency units, rates yearly fractions.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

// From `from` on (that month included) the yearly rate is `rate`.
struct RateChange {
  std::chrono::year_month from;
  double rate = 0;
  bool operator==(const RateChange&) const = default;
};

// From the start month up to and including `until` the yearly rate is `rate`. When `deferred`,
// the interest the debt would have had without the promotion is added up month by month and
// charged at the start of the month after `until` if anything is still owed then.
struct Promotion {
  std::chrono::year_month until;
  double rate = 0;
  bool deferred = false;
  bool operator==(const Promotion&) const = default;
};

// The month's minimum: max(floor, percent x balance), plus the month's interest when
// `plusInterest`, never more than what is owed.
struct PercentMinimum {
  double percent = 0;  // a fraction: 0.02 is 2 %
  double floor = 0;    // currency units, 0 or more
  bool plusInterest = false;
  bool operator==(const PercentMinimum&) const = default;
};

struct DebtTerms {
  std::vector<RateChange> rates;  // in month order, none before the start month
  std::optional<Promotion> promo;
  std::optional<PercentMinimum> minimum;
  int dueDay = 0;  // 1 to 28; 0 when none is set (payments fall on the 1st)

  bool empty() const { return rates.empty() && !promo && !minimum && dueDay == 0; }
  bool operator==(const DebtTerms&) const = default;
};

// An amount paid once, on top of that month's Attack Money, in both Attack Money plans.
struct OneOffPayment {
  std::chrono::year_month month;
  double amount = 0;  // 0 or more
  bool operator==(const OneOffPayment&) const = default;
};

// What is wrong with a debt's terms or a plan's one-off payments. `debt` is the debt's position
// (-1 for the one-off payments); `field` names the value as a JSON plan spells it
// ("terms.rates[1].from", "one_off[0].amount"); `message` says what is wrong, for people.
struct TermsProblem {
  int debt = -1;
  std::string field;
  std::string message;
};

// The first problem of one debt's terms for a plan starting in `start`, if any.
std::optional<TermsProblem> CheckDebtTerms(const DebtTerms& terms, std::chrono::year_month start);
// The first problem of the one-off payments for a plan starting in `start`, if any.
std::optional<TermsProblem> CheckOneOff(const std::vector<OneOffPayment>& payments,
                                        std::chrono::year_month start);

// "YYYY-MM"; the month read back from that form (nothing for any other text or an invalid month).
std::string MonthText(std::chrono::year_month month);
std::optional<std::chrono::year_month> ParseMonth(const std::string& text);

// Months from `start` to `month` (negative before it).
inline int MonthsBetween(std::chrono::year_month start, std::chrono::year_month month) {
  return static_cast<int>((month - start).count());
}

}  // namespace torvane
