#pragma once
// Automatic backups: each one holds the plan file and the payment log as they were at one moment,
// in a folder of its own under "backups" beside the plan. A backup is one unit: a restore puts
// back its plan and its log together, never one without the other.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

inline constexpr const char* kBackupFolderName = "backups";

// What one backup holds, for people choosing one.
struct BackupSummary {
  std::string id;  // the backup's folder name, "YYYYMMDD-HHMMSS" (UTC) and "-N" when needed
  std::chrono::sys_seconds when{};
  int debts = 0;
  double owed = 0;    // the debts' balances together
  int payments = -1;  // payments recorded; -1 when the log could not be read
  std::string problem;  // why the backup cannot be restored; empty when it can
};

// Which of the backups taken at `times` (any order) to keep at `now`: the kLastSaves newest, and
// the newest of each day (UTC) of the last kDailyDays days. The answer is in the order given.
inline constexpr int kLastSaves = 10;
inline constexpr int kDailyDays = 28;
std::vector<bool> backupsToKeep(const std::vector<std::chrono::sys_seconds>& times,
                                std::chrono::sys_seconds now);

class Backups {
 public:
  // The backups of the plan file `planFile` and of the payment log beside it.
  explicit Backups(std::filesystem::path planFile);

  // Keeps the plan file as it is on disk (or `planBytes`, the plan on view, when given) and the
  // payment log, then prunes the backups no longer kept. The log is copied through SQLite, so
  // the copy is a consistent state even while another program writes the log; when there is no
  // log yet, the backup holds an empty one. Nothing is kept when there is neither a plan file
  // nor `planBytes` (the answer is empty and `why` untouched). Empty, with the reason, on failure.
  std::optional<std::string> keep(std::string* why, const std::string* planBytes = nullptr,
                                  std::chrono::sys_seconds now = nowSeconds(), bool prune = true);

  // Every backup, newest first, with what it holds.
  std::vector<BackupSummary> list() const;

  // Puts back the plan file and the payment log of backup `id`, after keeping the current ones as
  // a backup (its id in `kept`). False, with the reason, when nothing was restored: the backup is
  // unsound, the current state could not be kept, or the live log refuses to be replaced.
  bool restore(const std::string& id, std::string* why, std::string* kept = nullptr,
               std::chrono::sys_seconds now = nowSeconds());

  std::filesystem::path folder() const { return m_folder; }

  static std::chrono::sys_seconds nowSeconds() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  }

 private:
  void prune(std::chrono::sys_seconds now) const;

  std::filesystem::path m_planFile;
  std::filesystem::path m_logFile;
  std::filesystem::path m_folder;
};

}  // namespace torvane
