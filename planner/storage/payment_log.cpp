#include "planner/storage/payment_log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "planner/core/plan_record.h"
#include "planner/storage/data_folder.h"

namespace torvane {

namespace fs = std::filesystem;

namespace {

// "TVPL": marks the database as this program's log, so another program's SQLite file is refused.
constexpr int kApplicationId = 0x5456504C;
constexpr int kSchemaVersion = 1;

// Schema steps: entry v takes a log from version v to v + 1. A later version appends its step,
// and logs of every earlier version are brought forward on open.
constexpr const char* kMigrations[] = {
    "CREATE TABLE payment ("
    "  debt TEXT NOT NULL CHECK (length(debt) > 0),"
    "  month TEXT NOT NULL CHECK (month GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'),"
    "  cents INTEGER NOT NULL CHECK (cents >= 0),"
    "  note TEXT NOT NULL DEFAULT '',"
    "  recorded TEXT NOT NULL,"
    "  PRIMARY KEY (debt, month)) WITHOUT ROWID",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

// One prepared statement, finalized when it goes out of scope. Values are always bound.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const fs::path& file) : m_db(db), m_file(file) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, const std::string& text) {
    if (sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      fail();
    return *this;
  }
  Statement& bind(int i, int64_t value) {
    if (sqlite3_bind_int64(m_stmt, i, value) != SQLITE_OK) fail();
    return *this;
  }
  // True while there is a row to read.
  bool step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  void reset() { sqlite3_reset(m_stmt); }
  int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
  std::string text(int col) const {
    const auto* p = sqlite3_column_text(m_stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(m_stmt, col)))
             : std::string();
  }

 private:
  [[noreturn]] void fail() const {
    throw PaymentLogError(m_file.string() + ": " + sqlite3_errmsg(m_db));
  }
  sqlite3* m_db;
  const fs::path& m_file;
  sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql, const fs::path& file) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw PaymentLogError(file.string() + ": " + message);
  }
}

int64_t pragma(sqlite3* db, const char* sql, const fs::path& file) {
  Statement s(db, sql, file);
  return s.step() ? s.integer(0) : 0;
}

// The first bytes of the file, read without waiting on anything that is not a regular file.
bool startsLikeSQLite(const fs::path& file) {
  static constexpr char kMagic[16] = "SQLite format 3";  // with its NUL: 16 bytes
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
}

void checkPayment(const PaymentEntry& p, const fs::path& file) {
  const auto refuse = [&](const std::string& why) {
    throw PaymentLogError(file.string() + ": " + why);
  };
  if (p.debt.empty() || p.debt.size() > PaymentLog::kMaxDebtNameBytes)
    refuse("a debt name must hold 1 to 1000 bytes");
  if (p.cents < 0) refuse("a payment cannot be below 0");
  size_t chars = 0;
  for (const char ch : p.note) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  if (chars > PaymentLog::kMaxNoteChars) refuse("a note holds at most 500 characters");
}

}  // namespace

fs::path paymentLogPath(std::string* why) {
  const fs::path folder = dataFolder(why);
  return folder.empty() ? fs::path() : folder / kPaymentLogName;
}

PaymentLog::PaymentLog(const fs::path& file) : m_file(file) {
  const auto refuse = [&](const std::string& why) {
    throw PaymentLogError(file.string() + ": " + why);
  };
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  bool fresh = false;
  if (status.type() == fs::file_type::not_found) {
    // Created here, so it is the owner's only; SQLite gives its -wal and -shm files the same mode.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) refuse(std::string("cannot create the payment log: ") + std::strerror(errno));
    ::close(fd);
    fresh = true;
  } else if (status.type() != fs::file_type::regular) {
    refuse(ec ? ec.message() : "not a regular file");
  } else {
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) refuse(ec.message());
    if (size > kMaxBytes) refuse("too large for a payment log (more than 64 MiB)");
    // An empty file is a log whose creation was cut short.
    fresh = size == 0;
    if (!fresh && !startsLikeSQLite(file)) refuse("not a payment log (not an SQLite database)");
  }

  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    sqlite3_close(m_db);
    refuse(message);
  }
  try {
    // Another program writing the log (the planner and torvane-cli) is waited for, not forever.
    sqlite3_busy_timeout(m_db, 3000);
    if (!fresh) {
      // Nothing is written before the file is known to be a sound log of ours.
      Statement check(m_db, "PRAGMA quick_check", m_file);
      if (!check.step() || check.text(0) != "ok") refuse("the payment log is damaged");
      const int64_t id = pragma(m_db, "PRAGMA application_id", m_file);
      const int64_t tables = pragma(m_db, "SELECT count(*) FROM sqlite_schema", m_file);
      if (id != kApplicationId && !(id == 0 && tables == 0))
        refuse("not a payment log (another program's database)");
      if (pragma(m_db, "PRAGMA user_version", m_file) > kSchemaVersion)
        refuse("the payment log was made by a newer version of Torvane");
    }
    // A killed writer loses at most its own transaction; FULL also keeps it through power loss.
    exec(m_db, "PRAGMA journal_mode=WAL", m_file);
    exec(m_db, "PRAGMA synchronous=FULL", m_file);
    migrate();
  } catch (...) {
    sqlite3_close(m_db);
    throw;
  }
}

