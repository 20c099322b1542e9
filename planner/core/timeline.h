#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "planner/core/rounding.h"
#include "planner/core/value.h"

namespace torvane {

class Cinfo;

// The payoff timeline of one snowball run: per debt (by plan-record position) one row per month
// from month 0 to its payoff month, the planned Attack Money series (months 0 to horizon + 1)
// and the applied series (months 0 to horizon). Amounts are stored rounded to cents.
// Each row takes 40 bytes and its timeline grows by a quarter at a time, so a plan of 236 debts
// over 32,767 months stays near 300 MB; InitDyn keeps the room of ordinary plans for the next run.
class Cdyninfo {
 public:
  // GetInfo field codes.
  static constexpr int32_t kPayment = 1;
  static constexpr int32_t kCumulative = 2;
  static constexpr int32_t kInterest = 3;
  static constexpr int32_t kSaved = 4;
  static constexpr int32_t kRowCount = 5;
  static constexpr int32_t kPrincipal = 6;

  void InitDyn(int16_t DebtCount);
  // Refuses (std::length_error) a timeline that would outgrow 32,767 rows.
  void AddDyn(int16_t Index, double PrincDate, double PayToday, double IntDate);
  bool SetSaveInterest(int16_t Debt, int16_t Index, double value);
  // Index -1 is the last row; past the last row code 1 answers "Paid Off" and the other row
  // codes the last row's value.
  Value GetInfo(int16_t Debt, int16_t Index, int32_t Field) const;
  int16_t GetMaxTime() const;
  int16_t GetMaxDebtTime() const { return horizon_; }

  void BuildFM(const Cinfo& CurInfo, int16_t MaxTime, bool IsOption1);
  void IncFM(int16_t Index, double value, const Cinfo& CurInfo, bool IsOption1);
  void BuildCalcFM();
  double GetFM(int16_t Index) const;
  double GetCalcFM(int16_t Index) const;
  std::array<int16_t, 2> GetYearsMonths(int16_t TotalMonths) const;

 private:
  // The snowball engine writes rows and reads back the principal it just stored.
  friend class SnowballRun;
  // So does the model with debt terms, and it sets the applied series as its budget had it.
  friend class TermsTimeline;

  struct Row {
    double principal;
    double payment;
    double cumulative;
    double interest;
    double saved;
  };
  static_assert(sizeof(Row) <= 64, "a timeline row must stay within 64 bytes");
  static constexpr size_t kMaxRows = 32767;

  const std::vector<Row>& rowsOf(int16_t Debt) const;
  // Rounds and appends; the caller has checked the position and the 32,767-row limit.
  static void appendRow(std::vector<Row>& rows, double PrincDate, double PayToday, double IntDate) {
    const double pay = roundCents(PayToday);
    const double cumulative = rows.empty() ? pay : pay + rows.back().cumulative;
    // Growth by a quarter, never past the most rows a timeline holds, bounds the unused room
    // (vector doubling would leave up to half).
    if (rows.size() == rows.capacity()) {
      rows.reserve(std::min<size_t>(rows.size() + rows.size() / 4 + 16, kMaxRows));
    }
    rows.push_back({roundCents(PrincDate), pay, cumulative, roundCents(IntDate), 0});
  }

  std::vector<std::vector<Row>> timelines_;
  int16_t debtCount_ = 0;
  std::vector<double> applied_;
  std::vector<double> planned_;
  int16_t horizon_ = 0;
};

}  // namespace torvane
