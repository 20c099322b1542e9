// Following a background-view document page by page, as the viewer does on each page-ready
// message: GrowingJob reads only what was appended (linear); reading the whole file again on
// every page is the quadratic way it replaced, kept here as the comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "docengine/jobfile/job_reader.h"

namespace jf = vemo::jobfile;

namespace {

// A header and the records of `pages` pages of about forty text lines each, one chunk per page.
std::vector<jf::Bytes> pageChunks(int pages) {
  jf::JobHeader h;
  std::copy(jf::kFormatVersion.begin(), jf::kFormatVersion.end(), h.formatVersion.begin());
  h.docState = jf::kDocPages;
  const auto head = jf::encodeHeader(h);
  std::vector<jf::Bytes> chunks{jf::Bytes(head.begin(), head.end())};
  for (int p = 0; p < pages; ++p) {
    jf::Bytes page;
    jf::appendNewPage(page, 0, 1, 0);
    jf::appendFont(page, 0, 10, 0, "Arial");
    for (int line = 0; line < 40; ++line)
      jf::appendText(page, jf::RecordCode::Text, 1, 0.2f * line, 0, "Payment 1,234.56 of 40");
    chunks.push_back(std::move(page));
  }
  return chunks;
}

template <typename Follow>
void follow(benchmark::State& state, Follow&& onPage) {
  const auto chunks = pageChunks(static_cast<int>(state.range(0)));
  const std::string path = "/tmp/job_follow_bench_" + std::to_string(::getpid()) + ".vmc";
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jf::GrowingJob growing(path);
    for (const jf::Bytes& chunk : chunks) {
      std::fwrite(chunk.data(), 1, chunk.size(), file);
      std::fflush(file);
      onPage(growing, path);
    }
    std::fclose(file);
  }
  std::remove(path.c_str());
  state.SetComplexityN(state.range(0));
}

void BM_FollowReadingOnlyWhatWasAppended(benchmark::State& state) {
  follow(state, [](jf::GrowingJob& growing, const std::string&) {
    benchmark::DoNotOptimize(growing.readMore());
  });
}
BENCHMARK(BM_FollowReadingOnlyWhatWasAppended)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_FollowReadingTheWholeFileEachPage(benchmark::State& state) {
  follow(state, [](jf::GrowingJob&, const std::string& path) {
    benchmark::DoNotOptimize(jf::readJobFile(path, jf::ReadMode::Growing));
  });
}
BENCHMARK(BM_FollowReadingTheWholeFileEachPage)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
