#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/core/debt_terms.h"
#include "planner/core/value.h"

namespace torvane {

// The most debts a plan holds: what its file can keep (one line per debt after ten header lines,
// and each line's key number must fit one byte).
inline constexpr int kMaxDebts = 236;

// The plan record: the debts, the income, the start month and the two Attack Money plans
// ("Plan 1" when IsOption1 is true, "Plan 2" otherwise), with an unsaved-changes flag.
// Balances are positive, payments negative, rates yearly fractions. Positions are 0-based; a
// position out of range is a programming error (assert, then std::out_of_range). A list that
// would outgrow its 16-bit count is refused with std::length_error.
class Cinfo {
 public:
  // GetDebt field codes.
  static constexpr int32_t kDebtName = 1;
  static constexpr int32_t kDebtBalance = 2;
  static constexpr int32_t kDebtPayment = 3;
  static constexpr int32_t kDebtRate = 4;
  static constexpr int32_t kDebtMinInterest = 5;
  // GetFM field codes.
  static constexpr int32_t kFMMonth = 1;
  static constexpr int32_t kFMAmount = 2;
  static constexpr int32_t kFMGrowth = 3;
  static constexpr int32_t kFMBase = 4;

  std::chrono::year_month_day GetStartDate() const { return startDate_; }
  // Only month and year matter; false and no change for a date that is not valid.
  bool SetStartDate(std::chrono::year_month_day NewDate);

  double GetIncome() const { return income_; }
  void SetIncome(double value);

  int16_t GetDebtCount() const { return static_cast<int16_t>(debts_.size()); }
  Value GetDebt(int16_t Index, int32_t Field) const;
  void AddDebt(const std::string& Name, double Balance, double Pay, double Interest);
  void UpdateDebt(int16_t Index, const std::string& Name, double Balance, double Pay,
                  double Interest);
  bool DeleteDebt(int16_t Index);
  double GetDebtRatio() const;

  bool IsUpdated() const { return updated_; }
  // The record now matches what is stored: clears the updated flag.
  void MarkSaved() { updated_ = false; }

  void SetFMbase(double Base, bool IsOption1);
  // 1 or more is read as per cent (5 -> 0.05), anything smaller as a fraction.
  void SetFMgrowth(double Growth, bool IsOption1);
  // Stores the growth fraction as given (for plan import, where 1.5 means 150 %).
  void SetFMgrowthFraction(double Growth, bool IsOption1);
  void AddFM(int16_t Offset, double Extra, bool IsOption1, bool DoSort);
  void DeleteFM(int16_t Index, bool IsOption1);
  Value GetFM(int16_t Index, int32_t Field, bool IsOption1) const;
  int16_t GetFMCount(bool IsOption1) const {
    return static_cast<int16_t>(plan(IsOption1).overrides.size());
  }
  std::vector<int16_t> GetFMIndex(bool IsOption1) const;
  int16_t IsFMOverride(int16_t Index, bool IsOption1) const;

  // A debt's terms (empty for a debt added without them). Setting them does not check them:
  // CheckTerms does, before a plan with them is computed or stored.
  const DebtTerms& GetDebtTerms(int16_t Index) const { return debtAt(Index).terms; }
  void SetDebtTerms(int16_t Index, DebtTerms Terms);
  // The one-off payments, added to a month's Attack Money in both plans, in the order entered.
  const std::vector<OneOffPayment>& GetOneOff() const { return oneOff_; }
  void SetOneOff(std::vector<OneOffPayment> Payments);
  // True when any debt has terms or the plan has one-off payments: such a plan is computed by
  // the terms model (planner/core/terms_model.h), every other one by the snowball engine.
  bool HasTerms() const;
  // The first problem of the debts' terms or the one-off payments, naming the debt's position.
  std::optional<TermsProblem> CheckTerms() const;

  // The lock password in the form it is kept (a hash string, or the empty text for no lock);
  // what the user types is turned into that form before it is stored here.
  std::string GetPW() const { return password_; }
  void SetStoredPW(const std::string& stored);
  bool ReqPW() const { return !password_.empty(); }

 private:
  struct Override {
    int16_t month;
    double amount;
  };
  struct AttackPlan {
    double base = 0;
    double growth = 0;
    std::vector<Override> overrides;
  };
  struct Debt {
    std::string name;
    double balance = 0;
    double payment = 0;
    double rate = 0;
    double minInterest = 0;
    DebtTerms terms;
  };

  AttackPlan& plan(bool IsOption1) { return IsOption1 ? plan1_ : plan2_; }
  const AttackPlan& plan(bool IsOption1) const { return IsOption1 ? plan1_ : plan2_; }
  const Debt& debtAt(int16_t Index) const;
  static void CalcMinInterest(Debt& debt);
  void SortFM(bool IsOption1);

  bool updated_ = false;
  std::string password_;
  std::chrono::year_month_day startDate_{};
  double income_ = 0;
  AttackPlan plan1_;
  AttackPlan plan2_;
  std::vector<Debt> debts_;
  std::vector<OneOffPayment> oneOff_;
};

}  // namespace torvane
