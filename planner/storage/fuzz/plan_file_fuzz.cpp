// Fuzzes plan-file reading and line unsealing. The first byte picks what the rest is:
//   0: a plan file's bytes as they are on disk;
//   1: plain lines, sealed here so that the reader gets past the seal;
//   2: one sealed line for DecryptCRC, its key number taken from the second byte.
// A plan that reads without failure must also write, and read back without failure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "planner/core/plan_record.h"
#include "planner/storage/line_seal.h"
#include "planner/storage/password_hash.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

namespace {
std::string sealLines(std::string_view plain) {
  Cencrypt sealer(defaultSealKey());
  std::string out;
  int n = 0;
  for (size_t start = 0; start <= plain.size(); ++n) {
    size_t end = plain.find('\n', start);
    if (end == std::string_view::npos) end = plain.size();
    const std::string line(plain.substr(start, end - start));
    // Lines past the last key number go in as they are.
    out += n < kMaxPlanFileLines ? sealer.EncryptCRC(line, static_cast<int16_t>(n + 10)) : line;
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

void readAndRewrite(std::string_view bytes) {
  Cinfo info;
  const PlanFileReading first = PlanFile::readBytes(info, bytes);
  if (first.result != -1 && first.result != -2) return;
  // Hashing a password kept as typed is slow by design; leave those plans out of the rewrite.
  if (info.ReqPW() && !isPasswordHash(info.GetPW())) return;
  std::string text, why;
  if (!PlanFile::sealedText(info, text, &why)) std::abort();
  Cinfo again;
  const PlanFileReading second = PlanFile::readBytes(again, text);
  if ((second.result != -1 && second.result != -2) || again.GetDebtCount() < info.GetDebtCount())
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      readAndRewrite(rest);
      break;
    case 1:
      readAndRewrite(sealLines(rest));
      break;
    default:
      if (!rest.empty()) {
        Cencrypt sealer(defaultSealKey());
        sealer.DecryptCRC(std::string(rest.substr(1)),
                          static_cast<int16_t>(10 + static_cast<uint8_t>(rest[0]) % 246));
      }
  }
  return 0;
}