PaymentLog::~PaymentLog() { sqlite3_close(m_db); }

void PaymentLog::transaction(const std::function<void()>& body) {
  exec(m_db, "BEGIN IMMEDIATE", m_file);
  try {
    body();
    exec(m_db, "COMMIT", m_file);
  } catch (...) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void PaymentLog::migrate() {
  transaction([&] {
    // Read inside the transaction, so two programs opening a new log do not both create it.
    for (int64_t v = pragma(m_db, "PRAGMA user_version", m_file); v < kSchemaVersion; ++v) {
      exec(m_db, kMigrations[v], m_file);
      const std::string bump = "PRAGMA user_version = " + std::to_string(v + 1);
      exec(m_db, bump.c_str(), m_file);
    }
    if (pragma(m_db, "PRAGMA application_id", m_file) != kApplicationId) {
      const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId);
      exec(m_db, mark.c_str(), m_file);
    }
  });
}

std::vector<PaymentEntry> PaymentLog::list() const {
  Statement s(m_db, "SELECT debt, month, cents, note, recorded FROM payment ORDER BY month, debt",
              m_file);
  std::vector<PaymentEntry> out;
  while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2), s.text(3), s.text(4)});
  return out;
}

void PaymentLog::add(const PaymentEntry& payment) { addAll({payment}); }

void PaymentLog::addAll(const std::vector<PaymentEntry>& payments) {
  for (const PaymentEntry& p : payments) checkPayment(p, m_file);
  transaction([&] {
    Statement s(m_db,
                "INSERT INTO payment (debt, month, cents, note, recorded) "
                "VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%SZ', 'now')) "
                "ON CONFLICT (debt, month) DO UPDATE SET cents = excluded.cents, "
                "note = excluded.note, recorded = excluded.recorded",
                m_file);
    for (const PaymentEntry& p : payments) {
      s.bind(1, p.debt).bind(2, p.month).bind(3, p.cents).bind(4, p.note).step();
      s.reset();
    }
  });
}

bool PaymentLog::remove(const std::string& debt, const std::string& month) {
  bool removed = false;
  transaction([&] {
    Statement s(m_db, "DELETE FROM payment WHERE debt = ?1 AND month = ?2", m_file);
    s.bind(1, debt).bind(2, month).step();
    removed = sqlite3_changes(m_db) > 0;
  });
  return removed;
}

int PaymentLog::countFor(const std::string& debt) const {
  Statement s(m_db, "SELECT count(*) FROM payment WHERE debt = ?1", m_file);
  s.bind(1, debt);
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

int PaymentLog::renameDebt(const std::string& from, const std::string& to) {
  int moved = 0;
  transaction([&] {
    if (from != to && countFor(to) > 0)
      throw PaymentLogError(m_file.string() + ": \"" + to + "\" already has payments");
    Statement s(m_db, "UPDATE payment SET debt = ?1 WHERE debt = ?2", m_file);
    s.bind(1, to).bind(2, from).step();
    moved = sqlite3_changes(m_db);
  });
  return moved;
}

std::vector<PaymentEntry> ReadPaymentLog(const fs::path& file) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return {};
  return PaymentLog(file).list();
}

std::vector<RecordedPayment> RecordedFor(const Cinfo& plan, const std::vector<PaymentEntry>& log) {
  std::vector<RecordedPayment> out;
  out.reserve(log.size());
  for (const PaymentEntry& e : log) {
    if (const auto month = MonthIndex(plan.GetStartDate(), e.month))
      out.push_back({e.debt, *month, static_cast<double>(e.cents) / 100});
  }
  return out;
}

}  // namespace torvane
