// Reading plan files: result codes and what the record holds afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "plan_file_fixture.h"
#include "planner/storage/line_seal.h"
#include "planner/storage/password.h"
#include "planner/storage/password_hash.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {
const std::vector<std::string> kHeader = {"PASS=",    "VER=2.0",   "SD=7/2031", "NET=3200.5",
                                          "FMB1=250", "FMG1=0.05", "FMT1=",     "FMB2=100",
                                          "FMG2=0",   "FMT2="};

std::vector<std::string> withHeader(std::initializer_list<std::string> debts) {
  std::vector<std::string> lines = kHeader;
  lines.insert(lines.end(), debts);
  return lines;
}

std::vector<std::string> replaced(std::vector<std::string> lines, size_t at, std::string line) {
  lines[at] = std::move(line);
  return lines;
}

// Debt fields come from GetDebt with a field constant: name() takes the text of kDebtName and
// field() a number.
std::string name(const Cinfo& info, int16_t i) {
  return info.GetDebt(i, Cinfo::kDebtName).text();
}
double field(const Cinfo& info, int16_t i, int32_t f) {
  return info.GetDebt(i, f).number();
}

// One load scenario: its plain lines, the LoadInfo result it must give, and an optional check of
// the record afterwards (nullptr skips it).
struct LoadCase {
  const char* what;
  std::vector<std::string> lines;
  int16_t result;
  std::function<void(const Cinfo&)> check;
};

