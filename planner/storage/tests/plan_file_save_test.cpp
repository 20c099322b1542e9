// Writing plan files: the lines written, refusals, passwords, and round trips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

#include "plan_file_fixture.h"
#include "planner/storage/password.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {
// Every field the file keeps, compared one by one so that a failure names the field.
void expectSamePlan(const Cinfo& a, const Cinfo& b) {
  EXPECT_EQ(a.GetPW(), b.GetPW());
  EXPECT_EQ(a.GetStartDate(), b.GetStartDate());
  EXPECT_EQ(a.GetIncome(), b.GetIncome());
  // Runs once for each plan; SCOPED_TRACE tags any failure inside with the plan it came from.
  for (const bool option1 : {true, false}) {
    SCOPED_TRACE(option1 ? "Plan 1" : "Plan 2");
    EXPECT_EQ(a.GetFM(0, Cinfo::kFMBase, option1), b.GetFM(0, Cinfo::kFMBase, option1));
    EXPECT_EQ(a.GetFM(0, Cinfo::kFMGrowth, option1), b.GetFM(0, Cinfo::kFMGrowth, option1));
    const auto months = a.GetFMIndex(option1);
    // ASSERT_EQ returns from this helper on a mismatch, so the amount loop below never indexes
    // past either index.
    ASSERT_EQ(months, b.GetFMIndex(option1));
    // An index holding only -1 is taken here as no overrides, so there are no amounts to compare.
    if (months == std::vector<int16_t>{-1}) continue;
    for (int16_t i = 0; i < static_cast<int16_t>(months.size()); ++i)
      EXPECT_EQ(a.GetFM(i, Cinfo::kFMAmount, option1), b.GetFM(i, Cinfo::kFMAmount, option1));
  }
  // Checked first so that the debt loop reads valid indexes in both records.
  ASSERT_EQ(a.GetDebtCount(), b.GetDebtCount());
  for (int16_t i = 0; i < a.GetDebtCount(); ++i)
    for (int32_t f = Cinfo::kDebtName; f <= Cinfo::kDebtMinInterest; ++f)
      EXPECT_EQ(a.GetDebt(i, f), b.GetDebt(i, f)) << "debt " << i << " field " << f;
}

std::string randomText(std::mt19937& rng) {
  // Mixes the characters the file format uses between and around values (",", "=", "~", tab), text
  // that looks like keys ("D0=", "PASS="), spaces, digits and multibyte UTF-8, so names and
  // passwords must survive escaping.
  static const std::vector<std::string> pieces = {"Visa",
                                                  "Car",
                                                  " ",
                                                  ",",
                                                  "=",
                                                  "~",
                                                  "Mom's",
                                                  "Z\xC3\xBCrich",
                                                  "\xE2\x82\xAC",
                                                  "12",
                                                  "\xF0\x9F\x92\xB3",
                                                  "\t",
                                                  "D0=",
                                                  "PASS="};
  std::string text;
  // One to five pieces, so the text is never empty.
  const int n = std::uniform_int_distribution<int>(1, 5)(rng);
  for (int k = 0; k < n; ++k)
    text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
  return text == "n" ? "n1" : text;
}

// Amounts as the planner holds them: whole cents, from `low` to `high`.
double randomCents(std::mt19937& rng, double low, double high) {
  // Draws a whole number of cents and divides by 100. For low -1e4 and high -0.01 that is -1000000
  // to -1 cents, so a payment is always negative and never zero.
  const auto cents = std::uniform_int_distribution<long long>(
      static_cast<long long>(low * 100), static_cast<long long>(high * 100))(rng);
  return static_cast<double>(cents) / 100;
}

