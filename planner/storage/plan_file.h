#pragma once
// The plan file: one sealed line per key and value, read into and written from a plan record.
// LoadInfo and SaveInfo are built on PlanFile, which also tells where a file goes wrong.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "planner/core/plan_record.h"

namespace torvane {

// What reading a plan file found.
struct PlanFileReading {
  int16_t result = -1;  // as LoadInfo returns it: -1, -2, -10 or 0
  int line = 0;         // the line that stopped the reading, counted from 1; 0 when none did
  std::string key;      // that line's key ("NET="), when it could be unsealed
  std::string reason;   // what was wrong with it, or why the file counts as cut
  // Everything in the file was read, but the file was cut short (or is empty): lines may be
  // missing at its end. Saving over it loses them for good.
  bool cut = false;
};

// A file holds 10 header lines and one line per debt, and each line's key number (its index plus
// 10) must fit one byte; the closing line after them is not counted.
inline constexpr int kMaxPlanFileLines = kMaxDebts + 10;
// A full plan file is a few tens of kilobytes; anything larger is not one.
inline constexpr size_t kMaxPlanFileBytes = 1 << 20;

class PlanFile {
 public:
  // Reads the file into `info` as LoadInfo does, with the debt terms kept beside it
  // (terms_file.h); terms that cannot be read make the reading fail (-10) with their reason. A missing file reads as a new plan (result -2
  // and the placeholder debt); a file that exists but cannot be read gives -10.
  static PlanFileReading read(Cinfo& info, const std::filesystem::path& file);
  // The whole content of a plan given by name (a plan file or a JSON plan): regular files only,
  // at most kMaxPlanFileBytes, never waiting on a pipe or a device. False, with the reason (which
  // does not repeat the name), when it cannot be read. Other files read whole pass their limit.
  static bool readWhole(const std::filesystem::path& file, std::string& out, std::string& why,
                        size_t limit = kMaxPlanFileBytes);
  // The same for the file's bytes.
  static PlanFileReading readBytes(Cinfo& info, std::string_view bytes);
  // Writes the whole record, the terms file beside it first (or removes that file when the plan
  // has no terms), replacing the file atomically: the old file stays whole until the
  // new one is complete on disk. False, with the reason, when nothing was replaced. A save that
  // succeeds removes the temporaries that killed saves left beside the file.
  static bool write(Cinfo& info, const std::filesystem::path& file, std::string* why);
  // Replaces `file` with `text` as write does (atomically, links followed, regular files only).
  static bool replace(const std::filesystem::path& file, const std::string& text, std::string* why);
  // The file's content: the sealed lines, each ending with CR LF. False, with the reason, when
  // the record cannot be written (too many debts, a number that is not finite...).
  static bool sealedText(Cinfo& info, std::string& out, std::string* why);
};

// What a reading that failed or found the file cut found, for people, after the file's name:
// "FILE: line 12 (D1=) fails its seal", "FILE: damaged: the file is empty". Control characters
// from a damaged file are shown as \xNN.
std::string describeReading(const std::filesystem::path& file, const PlanFileReading& r);

// Fills the record from the file: -1 a plan, -2 no plan set up yet, -10 a damaged line, 0 a line
// that could not be converted (the record keeps what came before it).
int16_t LoadInfo(Cinfo& info, const std::filesystem::path& FileName);
// Writes the record to the file and clears its updated flag; false, with the reason, on failure.
bool SaveInfo(Cinfo& info, const std::filesystem::path& FileName, std::string* why = nullptr);

}  // namespace torvane
