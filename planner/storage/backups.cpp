#include "planner/storage/backups.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

#include "planner/core/plan_record.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"

namespace torvane {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

namespace {

// The names of what a backup folder holds are those of the live files.
const fs::path kPlanName = "tvpl.ifo";
const fs::path kLogName = kPaymentLogName;
constexpr const char* kNewPrefix = ".new-";

std::string failure(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool writePrivate(const fs::path& file, const std::string& bytes, std::string& why) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = failure("Cannot write " + file.string(), errno);
    return false;
  }
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = failure("Cannot write " + file.string(), errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  if (::close(fd) != 0 || !synced) {
    why = failure("Cannot write " + file.string(), synced ? errno : err);
    return false;
  }
  return true;
}

void syncFolder(const fs::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

struct Database {
  sqlite3* db = nullptr;
  ~Database() { sqlite3_close(db); }
};

// Copies the database `from` into `to` with SQLite's online backup, which reads one consistent
// state of `from` and writes `to` in one transaction. `to` must exist (an empty file is a new
// database).
bool copyDatabase(const fs::path& from, const fs::path& to, std::string& why) {
  Database source, target;
  const auto fail = [&](sqlite3* db, const fs::path& file) {
    why = file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    return false;
  };
  if (sqlite3_open_v2(from.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return fail(source.db, from);
  if (sqlite3_open_v2(to.c_str(), &target.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail(target.db, to);
  sqlite3_busy_timeout(source.db, 3000);
  sqlite3_busy_timeout(target.db, 3000);
  sqlite3_backup* copy = sqlite3_backup_init(target.db, "main", source.db, "main");
  if (copy == nullptr) return fail(target.db, to);
  // Another program holding a lock is waited for, a few seconds at most.
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 50; ++attempt) {
    rc = sqlite3_backup_step(copy, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) {
    why = to.string() + ": " + sqlite3_errstr(rc);
    return false;
  }
  return true;
}

// Leaves a kept log in rollback-journal mode: one file, read without -wal or -shm beside it.
bool toSingleFile(const fs::path& file, std::string& why) {
  Database db;
  if (sqlite3_open_v2(file.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = file.string() + ": " + (db.db ? sqlite3_errmsg(db.db) : "out of memory");
    return false;
  }
  return true;
}

bool createEmpty(const fs::path& file, std::string& why) {
  return writePrivate(file, {}, why);
}

std::optional<sys_seconds> timeOfId(const std::string& id) {
  // "YYYYMMDD-HHMMSS", maybe followed by "-N".
  if (id.size() < 15 || id[8] != '-') return std::nullopt;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (id[i] < '0' || id[i] > '9')) return std::nullopt;
  if (id.size() > 15 && (id[15] != '-' || id.size() == 16 ||
                         id.find_first_not_of("0123456789", 16) != std::string::npos))
    return std::nullopt;
  const auto num = [&](size_t at, size_t n) { return std::stoi(id.substr(at, n)); };
  using namespace std::chrono;
  const year_month_day day{year(num(0, 4)), month(unsigned(num(4, 2))), std::chrono::day(unsigned(num(6, 2)))};
  const int h = num(9, 2), m = num(11, 2), s = num(13, 2);
  if (!day.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  return sys_days(day) + hours(h) + minutes(m) + seconds(s);
}

std::string idOf(sys_seconds when) {
  using namespace std::chrono;
  const auto day = floor<days>(when);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> t(when - day);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02ld%02ld%02ld", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), long(t.hours().count()),
                long(t.minutes().count()), long(t.seconds().count()));
  return buf;
}

// The backups in the folder with their times; folders that are not backups are left alone.
std::vector<std::pair<std::string, sys_seconds>> backupFolders(const fs::path& folder) {
  std::vector<std::pair<std::string, sys_seconds>> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().filename().string();
    if (const auto when = timeOfId(name)) found.emplace_back(name, *when);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first > b.first;
  });
  return found;
}

}  // namespace

std::vector<bool> backupsToKeep(const std::vector<sys_seconds>& times, sys_seconds now) {
  std::vector<size_t> order(times.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return times[a] > times[b]; });
  std::vector<bool> keep(times.size(), false);
  const sys_days today = std::chrono::floor<std::chrono::days>(now);
  std::map<sys_days, bool> dayTaken;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const size_t i = order[rank];
    if (rank < static_cast<size_t>(kLastSaves)) keep[i] = true;
    const sys_days day = std::chrono::floor<std::chrono::days>(times[i]);
    if ((today - day).count() < kDailyDays && !dayTaken[day]) {
      dayTaken[day] = true;
      keep[i] = true;
    }
  }
  return keep;
}

Backups::Backups(fs::path planFile)
    : m_planFile(std::move(planFile)),
      m_logFile(m_planFile.parent_path() / kLogName),
      m_folder(m_planFile.parent_path() / kBackupFolderName) {}

std::optional<std::string> Backups::keep(std::string* why, const std::string* planBytes,
                                         sys_seconds now, bool prune) {
  std::string reason;
  const auto fail = [&](const std::string& what) -> std::optional<std::string> {
    if (why != nullptr) *why = what;
    return std::nullopt;
  };
  std::string plan;
  std::error_code ec;
  if (planBytes != nullptr) {
    plan = *planBytes;
  } else {
    // Only a plan file is kept: nothing is there to keep when there is none, or something else
    // (which a save refuses to replace anyway).
    if (!fs::is_regular_file(fs::status(m_planFile, ec))) return std::nullopt;
    if (!PlanFile::readWhole(m_planFile, plan, reason))
      return fail(m_planFile.string() + ": " + reason);
  }

  if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(failure("Cannot create " + m_folder.string(), errno));
  std::string pattern = (m_folder / (std::string(kNewPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return fail(failure("Cannot write in " + m_folder.string(), errno));
  const fs::path work = pattern;
  const auto abandon = [&](const std::string& what) {
    fs::remove_all(work, ec);
    return fail(what);
  };

  if (!writePrivate(work / kPlanName, plan, reason)) return abandon(reason);
  const fs::path logCopy = work / kLogName;
  try {
    if (fs::symlink_status(m_logFile, ec).type() == fs::file_type::not_found) {
      // No payments yet: the backup says so with an empty log, so restoring it empties the log.
      { PaymentLog empty(logCopy); }
      if (!toSingleFile(logCopy, reason)) return abandon(reason);
    } else {
      // Copied without a write lock, so a program writing the log meanwhile is not waited for;
      // only a sound log of ours is kept (opening the copy brings an older one up to date).
      if (!createEmpty(logCopy, reason) || !copyDatabase(m_logFile, logCopy, reason))
        return abandon(reason);
      { PaymentLog check(logCopy); }
      if (!toSingleFile(logCopy, reason)) return abandon(reason);
    }
  } catch (const PaymentLogError& e) {
    return abandon(e.what());
  }
  syncFolder(work);

  // A second backup in the same second gets a number after the time.
  std::string id = idOf(now);
  for (int n = 2;; ++n) {
    if (::rename(work.c_str(), (m_folder / id).c_str()) == 0) break;
    if ((errno != EEXIST && errno != ENOTEMPTY) || n > 1000)
      return abandon(failure("Cannot keep the backup in " + m_folder.string(), errno));
    id = idOf(now) + "-" + std::to_string(n);
  }
  syncFolder(m_folder);
  if (prune) this->prune(now);
  return id;
}

void Backups::prune(sys_seconds now) const {
  const auto found = backupFolders(m_folder);
  std::vector<sys_seconds> times;
  for (const auto& [id, when] : found) times.push_back(when);
  const std::vector<bool> keep = backupsToKeep(times, now);
  std::error_code ec;
  for (size_t i = 0; i < found.size(); ++i)
    if (!keep[i]) fs::remove_all(m_folder / found[i].first, ec);
}

std::vector<BackupSummary> Backups::list() const {
  std::vector<BackupSummary> out;
  for (const auto& [id, when] : backupFolders(m_folder)) {
    BackupSummary s;
    s.id = id;
    s.when = when;
    const fs::path folder = m_folder / id;
    std::string bytes, why;
    Cinfo plan;
    if (!PlanFile::readWhole(folder / kPlanName, bytes, why)) {
      s.problem = "the plan file: " + why;
    } else if (const PlanFileReading r = PlanFile::readBytes(plan, bytes);
               r.result == -10 || r.result == 0 || r.cut) {
      s.problem = describeReading(kPlanName, r);
    }
    for (int16_t d = 0; d < plan.GetDebtCount(); ++d) {
      if (plan.GetDebt(d, Cinfo::kDebtName).text() == "n" && plan.GetDebtCount() == 1) break;
      ++s.debts;
      s.owed += plan.GetDebt(d, Cinfo::kDebtBalance).number();
    }
    // Counted read-only, so listing never changes a backup.
    Database log;
    sqlite3_stmt* count = nullptr;
    if (sqlite3_open_v2((folder / kLogName).c_str(), &log.db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(log.db, "SELECT count(*) FROM payment", -1, &count, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
      s.payments = sqlite3_column_int(count, 0);
    } else if (s.problem.empty()) {
      s.problem = "the payment log cannot be read";
    }
    sqlite3_finalize(count);
    out.push_back(std::move(s));
  }
  return out;
}

bool Backups::restore(const std::string& id, std::string* why, std::string* kept,
                      sys_seconds now) {
  const auto fail = [&](const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
  };
  if (!timeOfId(id)) return fail("\"" + id + "\" is not a backup");
  const fs::path folder = m_folder / id;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return fail("there is no backup " + id);

  // Everything is checked before anything is changed.
  std::string bytes, reason;
  Cinfo plan;
  if (!PlanFile::readWhole(folder / kPlanName, bytes, reason))
    return fail("backup " + id + ": the plan file: " + reason);
  if (const PlanFileReading r = PlanFile::readBytes(plan, bytes);
      r.result == -10 || r.result == 0 || r.cut)
    return fail("backup " + id + ": " + describeReading(kPlanName, r));
  // The backup's log is checked (and brought up to date) on a copy, so the backup stays as kept.
  const fs::path logCopy = m_folder / (std::string(kNewPrefix) + id + ".sqlite");
  struct Remove {
    fs::path file;
    ~Remove() {
      std::error_code ignored;
      for (const char* end : {"", "-wal", "-shm", "-journal"})
        fs::remove(file.string() + end, ignored);
    }
  } removeCopy{logCopy};
  fs::remove(logCopy, ec);
  if (!createEmpty(logCopy, reason) || !copyDatabase(folder / kLogName, logCopy, reason))
    return fail("backup " + id + ": the payment log: " + reason);
  try {
    { PaymentLog check(logCopy); }
    { PaymentLog live(m_logFile); }
  } catch (const PaymentLogError& e) {
    return fail(e.what());
  }

  // The current plan and log become a backup first; the one being restored is not pruned now.
  const auto current = keep(&reason, nullptr, now, false);
  if (!current && !reason.empty()) return fail("the current plan could not be kept: " + reason);
  if (kept != nullptr && current) *kept = *current;

  if (!copyDatabase(logCopy, m_logFile, reason)) return fail(reason);
  if (!PlanFile::write(plan, m_planFile, &reason)) {
    // The log goes back to what it was, so plan and log still belong together.
    std::string ignored;
    if (current) copyDatabase(m_folder / *current / kLogName, m_logFile, ignored);
    return fail(reason);
  }
  prune(now);
  return true;
}

}  // namespace torvane
