#include "planner/storage/payment_log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "planner/core/plan_record.h"
#include "planner/storage/data_folder.h"
#include "planner/storage/plan_file.h"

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

[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
  throw PaymentLogError(file.string() + ": " + why);
}

// The log's tables, indexes, triggers and views as sqlite_schema lists them.
std::string schemaOf(sqlite3* db, const fs::path& file) {
  Statement s(db,
              "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema "
              "ORDER BY type, name",
              file);
  std::string out;
  while (s.step()) out += s.text(0) + '\x1f' + s.text(1) + '\x1f' + s.text(2) + '\x1f' + s.text(3) + '\n';
  return out;
}

// The schema of a log at `version`, made by the migrations in a database in memory.
const std::string& schemaAt(int version) {
  static const auto schemas = [] {
    std::array<std::string, kSchemaVersion + 1> out;
    const fs::path memory = ":memory:";
    for (int v = 0; v <= kSchemaVersion; ++v) {
      sqlite3* db = nullptr;
      sqlite3_open(":memory:", &db);
      for (int step = 0; step < v; ++step) exec(db, kMigrations[step], memory);
      out[static_cast<size_t>(v)] = schemaOf(db, memory);
      sqlite3_close(db);
    }
    return out;
  }();
  return schemas.at(static_cast<size_t>(version));
}

// What is known of a file without reading it: enough to tell it changed while it was read.
struct FileState {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The log and the companions SQLite would read with it.
struct LogFiles {
  explicit LogFiles(const fs::path& log)
      : main(log), wal(log.string() + "-wal"), journal(log.string() + "-journal") {}
  std::array<FileState, 3> states() const { return {stateOf(main), stateOf(wal), stateOf(journal)}; }
  fs::path main, wal, journal;
};

// A private copy of the log as SQLite would see it, the write-ahead file replayed into the copy
// only: what the log holds is checked, and read, without a byte of the log or its companions
// being written. A log that holds nothing yet has no copy (db() is null).
class Snapshot {
 public:
  explicit Snapshot(const fs::path& file) : m_file(file) {
    const LogFiles files(file);
    // A writer at work may change the files while they are copied; a copy made while nothing
    // changed is whole.
    for (int attempt = 0;; ++attempt) {
      const auto before = files.states();
      try {
        take(files);
      } catch (const PaymentLogError&) {
        close();
        if (attempt >= 20 || files.states() == before) throw;
        continue;
      }
      if (files.states() == before) return;
      close();
      if (attempt >= 20) refuse(m_file, "the payment log kept changing while it was read");
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + 5 * attempt));
    }
  }
  ~Snapshot() { close(); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  sqlite3* db() const { return m_db; }

 private:
  void read(const fs::path& path, std::string& out) const {
    std::string why;
    if (stateOf(path).present && !PlanFile::readWhole(path, out, why, PaymentLog::kMaxBytes))
      refuse(path, why);
  }

  void take(const LogFiles& files) {
    std::string main, wal, journal;
    read(files.main, main);
    read(files.wal, wal);
    read(files.journal, journal);
    // A rollback journal SQLite would play back into the log: the log never has one.
    static constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9,
                                                       0x20, 0xa1, 0x63, 0xd7};
    if (journal.size() >= 8 && std::memcmp(journal.data(), kJournalMagic, 8) == 0)
      refuse(m_file, "not a payment log (a rollback journal of another program lies beside it)");
    if (main.empty() && wal.empty()) return;  // a log whose creation was cut short
    static constexpr char kMagic[16] = "SQLite format 3";  // with its NUL: 16 bytes
    if (!main.empty() && (main.size() < 100 || std::memcmp(main.data(), kMagic, 16) != 0))
      refuse(m_file, "not a payment log (not an SQLite database)");

    // TMPDIR when it names a folder, else /tmp.
    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec || temporary.empty()) temporary = "/tmp";
    const std::string folder = (temporary / "torvane-log-XXXXXX").string();
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
      refuse(m_file, std::string("cannot make a private copy to check: ") + std::strerror(errno));
    m_dir = name.data();
    const fs::path copy = m_dir / "log";
    const auto put = [&](const fs::path& to, const std::string& bytes) {
      const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      bool whole = fd >= 0;
      for (size_t done = 0; whole && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        whole = n > 0;
        if (whole) done += static_cast<size_t>(n);
      }
      if (fd >= 0) ::close(fd);
      if (!whole) refuse(m_file, std::string("cannot make a private copy to check: ") + std::strerror(errno));
    };
    put(copy, main);
    if (!wal.empty()) put(copy.string() + "-wal", wal);
    if (sqlite3_open_v2(copy.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      refuse(m_file, m_db ? sqlite3_errmsg(m_db) : "out of memory");
    check();
  }

  void check() const {
    const auto pragma = [&](const char* sql) {
      Statement s(m_db, sql, m_file);
      return s.step() ? s.integer(0) : 0;
    };
    try {
      Statement quick(m_db, "PRAGMA quick_check", m_file);
      if (!quick.step() || quick.text(0) != "ok") refuse(m_file, "the payment log is damaged");
    } catch (const PaymentLogError&) {
      refuse(m_file, "the payment log is damaged");
    }
    const int64_t id = pragma("PRAGMA application_id");
    const int64_t version = pragma("PRAGMA user_version");
    const int64_t entries = pragma("SELECT count(*) FROM sqlite_schema");
    // An id of 0 with nothing in it: a log whose first write was cut short.
    if (id != kApplicationId && !(id == 0 && version == 0 && entries == 0))
      refuse(m_file, "not a payment log (another program's database)");
    if (version < 0 || version > kSchemaVersion)
      refuse(m_file, "the payment log was made by a newer version of Torvane");
    if (schemaOf(m_db, m_file) != schemaAt(static_cast<int>(version)))
      refuse(m_file, "not a payment log: its tables, indexes, triggers or views are not "
                     "Torvane's");
  }

  void close() {
    sqlite3_close(m_db);
    m_db = nullptr;
    if (!m_dir.empty()) {
      std::error_code ec;
      fs::remove_all(m_dir, ec);
      m_dir.clear();
    }
  }

  const fs::path& m_file;
  fs::path m_dir;
  sqlite3* m_db = nullptr;
};

