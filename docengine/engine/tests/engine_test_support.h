// Shared pieces of the engine tests: a private environment per test (temporary folder, profile,
// stand-in viewer) and a job-file reader of the tests' own, independent of the engine's code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vemo_test {

// The job file's bytes with little-endian accessors; offsets are 0-based, positions 1-based.
struct JobBytes {
  std::vector<uint8_t> bytes;
  static JobBytes load(const std::string& path);
  int16_t i16(std::size_t offset) const;
  int32_t i32(std::size_t offset) const;
  float f32(std::size_t offset) const;
  double f64(std::size_t offset) const;
  std::string text(std::size_t offset, std::size_t count) const;
};

struct Record {
  int16_t code = 0;
  int32_t position = 0;   // 1-based position of the code
  std::size_t block = 0;  // offset of the fixed block
  std::string trailing;   // the text after the block, when the code has one
  std::size_t size = 0;   // code + block + trailing
};

// The records from position 261 up to and including DocEnd (or the end of the bytes).
std::vector<Record> readRecords(const JobBytes& job);
// The records of one code, in order.
std::vector<Record> recordsOf(const std::vector<Record>& all, int16_t code);

// Each test runs with TMPDIR, XDG_CONFIG_HOME and the channel folder in a fresh temporary
// folder whose name holds a space, a profile naming the built-in "Print to PDF" printer, and
// VEMO_VIEWER pointing at a script that records its arguments.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeProfile(const std::string& contents);
  // Arguments of the viewer runs recorded so far, waiting until at least `count` are there.
  std::vector<std::vector<std::string>> viewerRuns(std::size_t count);
  std::string tmpDir() const { return root_ + "/tmp"; }

  std::string root_;
};

}  // namespace vemo_test
