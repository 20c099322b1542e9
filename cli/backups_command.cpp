// backups: the planner's automatic backups (plan file and payment log together), from the
// command line.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "planner/storage/backups.h"
#include "planner/storage/data_folder.h"

using namespace torvane;

namespace {

// Serializes the object compactly, so each result is exactly one line on standard output that
// scripts can read line by line.
void print(const QJsonObject& result) {
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
}

// "2027-03-01T10:05:00Z"
QString isoTime(std::chrono::sys_seconds when) {
  using namespace std::chrono;
  // floor to days gives midnight of the UTC day, even for times before 1970, so the remainder
  // handed to hh_mm_ss is never negative; 10:05:00 on a day becomes 10h, 5m, 0s.
  const auto day = floor<days>(when);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> t(when - day);
  return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
      .arg(int(ymd.year()), 4, 10, QLatin1Char('0'))
      .arg(unsigned(ymd.month()), 2, 10, QLatin1Char('0'))
      .arg(unsigned(ymd.day()), 2, 10, QLatin1Char('0'))
      .arg(t.hours().count(), 2, 10, QLatin1Char('0'))
      .arg(t.minutes().count(), 2, 10, QLatin1Char('0'))
      .arg(t.seconds().count(), 2, 10, QLatin1Char('0'));
}

// Each backup becomes one JSON row. The "problem" key is present only when the summary carries a
// problem, so a row without it has none; the exit code is always 0.
int list(const Backups& backups) {
  QJsonArray rows;
  for (const BackupSummary& b : backups.list()) {
    QJsonObject row{{QStringLiteral("id"), QString::fromStdString(b.id)},
                    {QStringLiteral("when"), isoTime(b.when)},
                    {QStringLiteral("debts"), b.debts},
                    {QStringLiteral("owed"), b.owed},
                    {QStringLiteral("payments"), b.payments}};
    if (!b.problem.empty()) row[QStringLiteral("problem")] = QString::fromStdString(b.problem);
    rows.append(row);
  }
  print({{QStringLiteral("folder"), QString::fromStdString(backups.folder().string())},
         {QStringLiteral("backups"), rows}});
  return 0;
}

}  // namespace

int runBackups(const Arguments& arguments) {
  const std::vector<std::string>& args = arguments.words;
  // Exactly two forms are accepted: the single word "list", or "restore" followed by one id; any
  // other count or word is a usage error.
  const bool listing = args.size() == 1 && args[0] == "list";
  const bool restoring = args.size() == 2 && args[0] == "restore";
  if (!listing && !restoring) throw UsageError("list, or restore and a backup's id");
  std::string why;
  // An empty path means no plan file could be located, and why then holds the reason.
  const auto plan = planFilePath(&why);
  if (plan.empty()) return failJson(why);
  Backups backups(plan);
  if (listing) return list(backups);
  std::string kept;
  // On failure why holds the reason. When kept is set, it is reported as "kept" beside the
  // restored id.
  if (!backups.restore(args[1], &why, &kept)) return failJson(why);
  QJsonObject result{{QStringLiteral("restored"), QString::fromStdString(args[1])}};
  if (!kept.empty()) result[QStringLiteral("kept")] = QString::fromStdString(kept);
  print(result);
  return 0;
}
