#pragma once
// A temporary folder for plan files, and ways to write and read their plain lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"

namespace torvane {

class PlanFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path file() const { return folder_ / "tvpl.ifo"; }
  // Seals each plain line with the key number of its position and writes them, CR LF after each.
  void writePlainLines(const std::vector<std::string>& lines) const;
  // The plain lines of the file, the closing line included.
  std::vector<std::string> readPlainLines() const;
  std::string readBytes() const;
  void writeBytes(const std::string& bytes) const;

  std::filesystem::path folder_;
};

}  // namespace torvane
