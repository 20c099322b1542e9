// Fuzzes opening the payment log: a database file with its write-ahead file and rollback journal
// beside it. The input holds the three files, each after its length in three bytes (big end
// first). Reading and opening either succeed or refuse; a refused log and its companions must be
// left byte for byte as they were.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "planner/storage/payment_log.h"

using namespace torvane;

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path made = [] {
    char pattern[] = "/tmp/torvane-log-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return made;
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const fs::path log = folder() / kPaymentLogName;
  const fs::path files[] = {log, log.string() + "-wal", log.string() + "-journal"};
  std::error_code ec;
  fs::remove(log.string() + "-shm", ec);
  std::string before[3];
  for (int i = 0; i < 3; ++i) {
    size_t length = 0;
    for (int b = 0; b < 3 && !rest.empty(); ++b) {
      length = length << 8 | static_cast<uint8_t>(rest.front());
      rest.remove_prefix(1);
    }
    before[i] = std::string(rest.substr(0, length));
    rest.remove_prefix(std::min(length, rest.size()));
    fs::remove(files[i], ec);
    // An empty part is no file at all, except for the log itself.
    if (!before[i].empty() || i == 0) std::ofstream(files[i], std::ios::binary) << before[i];
  }
  const auto unchanged = [&] {
    for (int i = 0; i < 3; ++i) {
      const bool there = fs::exists(files[i], ec);
      if ((there || i == 0) && bytesOf(files[i]) != before[i]) return false;
      if (!there && (i == 0 || !before[i].empty())) return false;
    }
    return true;
  };
  try {
    ReadPaymentLog(log);
  } catch (const PaymentLogError&) {
  }
  // Reading writes nothing, refused or not.
  if (!unchanged()) std::abort();
  try {
    PaymentLog opened(log);
    opened.add({"Visa", "2027-01", 100, "fuzz", {}});
    if (opened.list().empty()) std::abort();
  } catch (const PaymentLogError& e) {
    if (std::string_view(e.what()).empty()) std::abort();
    // A refusal may come from SQLite once the log was opened (a full disk, a lock); a log refused
    // before that is untouched.
    if (std::string_view(e.what()).find("not a payment log") != std::string_view::npos ||
        std::string_view(e.what()).find("damaged") != std::string_view::npos ||
        std::string_view(e.what()).find("newer version") != std::string_view::npos)
      if (!unchanged()) std::abort();
  }
  return 0;
}