std::vector<PaymentEntry> listOf(sqlite3* db, const fs::path& file) {
  Statement s(db, "SELECT debt, month, cents, note, recorded FROM payment ORDER BY month, debt",
              file);
  std::vector<PaymentEntry> out;
  while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2), s.text(3), s.text(4)});
  return out;
}

void checkPayment(const PaymentEntry& p, const fs::path& file) {
  const auto refuse = [&](const std::string& why) {
    throw PaymentLogError(file.string() + ": " + why);
  };
  if (p.debt.empty() || p.debt.size() > PaymentLog::kMaxDebtNameBytes)
    refuse("a debt name must hold 1 to 1000 bytes");
  if (p.cents < 0) refuse("a payment cannot be below 0");
  if (p.cents > kMaxPaymentCents) refuse("a payment cannot be above a trillion");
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
  if (file.empty()) throw PaymentLogError("the payment log's file name is empty");
  // Known to be ours, or empty, before anything of it is opened for writing.
  { const Snapshot vetted(file); }
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    // Created here, so it is the owner's only; SQLite gives its -wal and -shm files the same mode.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) refuse(file, std::string("cannot create the payment log: ") + std::strerror(errno));
    ::close(fd);
  }
  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    sqlite3_close(m_db);
    refuse(file, message);
  }
  try {
    // Another program writing the log (the planner and torvane-cli) is waited for, not forever.
    sqlite3_busy_timeout(m_db, 3000);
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

std::vector<PaymentEntry> PaymentLog::list() const { return listOf(m_db, m_file); }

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

void PaymentLog::apply(const std::vector<PaymentChange>& changes) {
  for (const PaymentChange& c : changes)
    if (c.next) checkPayment({c.debt, c.month, c.next->cents, c.next->note, {}}, m_file);
  transaction([&] {
    Statement now(m_db, "SELECT cents, note FROM payment WHERE debt = ?1 AND month = ?2", m_file);
    Statement put(m_db,
                  "INSERT INTO payment (debt, month, cents, note, recorded) "
                  "VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%SZ', 'now')) "
                  "ON CONFLICT (debt, month) DO UPDATE SET cents = excluded.cents, "
                  "note = excluded.note, recorded = excluded.recorded",
                  m_file);
    Statement drop(m_db, "DELETE FROM payment WHERE debt = ?1 AND month = ?2", m_file);
    for (const PaymentChange& c : changes) {
      std::optional<PaymentRecord> held;
      if (now.bind(1, c.debt).bind(2, c.month).step()) held = PaymentRecord{now.integer(0), now.text(1)};
      now.reset();
      if (held != c.seen)
        throw PaymentLogChanged(m_file.string() + ": the payment of \"" + c.debt + "\" in " +
                                c.month + " was changed elsewhere since it was shown");
      if (c.next)
        put.bind(1, c.debt).bind(2, c.month).bind(3, c.next->cents).bind(4, c.next->note).step();
      else
        drop.bind(1, c.debt).bind(2, c.month).step();
      put.reset();
      drop.reset();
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
  if (file.empty()) throw PaymentLogError("the payment log's file name is empty");
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return {};
  const Snapshot snapshot(file);
  return snapshot.db() ? listOf(snapshot.db(), file) : std::vector<PaymentEntry>{};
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
