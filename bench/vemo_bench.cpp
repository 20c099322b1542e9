// Document engine speed: wrapping a long text, and writing a report-sized document.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "docengine/include/vemo32.h"

namespace {

// Words are picked by (i * 7 + i / 5) % 15 from the pool. For example, i = 6 gives 43 % 15 = 13,
// which is faster. Words 97, 194 and so on follow a CRLF instead of a space, so the wrap also
// meets hard breaks.
std::string words(int count) {
  static const char* const pool[] = {"payment", "the",      "interest", "of",     "balance",
                                     "month",   "Attack",   "Money",    "debt",   "a",
                                     "minimum", "schedule", "rate",     "faster", "plan"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += (i % 97 == 0) ? "\r\n" : " ";
    text += pool[(i * 7 + i / 5) % 15];
  }
  return text;
}

void BM_WrapText2000Words(benchmark::State& state) {
  // Called first, so the folder exists and TMPDIR and XDG_CONFIG_HOME point into it before the
  // engine starts a document.
  benchFolder();
  const std::string text = words(2000);
  const int16_t doc = vpStartDoc(0, "bench", "", 0, 0, 0, 0, 0);
  vpFont(doc, 0, 10, 0, "Arial");
  int32_t used = 0;
  for (auto _ : state) {
    used = vpWrapText(doc, 1, 1, 7.5f, 1 + 0.18f * 1000, 0.18f, text.c_str());
    benchmark::DoNotOptimize(used);
  }
  // Both counters come from the last iteration's wrap of the same text.
  state.counters["lines"] = vpWrapCount(doc);
  state.counters["chars"] = used;
  vpEndDoc(doc, 6);
}
BENCHMARK(BM_WrapText2000Words)->Unit(benchmark::kMicrosecond);

// A 300-page document shaped like the payment schedule: a title block, a ruled table of rows
// with right-aligned amounts, and a page number on every page.
void BM_Write300PageDocument(benchmark::State& state) {
  benchFolder();
  for (auto _ : state) {
    // Each iteration starts and ends its own document, so every timing includes vpStartDoc and
    // vpEndDoc.
    const int16_t doc = vpStartDoc(0, "Payment Schedule", "", 0, 0, 1, 0, 128);
    for (int page = 0; page < 300; ++page) {
      // The first page gets no vpNewPage call; each later page gets one, 299 in all.
      if (page) vpNewPage(doc, 0, 1, 0);
      vpRect(doc, 0.5f, 0.5f, 10.5f, 1.1f, 0.65f, 65280, 0);
      vpFont(doc, 1, 16, 0, "Arial");
      vpText(doc, 5.5f, 0.6f, 1, "Payment Schedule");
      vpFont(doc, 0, 9, 0, "Arial");
      for (int row = 0; row < 12; ++row) {
        const float y = 1.3f + 0.25f * static_cast<float>(row);
        vpRect(doc, 0.5f, y, 10.5f, y + 0.25f, 0.65f, 65535, 16777215);
        vpText(doc, 0.55f, y, 0, "Visa Platinum");
        vpText(doc, 4.45f, y, 2, "$1,234.56");
        vpText(doc, 6.45f, y, 2, "$98.10");
        vpLine(doc, 4.5f, y, 4.5f, y + 0.25f, 0.65f, 0);
      }
      vpPageNo(doc, 0.5f, 8, 0, 0);
    }
    vpEndDoc(doc, 6);
  }
}
BENCHMARK(BM_Write300PageDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
