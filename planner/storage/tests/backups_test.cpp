/*
 * Tests the store that copies the plan file and the payment log side by side into one folder per
 * backup and restores them as a pair. The first test checks backupsToKeep alone: it maps save
 * times and a current time to a keep flag for each time, in the order given. The fixture gives
 * each test its own private temporary folder, writes plans through SaveInfo and payments through
 * PaymentLog, and compares files byte for byte. The later tests pass explicit times to keep and
 * restore so that backup ids can be predicted.
 */
#include "planner/storage/backups.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "planner/core/plan_record.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"

using namespace torvane;
using namespace std::chrono;

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, so plan, log and backups never leak between tests; the folder is
// removed again in TearDown.
class BackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing X characters in place and creates the folder with owner-only
    // permissions, so the buffer has to be a writable array, not a string literal.
    char pattern[] = "/tmp/torvane-backups-XXXXXX";
    // ASSERT in SetUp stops the test body from running when no folder could be made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  fs::path plan() const { return m_folder / "tvpl.ifo"; }
  fs::path log() const { return m_folder / kPaymentLogName; }
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Writes a real plan through SaveInfo with a fixed start date and income, adding one debt for
  // each name and balance pair; the test stops if the save fails and shows the reason SaveInfo
  // gave.
  void savePlan(std::initializer_list<std::pair<const char*, double>> debts) const {
    Cinfo info;
    info.SetStartDate(year(2027) / 1 / 1);
    info.SetIncome(4000);
    for (const auto& [name, balance] : debts) info.AddDebt(name, balance, -50, 0.12);
    std::string why;
    ASSERT_TRUE(SaveInfo(info, plan(), &why)) << why;
  }
  // Flattens each log entry to "debt month cents" so that two logs can be compared as whole
  // vectors.
  std::vector<std::string> logRows() const {
    std::vector<std::string> rows;
    for (const PaymentEntry& e : ReadPaymentLog(log()))
      rows.push_back(e.debt + " " + e.month + " " + std::to_string(e.cents));
    return rows;
  }
  // Builds the backup id expected for a keep at minute m after 10:00 on 2027-03-01, for example
  // idAt(5) is "20270301-100500"; %02d keeps the minute two digits wide.
  static std::string idAt(int minute) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "20270301-10%02d00", minute);
    return buf;
  }
  // The time matching idAt(minute): 2027-03-01 10:00 plus the given minutes, so at(5) has the id
  // idAt(5).
  static sys_seconds at(int minute) { return sys_days(year(2027) / 3 / 1) + 10h + minutes(minute); }

  fs::path m_folder;
};

// Noon by default, d days after 2027-03-01; the retention cases count their days from here.
sys_seconds onDay(int d, int hour = 12) {
  return sys_days(year(2027) / 3 / 1) + days(d) + hours(hour);
}

}  // namespace

// The expected vectors encode the rule these cases show: the ten newest saves are kept, and so is
// the newest save of each of the last 28 days counted back from the day of now.
TEST(BackupRetention, KeepsTheLastSavesAndOneADayForFourWeeks) {
  struct Case {
    const char* what;
    std::vector<sys_seconds> times;
    sys_seconds now;
    std::vector<bool> kept;
  };
  std::vector<Case> cases;
  {
    // Twelve saves in one day: the ten newest; the day's own is among them.
    Case c{"twelve saves today", {}, onDay(0, 23), {}};
    for (int h = 0; h < 12; ++h) c.times.push_back(onDay(0, h));
    // Hours 0 and 1 are the two oldest of the twelve, so they are dropped; hour 11 is the day's
    // newest and already among the ten kept.
    c.kept = {false, false, true, true, true, true, true, true, true, true, true, true};
    cases.push_back(c);
  }
  {
    // One save a day for 40 days: the newest of each of the last 28 days (the ten newest among
    // them); older days go.
    Case c{"a save a day", {}, onDay(39, 23), {}};
    for (int d = 0; d < 40; ++d) {
      c.times.push_back(onDay(d));
      // Now is on day 39, so the 28 days kept run from day 12 to day 39; days 0 to 11 have only
      // their daily save and are dropped.
      c.kept.push_back(d >= 12);
    }
    cases.push_back(c);
  }
  {
    // Given out of order, the answer follows the order given. Three saves on day 1 and 15 more
    // on day 2: day 1 keeps only its newest.
    Case c{"out of order", {onDay(1, 9), onDay(1, 10), onDay(1, 8)}, onDay(2, 23), {false, true, false}};
    for (int m = 0; m < 15; ++m) {
      c.times.push_back(onDay(2, 0) + minutes(m));
      // Day 2 holds minutes 0 to 14, so the ten newest overall are minutes 5 to 14; minute 14 is
      // also day 2's newest, which is why m == 14 adds nothing new; day 1 keeps only its 10:00
      // save, given second.
      c.kept.push_back(m >= 5 || m == 14);
    }
    cases.push_back(c);
  }
  {
    // A clock set back: backups "from the future" are still the newest.
    Case c{"future", {onDay(10), onDay(0)}, onDay(0, 23), {true, true}};
    cases.push_back(c);
  }
  // The result is compared as a whole vector, so it must be exactly as long as the times given.
  for (const Case& c : cases) EXPECT_EQ(backupsToKeep(c.times, c.now), c.kept) << c.what;
}

