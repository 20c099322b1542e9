/*
 * Gives each plan-file test a fresh folder under /tmp, made by mkdtemp in SetUp and removed with
 * its contents in TearDown. It also moves plan files between plain lines and their sealed on-disk
 * form. writePlainLines and readPlainLines both build a Cencrypt from defaultSealKey() and use
 * position plus 10 as the key number, with CR LF after each line, so the two agree line for line.
 * readBytes and writeBytes handle file() as raw bytes, which tests use to cut or damage a saved
 * file.
 */
#include "plan_file_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "planner/storage/line_seal.h"

namespace torvane {

namespace fs = std::filesystem;

void PlanFileTest::SetUp() {
  // mkdtemp replaces the XXXXXX in the buffer in place, so the pattern must be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/torvane-plan-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
}

void PlanFileTest::TearDown() {
  std::error_code ec;
  // Gives the owner full rights back first, in case a test changed them, so remove_all can enter
  // and delete; the error_code overloads keep teardown from throwing.
  fs::permissions(folder_, fs::perms::owner_all, ec);
  fs::remove_all(folder_, ec);
}

void PlanFileTest::writePlainLines(const std::vector<std::string>& lines) const {
  Cencrypt sealer(defaultSealKey());
  std::string bytes;
  for (size_t n = 0; n < lines.size(); ++n)
    bytes += sealer.EncryptCRC(lines[n], static_cast<int16_t>(n + 10)) + "\r\n";
  writeBytes(bytes);
}

std::vector<std::string> PlanFileTest::readPlainLines() const {
  Cencrypt sealer(defaultSealKey());
  std::istringstream in(readBytes());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Saved lines end in CR LF; getline drops the LF, and the CR is checked and removed here.
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    // The closing line after 236 debts is the 247th line, sealed under key number 0.
    lines.push_back(sealer.DecryptCRC(line, static_cast<int16_t>((lines.size() + 10) % 256)));
  }
  return lines;
}

std::string PlanFileTest::readBytes() const {
  std::ifstream in(file(), std::ios::binary);
  // Binary mode keeps the CR bytes as they are, so tests see the exact file.
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void PlanFileTest::writeBytes(const std::string& bytes) const {
  // Truncates the plan file and replaces all of it.
  std::ofstream(file(), std::ios::binary) << bytes;
}

}  // namespace torvane
