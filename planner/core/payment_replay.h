#pragma once
// What was really paid against what the plan asked: each debt's balance replayed month by month
// from the recorded payments, and the plan rebuilt from a month on with those balances.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Cinfo;
class Cdyninfo;

// One recorded payment: the debt by name, the month as an index from the plan's start month, and
// the amount paid (positive, in currency units, whole cents).
struct RecordedPayment {
  std::string debt;
  int month;
  double amount;
};

enum class TrackStatus { Ahead, OnTrack, Behind };

// "ahead", "on track" or "behind".
const char* StatusText(TrackStatus status);

// A replayed balance within this of the plan's counts as on track.
inline constexpr double kOnTrackMargin = 1.00;

struct DebtProgress {
  int16_t position = 0;       // in the plan record
  double paid = 0;            // recorded, months 0 to `through`
  double plannedPaid = 0;     // what the plan pays in those months
  double balance = 0;         // replayed, after month `through`
  double plannedBalance = 0;  // the timeline's principal of month `through`
  TrackStatus status = TrackStatus::OnTrack;
  std::vector<double> balances;  // entry k: replayed balance after month k, k = 0 to `through`
};

struct PlanProgress {
  int through = -1;  // the last month replayed: the last with a recorded payment; -1 when none
  std::vector<DebtProgress> debts;  // one per debt, in plan-record order
};

// The month index of "YYYY-MM" from the start month; empty when the text is not such a month.
std::optional<int> MonthIndex(std::chrono::year_month_day start, std::string_view month);

// The last month index a payment can be recorded for: the later of the horizon (the slowest debt
// at its minimum) and the last payoff under either Attack Money plan. Throws PlanError.
int LastPlanMonth(const Cinfo& CurInfo);

// What the plan pays on the debt in month k, in whole cents: the payment that takes the
// timeline's balance at the start of the month to its principal at the end under the replay's
// rule (interest on the balance rounded to the cent). It is the timeline's payment, except in a
// month where a paid-off debt's leftover arrives unrounded: there it may differ by a cent, so
// that paying exactly these amounts lands on the timeline to the cent. 0 past the payoff.
double PlannedPayment(const Cinfo& CurInfo, const Cdyninfo& CurDyn, int16_t debt, int month);

// Replays each debt from its plan balance at the start month: balance(k + 1) = balance(k) +
// balance(k) x rate / 12 (rounded to the cent) - paid in month k, never below 0; a month without a
// record is unpaid. Payments for names not in the plan or months before the start are left out;
// where two debts share a name, the first takes the payments.
PlanProgress ReplayPayments(const Cinfo& CurInfo, const Cdyninfo& CurDyn,
                            const std::vector<RecordedPayment>& payments);

// What is still owed in all, as replayed: entry 0 is the sum of the plan's balances, entry k + 1
// the sum after month k, up to the last month with a recorded payment.
std::vector<double> ReplayedOwed(const Cinfo& CurInfo, const std::vector<RecordedPayment>& payments);

// The same replay for one debt, months 0 to `through`; entry k is the balance after month k.
std::vector<double> ReplayDebt(const Cinfo& CurInfo, int16_t debt,
                               const std::vector<double>& paidByMonth, int through);

// What a debt owes in month `month` before its payment: the balance the payments of months 0 to
// month - 1 (`paidByMonth`) leave, with the month's interest, under the replay's rule.
double OwedInMonth(const Cinfo& CurInfo, int16_t debt, const std::vector<double>& paidByMonth,
                   int month);

// The plan again from month `from` (an index from the start month, 1 or more): that month becomes
// the start, each debt's balance is its replayed balance entering it, paid-off debts are left
// out, overrides move with the start (those before it are dropped) and each Attack Money plan
// starts from the amount its growth had reached by then, plus the minimums the paid-off debts
// freed: the new plan pays out what the old one did in that month. Throws PlanError when every debt is paid
// off or the new plan cannot be computed.
Cinfo ReplanFrom(const Cinfo& CurInfo, const std::vector<RecordedPayment>& payments, int from);

}  // namespace torvane