// Results the cases expect: -1 for a plan read in full, -2 for a new plan, 0 when a value cannot
// be converted, and -10 when a line fails its seal.
const LoadCase kLoadCases[] = {
    {"a whole plan", withHeader({"D0=Visa,1500,-45,0.1899", "D1=Car,12000,-250,0.059"}), -1,
     [](const Cinfo& c) {
       EXPECT_EQ(c.GetStartDate(), 2031y / July / 1d);
       EXPECT_EQ(c.GetIncome(), 3200.5);
       EXPECT_EQ(c.GetFM(0, Cinfo::kFMBase, true).number(), 250);
       EXPECT_EQ(c.GetFM(0, Cinfo::kFMGrowth, true).number(), 0.05);
       EXPECT_EQ(c.GetFM(0, Cinfo::kFMBase, false).number(), 100);
       ASSERT_EQ(c.GetDebtCount(), 2);
       EXPECT_EQ(name(c, 1), "Car");
       EXPECT_EQ(field(c, 1, Cinfo::kDebtBalance), 12000);
       EXPECT_EQ(field(c, 1, Cinfo::kDebtPayment), -250);
       EXPECT_EQ(field(c, 1, Cinfo::kDebtRate), 0.059);
       // The file holds no minimum-interest field; only its sign is checked, negative for this
       // debt and 0 for the new plan's debt below.
       EXPECT_LT(field(c, 1, Cinfo::kDebtMinInterest), 0);
       // A full read leaves the record not updated, unlike a read stopped by a conversion failure,
       // where IsUpdated is true below.
       EXPECT_FALSE(c.IsUpdated());
       EXPECT_FALSE(c.ReqPW());
     }},
    {"a file with no lines",
     {},
     -1,
     [](const Cinfo& c) {
       // An empty file still gives -1, with nothing set.
       EXPECT_EQ(c.GetDebtCount(), 0);
       EXPECT_EQ(c.GetIncome(), 0);
       EXPECT_FALSE(c.GetStartDate().ok());
     }},
    {"a new plan", replaced(withHeader({"D0=n,1,1,0"}), 1, "VER=0.01"), -2,
     [](const Cinfo& c) {
       // VER=0.01 makes the file a new plan with result -2; its single debt "n" reads with balance
       // 1 and payment 1.
       ASSERT_EQ(c.GetDebtCount(), 1);
       EXPECT_EQ(name(c, 0), "n");
       EXPECT_EQ(field(c, 0, Cinfo::kDebtBalance), 1);
       EXPECT_EQ(field(c, 0, Cinfo::kDebtPayment), 1);
       EXPECT_EQ(field(c, 0, Cinfo::kDebtRate), 0);
       EXPECT_EQ(field(c, 0, Cinfo::kDebtMinInterest), 0);
     }},
    {"no VER line counts as set up",
     {"PASS=", "NET=10"},
     -1,
     [](const Cinfo& c) { EXPECT_EQ(c.GetIncome(), 10); }},
    {"overrides in file order, unsorted",
     replaced(replaced(kHeader, 6, "FMT1=5,400~0,250"), 9, "FMT2=3,100"), -1,
     [](const Cinfo& c) {
       // Indexes keep file order, 5 before 0; GetFM's index is a position in that list, so
       // position 1 is month 0 with amount 250.
       EXPECT_EQ(c.GetFMIndex(true), (std::vector<int16_t>{5, 0}));
       EXPECT_EQ(c.GetFM(1, Cinfo::kFMAmount, true).number(), 250);
       EXPECT_EQ(c.GetFMIndex(false), (std::vector<int16_t>{3}));
       EXPECT_EQ(c.GetFM(0, Cinfo::kFMAmount, false).number(), 100);
     }},
    {"an empty FMT value adds nothing", kHeader, -1,
     [](const Cinfo& c) { EXPECT_EQ(c.GetFMIndex(true), (std::vector<int16_t>{-1})); }},
    {"comma escape and equals signs in a description",
     withHeader({"D0=Loan ~`~ Mom=Dad,500,-50,0", "D1=a=b,1,-1,0"}), -1,
     [](const Cinfo& c) {
       // "~`~" in a description reads as a comma, and every "=" after the first belongs to the
       // value.
       EXPECT_EQ(name(c, 0), "Loan , Mom=Dad");
       EXPECT_EQ(name(c, 1), "a=b");
     }},
    {"a password holding = comes back whole", replaced(kHeader, 0, "PASS=a=b=c"), -1,
     [](const Cinfo& c) {
       // Everything after the first "=" is the password; a prefix of it does not match.
       EXPECT_TRUE(CheckPW(c, "a=b=c"));
       EXPECT_FALSE(CheckPW(c, "a"));
     }},
    {"a Windows-1252 description", withHeader({"D0=Caf\xE9 \x80,10,-1,0"}), -1,
     [](const Cinfo& c) { EXPECT_EQ(name(c, 0), "Caf\xC3\xA9 \xE2\x82\xAC"); }},
    {"a UTF-8 description", withHeader({"D0=Z\xC3\xBCrich \xE2\x82\xAC,10,-1,0"}), -1,
     [](const Cinfo& c) { EXPECT_EQ(name(c, 0), "Z\xC3\xBCrich \xE2\x82\xAC"); }},
    {"unknown keys are ignored, a D key adds a debt whatever its index",
     withHeader({"XYZ=hello", "Dx=Odd,3,-1,0"}), -1,
     [](const Cinfo& c) {
       // "Dx" is still read as a debt and stored at position 0, the only one.
       ASSERT_EQ(c.GetDebtCount(), 1);
       EXPECT_EQ(name(c, 0), "Odd");
     }},
    {"extra debt fields are ignored", withHeader({"D0=Card,100,-10,0.1,junk"}), -1,
     [](const Cinfo& c) { EXPECT_EQ(field(c, 0, Cinfo::kDebtRate), 0.1); }},
    {"an empty SD value leaves the start month unset", replaced(kHeader, 2, "SD="), -1,
     [](const Cinfo& c) { EXPECT_FALSE(c.GetStartDate().ok()); }},
    {"a two-digit month", replaced(kHeader, 2, "SD=12/1999"), -1,
     [](const Cinfo& c) { EXPECT_EQ(c.GetStartDate(), 1999y / December / 1d); }},
    // Conversion failures stop the reading and keep what came before.
    {"a text that is no number", withHeader({"D0=Visa,1500,-45,0.18", "D1=Car,12x,-250,0"}), 0,
     [](const Cinfo& c) {
       // Reading stopped at D1, so only Visa is kept and the record is marked updated.
       ASSERT_EQ(c.GetDebtCount(), 1);
       EXPECT_EQ(name(c, 0), "Visa");
       EXPECT_TRUE(c.IsUpdated());
     }},
    {"a decimal comma is no number", replaced(kHeader, 3, "NET=3200,5"), 0,
     [](const Cinfo& c) {
       EXPECT_EQ(c.GetStartDate(), 2031y / July / 1d);
       EXPECT_EQ(c.GetIncome(), 0);
     }},
    {"a line without =", replaced(kHeader, 4, "FMB1"), 0,
     [](const Cinfo& c) { EXPECT_EQ(c.GetIncome(), 3200.5); }},
    {"a debt with too few fields", withHeader({"D0=Visa,1500,-45"}), 0,
     [](const Cinfo& c) { EXPECT_EQ(c.GetDebtCount(), 0); }},
    {"an override without amount", replaced(kHeader, 6, "FMT1=0,250~5"), 0,
     [](const Cinfo& c) { EXPECT_EQ(c.GetFMIndex(true), (std::vector<int16_t>{0})); }},
    {"an override month that is no whole number", replaced(kHeader, 6, "FMT1=1.5,250"), 0,
     [](const Cinfo& c) { EXPECT_EQ(c.GetFMIndex(true), (std::vector<int16_t>{-1})); }},
    {"an override month beyond 16 bits", replaced(kHeader, 6, "FMT1=40000,250"), 0,
     [](const Cinfo& c) { EXPECT_EQ(c.GetFMIndex(true), (std::vector<int16_t>{-1})); }},
    {"a VER that is no number", replaced(kHeader, 1, "VER=two"), 0, nullptr},
    {"a month 13", replaced(kHeader, 2, "SD=13/2031"), 0,
     [](const Cinfo& c) { EXPECT_FALSE(c.GetStartDate().ok()); }},
    {"a month with another separator", replaced(kHeader, 2, "SD=7.2031"), 0, nullptr},
    {"a two-digit year", replaced(kHeader, 2, "SD=7/31"), 0, nullptr},
    {"an infinite amount", replaced(kHeader, 3, "NET=1e999"), 0, nullptr},
    // The empty plain line fails the seal as damage does.
    {"an empty plain line", replaced(kHeader, 5, ""), -10,
     [](const Cinfo& c) { EXPECT_EQ(c.GetFM(0, Cinfo::kFMBase, true).number(), 250); }},
};
}  // namespace