Cinfo randomPlan(std::mt19937& rng) {
  Cinfo info;
  // Always the first of a month, from 1990 to 2099.
  info.SetStartDate(year(std::uniform_int_distribution<int>(1990, 2099)(rng)) /
                    month(std::uniform_int_distribution<unsigned>(1, 12)(rng)) / 1d);
  info.SetIncome(randomCents(rng, 0, 1e7));
  for (const bool option1 : {true, false}) {
    info.SetFMbase(randomCents(rng, 0, 1e5), option1);
    // Draws 0 to 20000 ten-thousandths, i.e. 0 to 2.0 in steps of 0.0001, so fractions of 1 or
    // more are covered.
    info.SetFMgrowthFraction(std::uniform_int_distribution<int>(0, 20000)(rng) / 10000.0, option1);
    const int overrides = std::uniform_int_distribution<int>(0, 12)(rng);
    // Months from 0 to 600 with up to 12 draws, so the same month can come up twice.
    for (int k = 0; k < overrides; ++k)
      info.AddFM(static_cast<int16_t>(std::uniform_int_distribution<int>(0, 600)(rng)),
                 randomCents(rng, 0, 1e4), option1, rng() % 2 == 0);
  }
  // Between 1 and 30 debts; this stays under kMaxDebts, which the killed-save test relies on to
  // tell its two plans apart.
  const int debts = std::uniform_int_distribution<int>(1, 30)(rng);
  for (int k = 0; k < debts; ++k)
    info.AddDebt(randomText(rng), randomCents(rng, 0.01, 1e6), randomCents(rng, -1e4, -0.01),
                 std::uniform_int_distribution<int>(0, 399999)(rng) / 1e6);
  return info;
}
}  // namespace

TEST_F(PlanFileTest, SavedLinesInOrder) {
  Cinfo info;
  // Only month and year are written: the 15th comes out as "SD=7/2031".
  info.SetStartDate(2031y / July / 15d);
  info.SetIncome(3200.5);
  info.SetFMbase(250, true);
  // A growth of 5 is written as the fraction 0.05.
  info.SetFMgrowth(5, true);
  // Overrides are written in the order they were added, 5 before 0, as month,amount pairs joined
  // by "~".
  info.AddFM(5, 400, true, false);
  info.AddFM(0, 250, true, false);
  info.SetFMbase(2345.67, false);
  info.AddFM(3, 100, false, true);
  // The comma inside the name is escaped as "~`~" so that it does not split the debt's fields.
  info.AddDebt("Car, blue", 12000, -250, 0.059);
  info.AddDebt("x", 0.1, -1e-7, 0);
  ASSERT_TRUE(SaveInfo(info, file()));
  // A successful save clears the updated flag.
  EXPECT_FALSE(info.IsUpdated());
  // END carries the count of the lines before it: 12 here, 11 for the empty plan below.
  EXPECT_EQ(readPlainLines(),
            (std::vector<std::string>{"PASS=", "VER=2.1", "SD=7/2031", "NET=3200.5", "FMB1=250",
                                      "FMG1=0.05", "FMT1=5,400~0,250", "FMB2=2345.67", "FMG2=0",
                                      "FMT2=3,100", "D0=Car~`~ blue,12000,-250,0.059",
                                      "D1=x,0.1,-1e-07,0", "END=12"}));
}

TEST_F(PlanFileTest, VersionMarksAPlanNotYetSetUp) {
  Cinfo empty;
  ASSERT_TRUE(SaveInfo(empty, file()));
  const auto lines = readPlainLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "VER=0.01");
  EXPECT_EQ(lines[2], "SD=") << "a start month never set";
  EXPECT_EQ(lines[10], "D0=n,1,1,0");
  EXPECT_EQ(lines[11], "END=11");
  Cinfo reread;
  // -2 is what LoadInfo gives for such a file, where a normal plan gives -1; the placeholder debt
  // still comes back.
  EXPECT_EQ(LoadInfo(reread, file()), -2);
  ASSERT_EQ(reread.GetDebtCount(), 1);
  EXPECT_EQ(reread.GetDebt(0, Cinfo::kDebtName).text(), "n");

  Cinfo first;
  // A first debt named "n" is enough to mark the plan as not set up, even with further debts, and
  // both are read back.
  first.AddDebt("n", 100, -10, 0);
  first.AddDebt("Visa", 100, -10, 0);
  ASSERT_TRUE(SaveInfo(first, file()));
  EXPECT_EQ(readPlainLines()[1], "VER=0.01");
  Cinfo again;
  EXPECT_EQ(LoadInfo(again, file()), -2);
  EXPECT_EQ(again.GetDebtCount(), 2);
}

TEST_F(PlanFileTest, ARecordNeverLoadedStillWritesItsKeys) {
  Cinfo info;
  info.SetIncome(10);
  ASSERT_TRUE(SaveInfo(info, file()));
  // Index 3 is NET, after PASS, VER and SD.
  EXPECT_EQ(readPlainLines()[3], "NET=10");
}

