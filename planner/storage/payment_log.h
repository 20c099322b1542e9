#pragma once
// The payment log: what was really paid, one row per debt and month, in an SQLite database beside
// the plan file. The plan file itself never holds payments.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "planner/core/payment_replay.h"

struct sqlite3;

namespace torvane {

class Cinfo;

inline constexpr const char* kPaymentLogName = "payments.sqlite";

// The log beside the planner's plan; empty, with the reason, when the data folder cannot be made.
std::filesystem::path paymentLogPath(std::string* why = nullptr);

// A log that cannot be opened or written: what() is a message for the user.
class PaymentLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PaymentEntry {
  std::string debt;
  std::string month;  // "YYYY-MM"
  int64_t cents = 0;
  std::string note;
  std::string recorded;  // when it was written, "YYYY-MM-DDTHH:MM:SSZ"; set by the log
};

class PaymentLog {
 public:
  // The largest log opened: 236 debts over 30 years take a few megabytes.
  static constexpr std::uintmax_t kMaxBytes = 64u << 20;
  static constexpr size_t kMaxNoteChars = 500;
  static constexpr size_t kMaxDebtNameBytes = 1000;

  // Opens the log, creating it (readable by its owner only) when absent. A file that is not a
  // regular file, not SQLite, another program's database, damaged, or made by a newer version is
  // refused with PaymentLogError and left as it is.
  explicit PaymentLog(const std::filesystem::path& file);
  ~PaymentLog();
  PaymentLog(const PaymentLog&) = delete;
  PaymentLog& operator=(const PaymentLog&) = delete;

  // Every payment, by month then debt name.
  std::vector<PaymentEntry> list() const;
  // Records the payment of one debt in one month, replacing what that month held. Every call is
  // one transaction, so is a batch: all of it or nothing.
  void add(const PaymentEntry& payment);
  void addAll(const std::vector<PaymentEntry>& payments);
  // False when the month held nothing for that debt.
  bool remove(const std::string& debt, const std::string& month);
  // How many payments a debt has.
  int countFor(const std::string& debt) const;
  // Moves every payment of `from` to `to` in one transaction; refused when `to` already has
  // payments, so that none are merged or lost.
  int renameDebt(const std::string& from, const std::string& to);

  const std::filesystem::path& file() const { return m_file; }

 private:
  void migrate();
  // Runs `body` between BEGIN IMMEDIATE and COMMIT; rolls back and rethrows when it throws.
  void transaction(const std::function<void()>& body);

  std::filesystem::path m_file;
  sqlite3* m_db = nullptr;
};

// Every payment of the log, or none when there is no log: reading never creates one.
std::vector<PaymentEntry> ReadPaymentLog(const std::filesystem::path& file);
// The payments as the replay takes them: months counted from the plan's start.
std::vector<RecordedPayment> RecordedFor(const Cinfo& plan, const std::vector<PaymentEntry>& log);

}  // namespace torvane