// Each case rewrites the file and loads it into a fresh record; SCOPED_TRACE names the case in any
// failure.
TEST_F(PlanFileTest, LoadCases) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.what);
    writePlainLines(c.lines);
    Cinfo info;
    EXPECT_EQ(LoadInfo(info, file()), c.result);
    // The check runs even when the result differs, so a wrong result also shows what was read.
    if (c.check) c.check(info);
  }
}

TEST_F(PlanFileTest, AMissingFileReadsAsANewPlan) {
  Cinfo info;
  // A missing file gives -2 and the same one-debt record as a VER=0.01 file, not marked updated.
  EXPECT_EQ(LoadInfo(info, file()), -2);
  ASSERT_EQ(info.GetDebtCount(), 1);
  EXPECT_EQ(name(info, 0), "n");
  EXPECT_EQ(field(info, 0, Cinfo::kDebtPayment), 1);
  EXPECT_FALSE(info.IsUpdated());
  EXPECT_FALSE(fs::exists(file())) << "loading never creates the file";
}

TEST_F(PlanFileTest, AFileThatCannotBeReadIsDamageNotANewPlan) {
  fs::create_directory(folder_ / "folder");
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // One byte over kMaxPlanFileBytes, written to the plan file itself.
  writeBytes(std::string(kMaxPlanFileBytes + 1, 'A'));
  const struct {
    fs::path file;
    std::string says;
  } cases[] = {
      {folder_ / "folder", "not a regular file"},
      {folder_ / "fifo", "not a regular file"},  // never waits for a writer
      {"/dev/zero", "not a regular file"},       // never reads without end
      {file(), "larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    Cinfo info;
    // Each case must give -10 with nothing loaded; rfind(says, 0) == 0 checks that the reason
    // begins with the expected text.
    const PlanFileReading r = PlanFile::read(info, c.file);
    EXPECT_EQ(r.result, -10) << c.file;
    EXPECT_EQ(r.reason.rfind(c.says, 0), 0u) << r.reason;
    EXPECT_EQ(info.GetDebtCount(), 0);
  }
}

TEST_F(PlanFileTest, APasswordHashWithACostThisProgramNeverWritesIsDamage) {
  const auto hash = hashPassword("Secret=12");
  ASSERT_TRUE(hash);
  // The segment this test expects at offset 10 of a fresh hash; withCost swaps it for another cost
  // text of any length.
  const std::string ours = "v=19$m=65536,t=2,p=1$";
  ASSERT_EQ(hash->find(ours), 10u) << *hash;
  const auto withCost = [&](const std::string& cost) {
    // "PASS=" is five characters, so substr(5) below gives back the hash alone.
    return "PASS=" + std::string(*hash).replace(10, ours.size(), cost);
  };
  const struct {
    std::string cost;
    int16_t result;
  } cases[] = {
      {"v=19$m=262144,t=3,p=1$", -1},  // libsodium's moderate limits: the most we write
      {"v=19$m=65536,t=4294967295,p=1$", -10},
      {"v=19$m=4194304,t=2,p=1$", -10},
      {"v=19$m=262145,t=2,p=1$", -10},
      {"v=19$m=65536,t=4,p=1$", -10},
      {"v=19$m=65535,t=2,p=1$", -10},
      {"v=19$m=65536,t=1,p=1$", -10},
      {"v=19$m=65536,t=2,p=8$", -10},
      {"v=16$m=65536,t=2,p=1$", -10},
      {"v=19$m=65536,t=2$", -10},
  };
  for (const auto& c : cases) {
    writePlainLines(replaced(withHeader({"D0=Visa,100,-10,0"}), 0, withCost(c.cost)));
    Cinfo info;
    const PlanFileReading r = PlanFile::read(info, file());
    EXPECT_EQ(r.result, c.result) << c.cost;
    if (c.result == -10) {
      EXPECT_EQ(r.line, 1);
      EXPECT_EQ(r.reason, "holds a password hash this program does not write");
      EXPECT_FALSE(isPasswordHash(withCost(c.cost).substr(5))) << c.cost;
    }
  }
}

TEST_F(PlanFileTest, DamagedOrMisplacedLinesStopTheReading) {
  writePlainLines(withHeader({"D0=Visa,1500,-45,0.1899"}));
  const std::string good = readBytes();
  const size_t line4 = [&] {
    size_t at = 0;
    for (int k = 0; k < 4; ++k) at = good.find('\n', at) + 1;
    return at;
  }();
  struct Damage {
    const char* what;
    std::string bytes;
    int16_t result;
    int line;
  };
  std::string flipped = good;
  flipped[line4 + 3] = flipped[line4 + 3] == 'A' ? 'B' : 'A';
  std::string lowered = good;
  const size_t letter = good.find_first_of("ABCDEF", line4);
  lowered[letter] = static_cast<char>(lowered[letter] + ('a' - 'A'));
  std::string blankLine = good;
  blankLine.insert(line4, "\r\n");
  std::string lfOnly;
  // Drops every CR, leaving lines ended by LF alone.
  for (const char ch : good)
    if (ch != '\r') lfOnly += ch;
  const Damage cases[] = {
      {"one character changed", flipped, -10, 5},
      {"a letter in lower case", lowered, -10, 5},
      {"an empty line", blankLine, -10, 5},
      {"line feeds alone still read", lfOnly, -1, 0},
      {"no line end after the last line", good.substr(0, good.size() - 2), -1, 0},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    writeBytes(d.bytes);
    Cinfo info;
    const PlanFileReading r = PlanFile::read(info, file());
    EXPECT_EQ(r.result, d.result);
    EXPECT_EQ(r.line, d.line);
    if (d.result == -10) {
      // Lines before the damage were read.
      EXPECT_EQ(info.GetIncome(), 3200.5);
      EXPECT_EQ(info.GetDebtCount(), 0);
    } else {
      EXPECT_EQ(info.GetDebtCount(), 1);
    }
  }
}

TEST_F(PlanFileTest, SwappedLinesPassTheSealAndReadAsMeaninglessText) {
  writePlainLines(withHeader({"D0=Visa,1500,-45,0.1899"}));
  std::vector<std::string> lines;
  {
    const std::string bytes = readBytes();
    // Splits the bytes into lines, each keeping its CR LF.
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find('\n', at) + 1;
      lines.push_back(bytes.substr(at, end - at));
      at = end;
    }
  }
  std::swap(lines[3], lines[4]);
  std::string swapped;
  for (const auto& l : lines) swapped += l;
  writeBytes(swapped);
  Cinfo info;
  const PlanFileReading r = PlanFile::read(info, file());
  EXPECT_NE(r.result, -10);
  EXPECT_EQ(info.GetStartDate(), 2031y / July / 1d) << "the lines before are read";
  EXPECT_NE(info.GetIncome(), 3200.5);
}

