// Plan-file text goes through the file number reader; whatever it accepts must write and read
// again without trouble.
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "planner/storage/file_number.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = readFileNumber(text); value && std::isfinite(*value)) {
    assert(readFileNumber(fileNumber(*value)));
  }
  return 0;
}
