/*
 * Tests the SQLite payment log, which holds one payment per debt and month. Tests write through
 * PaymentLog (add, addAll, apply, remove, renameDebt) and read through list or ReadPaymentLog, in
 * a fresh temporary folder for each test. Several tests build files with raw SQLite to play
 * another program. They check owner-only permissions, WAL mode and all-or-nothing batches, and
 * that foreign, damaged or altered files are refused with their bytes untouched. Forked processes
 * check that a killed writer loses at most its write in flight and that concurrent writers and
 * readers lose nothing.
 */
#include "planner/storage/payment_log.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace torvane;

namespace fs = std::filesystem;

namespace {

class PaymentLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/torvane-log-XXXXXX";
    m_folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  fs::path file() const { return m_folder / kPaymentLogName; }
  std::string bytesOf(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // A database made by plain SQLite, as another program would make it.
  void makeDatabase(const char* sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  fs::path m_folder;
};

// The recorded field is left empty here; the log fills it in when it stores the payment.
PaymentEntry payment(std::string debt, std::string month, int64_t cents, std::string note = "") {
  return {std::move(debt), std::move(month), cents, std::move(note), {}};
}

}  // namespace

TEST_F(PaymentLogTest, RecordsReplacesRemovesAndRenamesPayments) {
  {
    // The log is closed at the end of the block, so the checks that follow see what was stored,
    // read through a fresh connection.
    PaymentLog log(file());
    log.add(payment("Visa", "2027-02", 12000, "late"));
    log.add(payment("Car", "2027-01", 30000));
    log.add(payment("Visa", "2027-01", 10000));
    // A month holds one payment per debt: the second replaces the first.
    log.add(payment("Visa", "2027-02", 12550, "on time"));
  }
  PaymentLog log(file());
  const auto all = log.list();
  // Four adds give three rows because Visa 2027-02 was replaced, keeping the later amount and
  // note.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].debt, "Car");
  EXPECT_EQ(all[1].month, "2027-01");
  EXPECT_EQ(all[2].cents, 12550);
  EXPECT_EQ(all[2].note, "on time");
  // The stored row has a recorded stamp that is 20 characters long.
  EXPECT_EQ(all[2].recorded.size(), 20u) << all[2].recorded;

  EXPECT_TRUE(log.remove("Visa", "2027-01"));
  // remove returns false when there is no such payment, so a second remove is a harmless no-op.
  EXPECT_FALSE(log.remove("Visa", "2027-01"));
  EXPECT_EQ(log.countFor("Visa"), 1);

  // renameDebt returns how many payments moved to the new name.
  EXPECT_EQ(log.renameDebt("Visa", "Visa Gold"), 1);
  EXPECT_EQ(log.countFor("Visa Gold"), 1);
  EXPECT_EQ(log.countFor("Visa"), 0);
  // Renaming onto a debt that has payments would merge two histories: refused, nothing moved.
  EXPECT_THROW(log.renameDebt("Car", "Visa Gold"), PaymentLogError);
  EXPECT_EQ(log.countFor("Car"), 1);
}

TEST_F(PaymentLogTest, ANewLogIsPrivateAndInWalMode) {
  PaymentLog log(file());
  log.add(payment("Visa", "2027-01", 100));
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Header bytes 18 and 19 are 2 for a database in WAL mode.
  const std::string head = bytesOf(file()).substr(0, 20);
  // SQLite stores the write and read format versions at header offsets 18 and 19, and 2 in both
  // means WAL mode.
  EXPECT_EQ(head[18], 2);
  EXPECT_EQ(head[19], 2);
  // While the log is open its -wal file exists, and it too is owner-only.
  ASSERT_EQ(stat((file().string() + "-wal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PaymentLogTest, ABatchIsWrittenWholeOrNotAtAll) {
  PaymentLog log(file());
  log.add(payment("Visa", "2027-01", 100));
  // The third entry breaks a rule of the table, after two were inserted.
  EXPECT_THROW(log.addAll({payment("Car", "2027-01", 1), payment("Car", "2027-02", 2),
                           payment("Car", "2027/03", 3)}),
               PaymentLogError);
  // Negative cents and a note longer than 500 characters are refused one by one, like the bad
  // month in the batch.
  EXPECT_THROW(log.add(payment("Car", "2027-04", -1)), PaymentLogError);
  EXPECT_THROW(log.add(payment("Car", "2027-04", 1, std::string(501, 'x'))), PaymentLogError);
  // Only the row from before the failed batch remains, so the two rows inserted before the bad one
  // were rolled back.
  ASSERT_EQ(log.list().size(), 1u);
  EXPECT_EQ(log.list()[0].debt, "Visa");
}

TEST_F(PaymentLogTest, AForeignOrDamagedFileIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"text", [&] { std::ofstream(file()) << "debt,month,amount\n"; }, "not an SQLite database"},
      {"other program",
       [&] { makeDatabase("CREATE TABLE t(x); INSERT INTO t VALUES (1);"); },
       "another program's database"},
      {"newer version",
       [&] {
         makeDatabase("PRAGMA application_id = 1414942796; PRAGMA user_version = 9;"
                      "CREATE TABLE payment(x);");
       },
       "newer version"},
      {"damaged",
       [&] {
         { PaymentLog(file()).add(payment("Visa", "2027-01", 100)); }
         // The log was closed, so its contents are all in the main file and can be damaged there.
         std::string bytes = bytesOf(file());
         // Page 2 holds the table; its page header is overwritten.
         for (size_t i = 4096; i < 4096 + 64 && i < bytes.size(); ++i) bytes[i] = '\x7f';
         std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
         // The companion files are removed so that nothing can rebuild the damaged page from them.
         fs::remove(file().string() + "-wal");
         fs::remove(file().string() + "-shm");
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so no file from an earlier case is left to affect it.
    fs::remove_all(m_folder);
    fs::create_directory(m_folder);
    c.make();
    const std::string before = bytesOf(file());
    try {
      PaymentLog log(file());
      ADD_FAILURE() << "opened";
    } catch (const PaymentLogError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The message also names the file, so the user knows which file was refused.
      EXPECT_NE(std::string(e.what()).find(file().string()), std::string::npos) << e.what();
    }
    // A refused file is never repaired, upgraded or rewritten: its bytes are exactly as before.
    EXPECT_EQ(bytesOf(file()), before);
  }
}

TEST_F(PaymentLogTest, OnlyARegularFileIsOpened) {
  fs::create_directory(file());
  // A directory with the log's name is refused.
  EXPECT_THROW(PaymentLog{file()}, PaymentLogError);
  fs::remove(file());
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  // A pipe would block a reader forever; it is refused at once.
  EXPECT_THROW(PaymentLog{file()}, PaymentLogError);
}

TEST_F(PaymentLogTest, AnEmptyFileLeftByACutShortCreationBecomesALog) {
  // A zero-byte file is taken as a log whose creation was cut short and is turned into a fresh
  // one, not refused as foreign.
  std::ofstream(file()).close();
  PaymentLog log(file());
  log.add(payment("Visa", "2027-01", 100));
  EXPECT_EQ(log.list().size(), 1u);
}

TEST_F(PaymentLogTest, AKilledWriterLosesAtMostTheWriteInFlight) {
  std::mt19937 rng(23);
  // written only grows: each round must find at least one row more than the last.
  int written = 0;  // payments months 0..written-1 are known committed
  for (int round = 0; round < 20; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Records one payment after another, each its own transaction, until killed; says so
      // after the first, so every round is killed while writing, however loaded the machine.
      close(ready[0]);
      try {
        PaymentLog log(file());
        for (int k = written;; ++k) {
          // The month comes from k, with a zero pad for months 1 to 9; for example k = 13 gives
          // "2001-02" and k = 9 gives "2000-10". The cents equal k, so the row order can be
          // checked later.
          log.add(payment("Visa", std::to_string(2000 + k / 12) + "-" +
                                      (k % 12 < 9 ? "0" : "") + std::to_string(k % 12 + 1),
                          k));
          // The signal goes out only after the first add has committed, so at least one new row is
          // sure to exist.
          if (k == written && write(ready[1], "!", 1) != 1) _exit(4);
        }
      } catch (...) {
        // Exit code 3 marks a failure inside the child, which the WIFSIGNALED check would catch.
        _exit(3);
      }
    }
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    // Waits up to a minute for the child's first row; the random pause that follows of up to 20 ms
    // varies where in a write the kill lands.
    const bool started = poll(&wait, 1, 60000) == 1;
    close(ready[0]);
    if (started) usleep(static_cast<useconds_t>(rng() % 20000));
    // The kill and waitpid come before the ASSERTs, so a failing round never leaves a child
    // running.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "the writing child recorded nothing in a minute";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writing child failed on its own";

    PaymentLog log(file());
    const auto all = log.list();
    // Every payment committed before the kill is there, in order, without a gap; at most the
    // one in flight is missing.
    ASSERT_GT(static_cast<int>(all.size()), written);
    // Cents must run 0, 1, 2 and so on without a gap in list order, so no committed row was lost
    // or doubled.
    for (size_t k = 0; k < all.size(); ++k) ASSERT_EQ(all[k].cents, static_cast<int64_t>(k));
    written = static_cast<int>(all.size());
  }
}

TEST_F(PaymentLogTest, AStrayWriteAheadFileIsRefusedAndNothingIsReplayed) {
  { PaymentLog(file()).addAll({payment("Visa", "2027-01", 100), payment("Car", "2027-01", 200)}); }
  // Closing the log leaves no -wal file behind, so any -wal found later was not left by the log.
  ASSERT_FALSE(fs::exists(file().string() + "-wal"));
  // Another program's database, its write-ahead file taken while it is still open.
  const fs::path other = m_folder / "other.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  // With automatic checkpoints off, the row stays in the other database's -wal file, which is then
  // copied beside the log.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(5000));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  fs::copy_file(other.string() + "-wal", file().string() + "-wal");
  sqlite3_close(db);

  const std::string log = bytesOf(file()), wal = bytesOf(file().string() + "-wal");
  // Both the writer and the reader refuse the stray file instead of replaying it into the log.
  EXPECT_THROW(PaymentLog{file()}, PaymentLogError);
  EXPECT_THROW(ReadPaymentLog(file()), PaymentLogError);
  EXPECT_EQ(bytesOf(file()), log);
  EXPECT_EQ(bytesOf(file().string() + "-wal"), wal);
  // The refusal happens before any shared-memory file is created.
  EXPECT_FALSE(fs::exists(file().string() + "-shm"));
  // Without the stray file the log is whole.
  fs::remove(file().string() + "-wal");
  // Once the stray file is gone, the two committed rows read back.
  EXPECT_EQ(ReadPaymentLog(file()).size(), 2u);
}

TEST_F(PaymentLogTest, ALogWhoseSchemaIsNotExactlyOursIsRefusedUntouched) {
  struct Case {
    const char* what;
    const char* sql;
    const char* message;
  };
  const Case cases[] = {
      {"trigger emptying the log",
       "CREATE TRIGGER t AFTER INSERT ON payment BEGIN DELETE FROM payment; END;", "not Torvane's"},
      {"trigger dropping writes",
       "CREATE TRIGGER t BEFORE INSERT ON payment BEGIN SELECT raise(ignore); END;",
       "not Torvane's"},
      {"extra index", "CREATE INDEX i ON payment(note);", "not Torvane's"},
      {"view", "CREATE VIEW v AS SELECT * FROM payment;", "not Torvane's"},
      {"extra table", "CREATE TABLE notes(x);", "not Torvane's"},
      {"negative version", "PRAGMA user_version = -1;", "newer version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(m_folder);
    fs::create_directory(m_folder);
    { PaymentLog(file()).add(payment("Visa", "2027-01", 100)); }
    makeDatabase(c.sql);
    const std::string before = bytesOf(file());
    // The writer and the reader must each refuse the file with the expected message.
    for (const auto& open : std::initializer_list<std::function<void()>>{
             [&] { PaymentLog{file()}; }, [&] { ReadPaymentLog(file()); }}) {
      try {
        open();
        ADD_FAILURE() << "opened";
      } catch (const PaymentLogError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
    // Neither attempt changed a byte of the file.
    EXPECT_EQ(bytesOf(file()), before);
  }
}

TEST_F(PaymentLogTest, ReadingWritesNothingAndLeavesNoCompanionFiles) {
  // An empty path is refused by both, not opened as some default file.
  EXPECT_THROW(ReadPaymentLog(""), PaymentLogError);
  EXPECT_THROW(PaymentLog{""}, PaymentLogError);
  // An empty file stays empty: reading it is reading an empty log.
  std::ofstream(file()).close();
  // Unlike the PaymentLog constructor, reading an empty file does not turn it into a log.
  EXPECT_TRUE(ReadPaymentLog(file()).empty());
  EXPECT_EQ(fs::file_size(file()), 0u);
  { PaymentLog(file()).add(payment("Visa", "2027-01", 100)); }
  const std::string before = bytesOf(file());
  ASSERT_EQ(ReadPaymentLog(file()).size(), 1u);
  // Reading leaves the main file unchanged and creates no companion files beside it.
  EXPECT_EQ(bytesOf(file()), before);
  for (const char* companion : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(fs::exists(file().string() + companion)) << companion;
  // A TMPDIR that names no folder: the private copy goes to /tmp.
  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  // An empty TMPDIR and one that names no folder must both still allow reading.
  for (const char* tmp : {"", "/nonexistent/folder"}) {
    setenv("TMPDIR", tmp, 1);
    EXPECT_EQ(ReadPaymentLog(file()).size(), 1u) << tmp;
  }
  // TMPDIR is restored afterwards, or unset if it was unset, so later tests see the same
  // environment.
  if (old) setenv("TMPDIR", kept.c_str(), 1); else unsetenv("TMPDIR");
}

TEST_F(PaymentLogTest, AChangeAppliesOnlyOverWhatWasSeen) {
  PaymentLog log(file());
  log.add(payment("Visa", "2027-09", 500'00, "paid by phone"));
  // A change names a debt and month, the record it expects to find (std::nullopt for none), and
  // the record to leave (std::nullopt to delete).
  const PaymentRecord phone{500'00, "paid by phone"};
  // Seen empty, but recorded elsewhere since: refused, and nothing of the batch is written.
  EXPECT_THROW(log.apply({{"Car", "2027-09", std::nullopt, PaymentRecord{300'00, ""}},
                          {"Visa", "2027-09", std::nullopt, PaymentRecord{145'00, ""}}}),
               PaymentLogChanged);
  // The amount matches but the note does not, so the note is part of the comparison too.
  EXPECT_THROW(log.apply({{"Visa", "2027-09", PaymentRecord{500'00, ""}, std::nullopt}}),
               PaymentLogChanged);
  ASSERT_EQ(log.list().size(), 1u);
  EXPECT_EQ(log.list()[0].note, "paid by phone");
  // Both expectations match, so the batch replaces Visa's note and inserts Car together.
  log.apply({{"Visa", "2027-09", phone, PaymentRecord{500'00, "paid by phone, late"}},
             {"Car", "2027-09", std::nullopt, PaymentRecord{300'00, ""}}});
  // Expecting Car's current record and leaving std::nullopt deletes it, leaving only Visa.
  log.apply({{"Car", "2027-09", PaymentRecord{300'00, ""}, std::nullopt}});
  ASSERT_EQ(log.list().size(), 1u);
  EXPECT_EQ(log.list()[0].note, "paid by phone, late");
}

TEST_F(PaymentLogTest, ConcurrentWritersAndReadersLoseNothingAndRefuseNothing) {
  { PaymentLog(file()).add(payment("Start", "2027-01", 1)); }
  constexpr int kWriters = 3, kEach = 40;
  std::vector<pid_t> children;
  // The extra child, w == kWriters, is the reader; the others are writers.
  for (int w = 0; w < kWriters + 1; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child != 0) {
      children.push_back(child);
      continue;
    }
    try {
      if (w == kWriters) {
        // A reader while the others write: every read is whole.
        for (int r = 0; r < 60; ++r)
          if (ReadPaymentLog(file()).empty()) _exit(5);
        _exit(0);
      }
      for (int k = 0; k < kEach; ++k) {
        // A fresh connection for each pair of writes makes the processes open and close the log
        // against each other.
        PaymentLog log(file());
        // This row is replaced on every k, so each writer leaves one 2027-01 row; the 2027-02 debt
        // name changes with k, leaving kEach rows.
        log.add(payment("Writer " + std::to_string(w), "2027-01", k + 1));
        log.add(payment("Writer " + std::to_string(w) + " month " + std::to_string(k), "2027-02", k));
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child %d: %s\n", w, e.what());
      _exit(3);
    }
    _exit(0);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed";
  }
  // 1 Start row, plus one 2027-01 row per writer, plus 3 × 40 = 120 rows for 2027-02, gives 124.
  EXPECT_EQ(ReadPaymentLog(file()).size(), size_t{1 + kWriters + kWriters * kEach});
}