TEST_F(PlanFileTest, MoreLinesThanKeyNumbersIsDamage) {
  std::vector<std::string> lines = kHeader;
  // 10 header lines plus 236 debts make 246 lines, which use key numbers 10 to 255.
  for (int i = 0; i < 236; ++i) lines.push_back("D" + std::to_string(i) + "=d,1,-1,0");
  writePlainLines(lines);
  Cinfo full;
  EXPECT_EQ(LoadInfo(full, file()), -1);
  EXPECT_EQ(full.GetDebtCount(), 236);

  // A 247th line would need key number 256; write it with key 255 ignored, as any would be.
  std::string bytes = readBytes();
  bytes += Cencrypt(defaultSealKey()).EncryptCRC("XYZ=1", 255) + "\r\n";
  writeBytes(bytes);
  Cinfo over;
  const PlanFileReading r = PlanFile::read(over, file());
  EXPECT_EQ(r.result, -10);
  EXPECT_EQ(r.line, 247);
}

TEST_F(PlanFileTest, ReadingReportsTheFailingLineAndKey) {
  writePlainLines(withHeader({"D0=Visa,1500,-45,0.18", "D1=Car,12x,-250,0"}));
  Cinfo info;
  const PlanFileReading r = PlanFile::read(info, file());
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.line, 12);
  EXPECT_EQ(r.key, "D1=");
  EXPECT_NE(r.reason.find("12x"), std::string::npos) << r.reason;
}