TEST_F(PlanFileTest, TooManyDebtsOrNonFiniteNumbersAreRefusedBeforeTouchingTheFile) {
  Cinfo old;
  old.AddDebt("Visa", 1500, -45, 0.18);
  ASSERT_TRUE(SaveInfo(old, file()));
  const std::string before = readBytes();

  Cinfo full;
  for (int i = 0; i < kMaxDebts; ++i) full.AddDebt("d", 10, -1, 0);
  // Exactly kMaxDebts debts still save; this also adds full.ifo to the folder.
  ASSERT_TRUE(SaveInfo(full, folder_ / "full.ifo"));
  full.AddDebt("one too many", 10, -1, 0);
  std::string why;
  EXPECT_FALSE(SaveInfo(full, file(), &why));
  // The refusal names the limit and the count; the record keeps its updated flag.
  EXPECT_EQ(why, "A plan file holds at most 236 debts; this plan has 237.");
  EXPECT_TRUE(full.IsUpdated());

  Cinfo odd;
  odd.AddDebt("Visa", std::numeric_limits<double>::infinity(), -45, 0.18);
  EXPECT_FALSE(SaveInfo(odd, file(), &why));
  // The message names the field and the debt it belongs to.
  EXPECT_NE(why.find("balance of \"Visa\""), std::string::npos) << why;
  odd.UpdateDebt(0, "Visa", 1500, -45, std::nan(""));
  EXPECT_FALSE(SaveInfo(odd, file(), &why));

  // Neither the refused saves nor their checks changed the plan file; the two entries are it and
  // full.ifo.
  EXPECT_EQ(readBytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2)
      << "no temporary file left behind";
}

TEST_F(PlanFileTest, PasswordIsStoredAsAHashAndChecked) {
  Cinfo info;
  info.AddDebt("Visa", 1500, -45, 0.18);
  ASSERT_TRUE(SaveInfo(info, file()));
  SetPW(info, "Secret=12");
  EXPECT_TRUE(info.IsUpdated());
  EXPECT_TRUE(info.ReqPW());
  // The stored form is an argon2id hash string; the password itself appears neither in the record
  // nor in the file.
  EXPECT_EQ(info.GetPW().rfind("$argon2id$", 0), 0u);
  ASSERT_TRUE(SaveInfo(info, file()));
  const std::string pass = readPlainLines()[0];
  EXPECT_EQ(pass, "PASS=" + info.GetPW());
  EXPECT_EQ(pass.find("Secret"), std::string::npos);

  Cinfo reread;
  // -1 is the normal load; the hash comes back and the lock with it.
  ASSERT_EQ(LoadInfo(reread, file()), -1);
  EXPECT_TRUE(reread.ReqPW());
  EXPECT_TRUE(CheckPW(reread, "Secret=12"));
  // The check is exact: case, a missing character, a prefix and the empty text all fail.
  for (const char* wrong : {"secret=12", "Secret=1", "Secret", ""})
    EXPECT_FALSE(CheckPW(reread, wrong)) << wrong;

  // Handing back the stored form keeps it; the empty text removes the lock.
  const std::string stored = reread.GetPW();
  // Passing the stored hash back leaves it as it is instead of hashing it again.
  SetPW(reread, stored);
  EXPECT_EQ(reread.GetPW(), stored);
  SetPW(reread, "");
  EXPECT_FALSE(reread.ReqPW());
  ASSERT_TRUE(SaveInfo(reread, file()));
  EXPECT_EQ(readPlainLines()[0], "PASS=");
  Cinfo open;
  LoadInfo(open, file());
  EXPECT_FALSE(open.ReqPW());
}

TEST_F(PlanFileTest, AnOlderPlainPasswordOpensAsTypedAndIsHashedAtTheNextSave) {
  // A file in the older format, without an END line, whose password is plain text that itself
  // contains "=".
  writePlainLines({"PASS=Abc=d", "VER=2.0", "SD=1/2030", "NET=100", "FMB1=0", "FMG1=0",
                   "FMT1=", "FMB2=0", "FMG2=0", "FMT2=", "D0=Visa,100,-10,0"});
  Cinfo info;
  ASSERT_EQ(LoadInfo(info, file()), -1);
  EXPECT_TRUE(info.ReqPW());
  EXPECT_TRUE(CheckPW(info, "Abc=d"));
  EXPECT_FALSE(CheckPW(info, "abc=d"));
  // The plain password is replaced by a hash when saved, and still opens the file.
  ASSERT_TRUE(SaveInfo(info, file()));
  EXPECT_EQ(readPlainLines()[0].rfind("PASS=$argon2id$", 0), 0u);
  Cinfo reread;
  LoadInfo(reread, file());
  EXPECT_TRUE(CheckPW(reread, "Abc=d"));
  EXPECT_FALSE(CheckPW(reread, "Abc"));
}