TEST_F(BackupsTest, RestoresPlanAndLogTogetherAfterKeepingTheCurrentOnes) {
  // Debts of 1200 and 8000.5 give the 9200.5 owed that list later reports for this backup.
  savePlan({{"Visa", 1200}, {"Car", 8000.5}});
  {
    PaymentLog payments(log());
    payments.add({"Visa", "2027-01", 5000, "first", {}});
    payments.add({"Car", "2027-01", 20000, "", {}});
  }
  const std::string firstPlan = bytesOf(plan());
  const std::vector<std::string> firstLog = logRows();
  Backups backups(plan());
  std::string why;
  // The id is the keep time formatted as date and time, so at(0) gives "20270301-100000".
  const auto first = backups.keep(&why, nullptr, at(0));
  ASSERT_TRUE(first) << why;
  EXPECT_EQ(*first, idAt(0));

  // Private, like the plan file.
  const fs::path kept = backups.folder() / *first;
  for (const fs::path& f : {kept / "tvpl.ifo", kept / kPaymentLogName})
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << f;
  EXPECT_EQ(fs::status(backups.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The backup is the live plan's bytes, and its log is one file.
  EXPECT_EQ(bytesOf(kept / "tvpl.ifo"), firstPlan);
  // No write-ahead file may sit beside the kept log: the copy has to stand alone as one file.
  EXPECT_FALSE(fs::exists(kept / (std::string(kPaymentLogName) + "-wal")));

  // Later: a debt paid off and a payment more.
  savePlan({{"Car", 7000}});
  PaymentLog(log()).add({"Car", "2027-02", 20000, "", {}});
  const std::string laterPlan = bytesOf(plan());
  const std::vector<std::string> laterLog = logRows();

  // The summary describes the backup as kept: two debts, 9200.5 owed and two payments, even though
  // the live plan now has one debt.
  const auto listed = backups.list();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].debts, 2);
  EXPECT_DOUBLE_EQ(listed[0].owed, 9200.5);
  EXPECT_EQ(listed[0].payments, 2);
  EXPECT_EQ(listed[0].problem, "");
  EXPECT_EQ(listed[0].when, at(0));

  std::string current;
  // Restoring first keeps the live plan and log as a new backup at the time given, and reports its
  // id through current.
  ASSERT_TRUE(backups.restore(*first, &why, &current, at(5))) << why;
  EXPECT_EQ(bytesOf(plan()), firstPlan);
  EXPECT_EQ(logRows(), firstLog);
  // What was replaced is a backup of its own, plan and log together.
  EXPECT_EQ(current, idAt(5));
  EXPECT_EQ(bytesOf(backups.folder() / current / "tvpl.ifo"), laterPlan);
  // Restoring that new backup brings back the later plan and log, so nothing is lost by a restore.
  ASSERT_TRUE(backups.restore(current, &why, nullptr, at(6))) << why;
  EXPECT_EQ(bytesOf(plan()), laterPlan);
  EXPECT_EQ(logRows(), laterLog);
  // The live log is still a sound log the program writes to.
  PaymentLog(log()).add({"Visa", "2027-03", 100, "", {}});
  EXPECT_EQ(logRows().size(), laterLog.size() + 1);
}

TEST_F(BackupsTest, APlanWithoutLogRestoresAsNoPayments) {
  savePlan({{"Visa", 1200}});
  Backups backups(plan());
  std::string why;
  // The plan exists but no log does, so the backup holds a plan only.
  const auto id = backups.keep(&why, nullptr, at(0));
  ASSERT_TRUE(id) << why;
  EXPECT_FALSE(fs::exists(log())) << "keeping a backup never creates the live log";
  PaymentLog(log()).add({"Visa", "2027-01", 5000, "", {}});
  // Restoring a backup that has no log leaves the live log with no payments, even though one was
  // added after the keep.
  ASSERT_TRUE(backups.restore(*id, &why, nullptr, at(1))) << why;
  EXPECT_TRUE(logRows().empty());
  // Nothing to keep without a plan file.
  fs::remove(plan());
  why.clear();
  // With no plan file, keep returns no id and leaves why empty: having nothing to back up is not
  // an error.
  EXPECT_FALSE(Backups(plan()).keep(&why, nullptr, at(2)));
  EXPECT_EQ(why, "");
}