TEST_F(PlanFileTest, FilesSealedUnderOtherKeyConstantsDoNotLoadAsAPlan) {
  // A different seal key taken from the environment; it is unset before the test ends, since
  // setenv changes the whole process.
  setenv("TORVANE_SEAL_KEY", "00112233445566778899AABBCCDDEEFF", 1);
  Cinfo theirs;
  // Loading a missing file gives the new-plan record, which is then saved with another income.
  LoadInfo(theirs, folder_ / "none");
  theirs.SetIncome(4000);
  ASSERT_TRUE(SaveInfo(theirs, file()));
  Cinfo sameKey;
  // Read under the same key, it comes back as a new plan (-2) with the changed income.
  EXPECT_EQ(LoadInfo(sameKey, file()), -2);
  EXPECT_EQ(sameKey.GetIncome(), 4000);

  unsetenv("TORVANE_SEAL_KEY");
  Cinfo ours;
  // Under the default key the lines pass the seal but do not read as the saved values.
  const PlanFileReading r = PlanFile::read(ours, file());
  EXPECT_NE(r.result, -10) << "the seal is the same";
  EXPECT_NE(ours.GetIncome(), 4000);

  // A value that is not hex makes the read fail as damage, with the variable named in the reason.
  setenv("TORVANE_SEAL_KEY", "not hex", 1);
  Cinfo bad;
  const PlanFileReading b = PlanFile::read(bad, file());
  EXPECT_EQ(b.result, -10);
  EXPECT_NE(b.reason.find("TORVANE_SEAL_KEY"), std::string::npos);
  unsetenv("TORVANE_SEAL_KEY");
}