TEST_F(PlanFileTest, RandomPlansComeBackTheSame) {
  // A fixed seed so that a failing round repeats.
  std::mt19937 rng(20261212);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Cinfo plan = randomPlan(rng);
    // Hashing is slow by design; a few rounds carry a password.
    if (round % 50 == 0) SetPW(plan, randomText(rng));
    ASSERT_TRUE(SaveInfo(plan, file()));
    Cinfo reread;
    ASSERT_EQ(LoadInfo(reread, file()), -1);
    EXPECT_FALSE(reread.IsUpdated());
    expectSamePlan(plan, reread);
    // Stops at the first failing round so that one fault does not flood the output.
    if (HasFailure()) break;
  }
}

TEST_F(PlanFileTest, AKilledSaveLeavesTheOldOrTheNewPlanWhole) {
  std::mt19937 rng(7);
  const Cinfo a = randomPlan(rng);
  Cinfo b;
  // kMaxDebts debts, so b always has more debts than a, and the debt count tells which plan was
  // read.
  for (int i = 0; i < kMaxDebts; ++i)
    b.AddDebt("debt " + std::to_string(i), 1000 + i, -20, 0.1);
  Cinfo first = a;
  ASSERT_TRUE(SaveInfo(first, file()));

  int sawA = 0, sawB = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves alternately, as fast as it can, until killed.
      for (int k = 0;; ++k) {
        // k = 0 saves b first; a and b then alternate.
        Cinfo next = k % 2 ? a : b;
        // A failing save ends the child normally, which the WIFSIGNALED check below catches.
        if (!SaveInfo(next, file())) _exit(3);
      }
    }
    // Kills the child after 2 to 22 ms, at a different point of a save each round.
    usleep(static_cast<useconds_t>(2000 + rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Only death by the signal counts; any other exit means SaveInfo failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own";
    Cinfo reread;
    // Whenever the kill came, the file loads as one whole plan.
    ASSERT_EQ(LoadInfo(reread, file()), -1);
    if (reread.GetDebtCount() == a.GetDebtCount()) {
      expectSamePlan(a, reread);
      ++sawA;
    } else {
      expectSamePlan(b, reread);
      ++sawB;
    }
  }
  EXPECT_GT(sawA + sawB, 0);
  // The temporaries the killed saves left go with the next save.
  Cinfo again = a;
  ASSERT_TRUE(SaveInfo(again, file()));
  // One entry only: the plan file, with every leftover temporary removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(PlanFileTest, ASaveRemovesOnlyTheTemporariesNoSaveHolds) {
  const auto touch = [&](const std::string& name) {
    std::ofstream(folder_ / name) << "half a plan";
    return folder_ / name;
  };
  // A leftover temporary: a dot, the plan file's name, a dot and six letters or digits.
  const fs::path left = touch(".tvpl.ifo.Ab12Cd");
  // A save running beside this one holds its temporary.
  const fs::path held = touch(".tvpl.ifo.Xy34Zw");
  // Opened and locked with flock in this process; the save must treat a temporary locked this way
  // as belonging to a save still running.
  const int fd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  // Near misses that must stay: another suffix, seven characters, a dash, another file's name, no
  // leading dot, and unrelated files.
  const std::vector<fs::path> others = {touch(".tvpl.ifo.bak"),    touch(".tvpl.ifo.Ab12Cde"),
                                        touch(".tvpl.ifo.Ab-2Cd"), touch(".other.ifo.Ab12Cd"),
                                        touch("tvpl.ifo.Ab12Cd"),  touch("notes.txt")};
  // A directory and a symlink with the temporaries' name pattern are not removed either.
  fs::create_directory(folder_ / ".tvpl.ifo.Dir123");
  fs::create_symlink(others.back(), folder_ / ".tvpl.ifo.Lnk123");

  Cinfo info;
  info.AddDebt("Visa", 1500, -45, 0.18);
  ASSERT_TRUE(SaveInfo(info, file()));
  // Closing the descriptor releases the lock, after the save has run.
  close(fd);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(held));
  for (const fs::path& p : others) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_directory(folder_ / ".tvpl.ifo.Dir123"));
  EXPECT_TRUE(fs::is_symlink(folder_ / ".tvpl.ifo.Lnk123"));
}