TEST_F(BackupsTest, TheLogIsCopiedAsCommittedWhileAnotherProgramWrites) {
  savePlan({{"Visa", 1200}});
  PaymentLog(log()).add({"Visa", "2027-01", 5000, "", {}});
  // Another program in the middle of a write transaction.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(log().c_str(), &writer), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock and the insert stays uncommitted while keep runs.
  ASSERT_EQ(sqlite3_exec(writer,
                         "BEGIN IMMEDIATE; INSERT INTO payment VALUES "
                         "('Visa', '2027-02', 1, '', 'x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  Backups backups(plan());
  std::string why;
  // keep must not wait for the writer or fail on its lock; the writer commits only after keep has
  // returned.
  const auto id = backups.keep(&why, nullptr, at(0));
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  ASSERT_TRUE(id) << why;
  // Only the one committed payment is in the copy; the row still uncommitted during keep is not.
  EXPECT_EQ(backups.list().at(0).payments, 1);
}

TEST_F(BackupsTest, KeepingPrunesToTheRetainedSet) {
  savePlan({{"Visa", 1200}});
  Backups backups(plan());
  std::string why;
  // Fourteen keeps, one a minute, at 10:00 to 10:13 on the same day.
  for (int m = 0; m < 14; ++m) ASSERT_TRUE(backups.keep(&why, nullptr, at(m))) << why;
  // Two in one second get numbered apart.
  ASSERT_EQ(backups.keep(&why, nullptr, at(13)), idAt(13) + "-2");
  std::vector<std::string> ids;
  for (const BackupSummary& s : backups.list()) ids.push_back(s.id);
  // Fifteen backups were made; the ten newest run from idAt(13)-2 down to idAt(5), and list gives
  // them newest first.
  ASSERT_EQ(ids.size(), 10u);
  EXPECT_EQ(ids.front(), idAt(13) + "-2");
  EXPECT_EQ(ids.back(), idAt(5));
  // Folders that are not backups are left alone.
  fs::create_directory(backups.folder() / "mine");
  // Another keep prunes again, yet the folder whose name is not a backup id stays.
  ASSERT_TRUE(backups.keep(&why, nullptr, at(20)));
  EXPECT_TRUE(fs::exists(backups.folder() / "mine"));
}

TEST_F(BackupsTest, AnUnsoundBackupIsRefusedAndNothingChanges) {
  savePlan({{"Visa", 1200}});
  PaymentLog(log()).add({"Visa", "2027-01", 5000, "", {}});
  Backups backups(plan());
  std::string why;
  const auto id = backups.keep(&why, nullptr, at(0));
  ASSERT_TRUE(id) << why;
  const fs::path keptPlan = backups.folder() / *id / "tvpl.ifo";
  std::string damaged = bytesOf(keptPlan);
  // Byte 3 is always changed, to 'B' if it was 'A' and to 'A' otherwise, so the file is damaged by
  // exactly one byte.
  damaged[3] = damaged[3] == 'A' ? 'B' : 'A';
  fs::remove(keptPlan);
  std::ofstream(keptPlan, std::ios::binary) << damaged;
  // The live plan changes after the keep so that a restore that did go through would show in the
  // bytes.
  savePlan({{"Car", 100}});
  const std::string livePlan = bytesOf(plan());

  // The seal check fails and restore reports it with a reason that mentions the seal.
  EXPECT_FALSE(backups.restore(*id, &why, nullptr, at(1)));
  EXPECT_NE(why.find("seal"), std::string::npos) << why;
  // list shows the damaged backup with a problem text, not as sound.
  EXPECT_FALSE(backups.list().at(0).problem.empty());
  // Ids that climb out of the backup folder, that are malformed, or that name a time with no
  // backup must all be refused.
  for (const std::string bad : {"../x", "20270301-100000/../..", "nope", "20270301-990000"}) {
    EXPECT_FALSE(backups.restore(bad, &why, nullptr, at(1))) << bad;
  }
  // After every refused restore the live plan and log are unchanged, and no backup of the current
  // state was kept.
  EXPECT_EQ(bytesOf(plan()), livePlan);
  EXPECT_EQ(logRows().size(), 1u);
  EXPECT_EQ(backups.list().size(), 1u) << "a refused restore keeps no backup";
}