// A save ends the file with a closing line, so a file cut at any line end is told from a whole
// one; what was read before the cut still loads.
TEST_F(PlanFileTest, AFileCutAtALineEndLoadsButIsToldCut) {
  Cinfo five;
  five.SetStartDate(2031y / July / 1d);
  for (int i = 0; i < 5; ++i) five.AddDebt("Debt " + std::to_string(i), 1000, -50, 0.1);
  ASSERT_TRUE(SaveInfo(five, file()));
  const std::string whole = readBytes();
  std::vector<size_t> lineEnds;
  // Offset just after each line feed: lineEnds[k] is where line k + 2 begins.
  for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1))
    lineEnds.push_back(at + 1);
  ASSERT_EQ(lineEnds.size(), 16u);  // ten header lines, five debts, the closing line

  // kept = 0 writes an empty file and kept = 16 the whole one.
  for (size_t kept = 0; kept <= lineEnds.size(); ++kept) {
    SCOPED_TRACE(kept);
    writeBytes(whole.substr(0, kept == 0 ? 0 : lineEnds[kept - 1]));
    Cinfo info;
    const PlanFileReading r = PlanFile::read(info, file());
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.cut, kept < lineEnds.size()) << r.reason;
    EXPECT_EQ(info.GetDebtCount(), std::clamp<int>(static_cast<int>(kept) - 10, 0, 5));
  }
  writeBytes("");
  Cinfo none;
  const PlanFileReading empty = PlanFile::read(none, file());
  EXPECT_TRUE(empty.cut);
  // describeReading turns the reading into the message the CLI prints for an empty file.
  EXPECT_EQ(describeReading("tvpl.ifo", empty), "tvpl.ifo: damaged: the file is empty");
}

TEST_F(PlanFileTest, OlderFilesWithoutAClosingLineLoadAsBefore) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool cut;
  };
  // Files written here as plain lines carry no closing line; cut is expected only where the
  // contents show that lines are missing.
  const Case cases[] = {
      {"a whole older plan", withHeader({"D0=Visa,1500,-45,0.18"}), false},
      {"an older new plan", replaced(withHeader({"D0=n,1,1,0"}), 1, "VER=0.01"), false},
      // Every save wrote ten header lines and a debt; fewer is a file cut short.
      {"an older file without debts", kHeader, true},
      {"a version that promises the closing line", replaced(withHeader({"D0=A,1,-1,0"}), 1,
                                                            "VER=2.1"),
       true},
      {"a closing line that counts other lines", withHeader({"D0=A,1,-1,0", "END=5"}), false},
      // Made by hand: no version line, nine header lines and a debt.
      {"a file without a version line", [] {
         auto lines = withHeader({"D0=Visa,1500,-45,0.18"});
         // Removes VER, leaving nine header lines and a debt.
         lines.erase(lines.begin() + 1);
         return lines;
       }(),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writePlainLines(c.lines);
    Cinfo info;
    const PlanFileReading r = PlanFile::read(info, file());
    // None of these layouts counts as damage or as a conversion failure.
    EXPECT_NE(r.result, -10);
    EXPECT_NE(r.result, 0);
    EXPECT_EQ(r.cut, c.cut) << r.reason;
  }
}

TEST_F(PlanFileTest, AFullPlanKeepsItsClosingLineAfterTheLastKeyNumber) {
  Cinfo full;
  // kMaxDebts debts fill the file to 247 lines, the closing line included.
  for (int i = 0; i < kMaxDebts; ++i) full.AddDebt("d", 10, -1, 0);
  ASSERT_TRUE(SaveInfo(full, file()));
  const auto lines = readPlainLines();
  ASSERT_EQ(lines.size(), 247u);
  EXPECT_EQ(lines.back(), "END=246");
  Cinfo reread;
  const PlanFileReading r = PlanFile::read(reread, file());
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(r.cut) << r.reason;
  EXPECT_EQ(reread.GetDebtCount(), kMaxDebts);
}