TEST_F(PlanFileTest, ASaveThatRunsOutOfRoomFailsAndKeepsTheOldFile) {
  Cinfo old;
  old.AddDebt("Visa", 1500, -45, 0.18);
  ASSERT_TRUE(SaveInfo(old, file()));
  const std::string before = readBytes();

  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A child process, since the file size limit and the signal setting apply to the whole process.
  if (child == 0) {
    // A file size limit stands in for a full disk: write() fails with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    // 1000 bytes: the small plan saved above fits, the 100-debt plan below does not.
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    Cinfo big;
    for (int i = 0; i < 100; ++i) big.AddDebt("debt " + std::to_string(i), 1000, -20, 0.1);
    std::string why;
    const bool saved = SaveInfo(big, file(), &why);
    const std::string report =
        (saved ? "saved:" : "failed:") + why + (big.IsUpdated() ? ":updated" : ":clean");
    (void)!write(pipefd[1], report.data(), report.size());
    _exit(0);
  }
  // The parent closes its write end so that read() sees end of file once the child exits.
  close(pipefd[1]);
  std::string report;
  char buf[256];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  waitpid(child, nullptr, 0);
  // The message starts with "Cannot write" and carries the system's text for EFBIG.
  EXPECT_EQ(report.rfind("failed:Cannot write", 0), 0u) << report;
  EXPECT_NE(report.find("File too large"), std::string::npos) << report;
  EXPECT_NE(report.find(":updated"), std::string::npos)
      << "a failed save leaves the record unsaved";
  EXPECT_EQ(readBytes(), before);
  // Only the old plan file remains: the temporary went with the failed save.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(PlanFileTest, SavesThatCannotHappenSaySo) {
  Cinfo info;
  std::string why;
  EXPECT_FALSE(SaveInfo(info, folder_ / "missing" / "tvpl.ifo", &why));
  // The system's error text is passed on in the message.
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  fs::create_directory(file());
  EXPECT_FALSE(SaveInfo(info, file(), &why));
  // A directory at the plan path is refused by name, left standing, and no temporary is left
  // beside it.
  EXPECT_EQ(why, file().string() + ": not a regular file");
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(PlanFileTest, APlanFileThatIsALinkStaysALink) {
  fs::create_directory(folder_ / "synced");
  const fs::path real = folder_ / "synced" / "plan.ifo";
  Cinfo info;
  ASSERT_TRUE(SaveInfo(info, real));
  fs::create_symlink(real, file());
  info.SetIncome(1234);
  // Saving through the link writes the file it points to and keeps the link itself.
  ASSERT_TRUE(SaveInfo(info, file()));
  EXPECT_TRUE(fs::is_symlink(file()));
  Cinfo reread;
  LoadInfo(reread, real);
  EXPECT_EQ(reread.GetIncome(), 1234);
}

TEST_F(PlanFileTest, AFileKeptAsideIsAByteForByteCopyUnderAFreeName) {
  // CR LF and high bytes check that the copy is taken byte for byte, not as text.
  writeBytes("not read whole\r\n\x01\xff");
  const fs::path first = PlanFile::asideName(file());
  EXPECT_EQ(first.filename(), "tvpl.ifo.damaged");
  std::string why;
  ASSERT_TRUE(PlanFile::keepAside(file(), first, &why)) << why;
  // Once the first name is taken, the next free one gets "-2".
  EXPECT_EQ(PlanFile::asideName(file()).filename(), "tvpl.ifo.damaged-2");
  std::ifstream kept(first, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), readBytes());
  // The copy can be read and written only by its owner.
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A name taken meanwhile is never written over.
  writeBytes("another");
  // A name that already exists is refused with the system's "File exists" text, and the earlier
  // copy keeps its bytes.
  EXPECT_FALSE(PlanFile::keepAside(file(), first, &why));
  EXPECT_NE(why.find("File exists"), std::string::npos) << why;
  std::ifstream still(first, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "not read whole\r\n\x01\xff");
}
