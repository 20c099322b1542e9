#pragma once
// The plan file: one sealed line per key and value. Cinfo::LoadInfo and Cinfo::SaveInfo are
// built on PlanFile, which also tells where a file goes wrong.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "planner/core/plan_record.h"

// What reading a plan file found.
struct PlanFileReading {
  int16_t result = -1;  // as LoadInfo returns it: -1, -2, -10 or 0
  int line = 0;         // the line that stopped the reading, counted from 1; 0 when none did
  std::string key;      // that line's key ("NET="), when it could be unsealed
  std::string reason;   // what was wrong with it
};

// A file holds 10 header lines and one line per debt, and each line's key number (its index plus
// 10) must fit one byte.
inline constexpr int kMaxPlanFileLines = kMaxDebts + 10;
// A full plan file is a few tens of kilobytes; anything larger is not one.
inline constexpr size_t kMaxPlanFileBytes = 1 << 20;

class PlanFile {
 public:
  // Reads the file into `info` as LoadInfo does. A missing file reads as a new plan (result -2
  // and the placeholder debt); a file that exists but cannot be read gives -10.
  static PlanFileReading read(Cinfo& info, const std::filesystem::path& file);
  // The whole content of a plan given by name (a plan file or a JSON plan): regular files only,
  // at most kMaxPlanFileBytes, never waiting on a pipe or a device. False, with the reason (which
  // does not repeat the name), when it cannot be read.
  static bool readWhole(const std::filesystem::path& file, std::string& out, std::string& why);
  // The same for the file's bytes.
  static PlanFileReading readBytes(Cinfo& info, std::string_view bytes);
  // Writes the whole record, replacing the file atomically: the old file stays whole until the
  // new one is complete on disk. False, with the reason, when nothing was replaced. A save that
  // succeeds removes the temporaries that killed saves left beside the file.
  static bool write(Cinfo& info, const std::filesystem::path& file, std::string* why);
  // The file's content: the sealed lines, each ending with CR LF. False, with the reason, when
  // the record cannot be written (too many debts, a number that is not finite...).
  static bool sealedText(Cinfo& info, std::string& out, std::string* why);
};
