#pragma once
// The payment log: what was really paid, one row per debt and month, in an SQLite database beside
// the plan file. The plan file itself never holds payments.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "planner/core/payment_replay.h"

struct sqlite3;

namespace torvane {

class Cinfo;

inline constexpr const char* kPaymentLogName = "payments.sqlite";
// The largest payment recorded: a trillion in the currency's units, in cents.
inline constexpr int64_t kMaxPaymentCents = 100'000'000'000'000;
// The largest CSV of payments imported in one file: 30 years of the largest plan with long names.
inline constexpr size_t kMaxPaymentCsvBytes = 64u << 20;

// The log beside the planner's plan; empty, with the reason, when the data folder cannot be made.
std::filesystem::path paymentLogPath(std::string* why = nullptr);

// A log that cannot be opened or written: what() is a message for the user.
class PaymentLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write refused because a month no longer holds what the user was shown: someone else recorded
// or removed a payment meanwhile.
class PaymentLogChanged : public PaymentLogError {
 public:
  using PaymentLogError::PaymentLogError;
};

struct PaymentEntry {
  std::string debt;
  std::string month;  // "YYYY-MM"
  int64_t cents = 0;
  std::string note;
  std::string recorded;  // when it was written, "YYYY-MM-DDTHH:MM:SSZ"; set by the log
};

// What a month holds for a debt: the amount and its note.
struct PaymentRecord {
  int64_t cents = 0;
  std::string note;
  bool operator==(const PaymentRecord&) const = default;
};

// One debt and month taken from what the user saw (`seen`, empty for nothing recorded) to `next`
// (empty to remove the record).
struct PaymentChange {
  std::string debt;
  std::string month;
  std::optional<PaymentRecord> seen;
  std::optional<PaymentRecord> next;
};

class PaymentLog {
 public:
  // The largest log opened: 236 debts over 30 years take a few megabytes.
  static constexpr std::uintmax_t kMaxBytes = 64u << 20;
  static constexpr size_t kMaxNoteChars = 500;
  static constexpr size_t kMaxDebtNameBytes = 1000;

  // Opens the log for writing, creating it (readable by its owner only) when absent. A file that is
  // not a regular file, not SQLite, another program's database, damaged, made by a newer version,
  // with tables, indexes, triggers or views not exactly ours, or with a write-ahead or rollback
  // file beside it that makes it any of these, is refused with PaymentLogError; nothing of it or
  // its companions is opened for writing before it is known to be ours, so a refused file is left
  // byte for byte as it was.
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
  // Applies the changes in one transaction when every month still holds what was seen; else
  // throws PaymentLogChanged naming the first that does not, and writes nothing.
  void apply(const std::vector<PaymentChange>& changes);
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

// Every payment of the log, or none when there is no log. Reading writes nothing: it looks at a
// private copy of the log and its write-ahead file, so it leaves no companion files, works in a
// read-only folder and never replays another program's write-ahead file into the log. Refuses
// the files PaymentLog refuses.
std::vector<PaymentEntry> ReadPaymentLog(const std::filesystem::path& file);
// The payments as the replay takes them: months counted from the plan's start.
std::vector<RecordedPayment> RecordedFor(const Cinfo& plan, const std::vector<PaymentEntry>& log);

}  // namespace torvane
