// Composing and sending a 20 MB attachment: the Base64 body alone, and the whole send to a real
// SMTP server (aiosmtpd) on loopback. Then the peak memory of a send against the attachment's
// size, which must stay flat: each send runs in a child whose maximum resident set is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mime_encoding.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAttachmentBytes = std::size_t{20} * 1024 * 1024;

struct Workspace {
  fs::path folder = fs::temp_directory_path() / ("mail-bench-" + std::to_string(::getpid()));
  fs::path attachment = folder / "attachment.bin";
  Workspace() {
    fs::create_directories(folder / "in");
    ::setenv("TMPDIR", folder.c_str(), 1);
    std::string bytes(kAttachmentBytes, '\0');
    std::mt19937 random(1);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(attachment, std::ios::binary) << bytes;
  }
  ~Workspace() { fs::remove_all(folder); }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_ComposeBody20MB(benchmark::State& state) {
  const int32_t progress = zqProgressInitZ(0, "Bench");
  for (auto _ : state) {
    vemo::mail::MessageBody body;
    if (vemo::mail::composeBody("note", workspace().attachment.string(), "", progress, body) != 0)
      state.SkipWithError("compose failed");
    benchmark::DoNotOptimize(body);
  }
  zqProgressShutdown(progress);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachmentBytes));
}
BENCHMARK(BM_ComposeBody20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SendMail20MB(benchmark::State& state) {
  vemo::testing::SmtpPeer peer("mailbox", (workspace().folder / "in").string());
  const std::string server = peer.server();
  const std::string files = workspace().attachment.string();
  for (auto _ : state) {
    const int32_t result = vmSendMailEx(0, server.c_str(), "me@example.org", "", "", "",
                                        "ann@example.org", "Bench", "", files.c_str(), "");
    if (result != 0) state.SkipWithError("send failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachmentBytes));
}
BENCHMARK(BM_SendMail20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SendPeakMemory(benchmark::State& state) {
  const auto bytes = static_cast<off_t>(state.range(0)) << 20;
  const fs::path big = workspace().folder / "sparse.bin";
  { std::ofstream(big, std::ios::binary); }
  if (::truncate(big.c_str(), bytes) != 0) state.SkipWithError("cannot make the attachment");
  // The scripted peer writes what it receives to a file, so its own memory stays out of it.
  for (auto _ : state) {
    vemo::testing::SmtpPeer peer("script", (workspace().folder / "in").string());
    const std::string server = peer.server();
    const pid_t child = ::fork();
    if (child == 0)
      ::_exit(vmSendMailEx(0, server.c_str(), "me@example.org", "", "", "", "ann@example.org",
                           "Bench", "", big.c_str(), "") == 0
                  ? 0
                  : 1);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("send failed");
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  }
  fs::remove(big);
  fs::remove(workspace().folder / "in" / "session.log");
}
BENCHMARK(BM_SendPeakMemory)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
