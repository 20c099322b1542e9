/*
 * Gives the engine tests a private environment and a job-file reader of their own. JobBytes loads
 * a file whole and decodes little-endian values at 0-based offsets. Every read is bounds-checked,
 * so a short file throws. readRecords walks those bytes record by record. EngineTest::SetUp makes
 * a fresh root, points TMPDIR, XDG_CONFIG_HOME and VEMO_VIEWER into it and installs a recording
 * viewer script; viewerRuns collects that script's runs, and TearDown deletes the root.
 */
#include "engine_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace vemo_test {

// A file that cannot be opened yields an empty vector rather than an error, so any later accessor
// throws out_of_range.
JobBytes JobBytes::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  JobBytes job;
  job.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return job;
}

int16_t JobBytes::i16(std::size_t o) const {
  // The low byte comes first and the cast keeps the sign, so the bytes FE FF read as -2.
  return static_cast<int16_t>(bytes.at(o) | bytes.at(o + 1) << 8);
}

int32_t JobBytes::i32(std::size_t o) const {
  // The top byte is widened to uint32 before the 24-bit shift, so a byte of 0x80 or more cannot
  // overflow int.
  return static_cast<int32_t>(bytes.at(o) | bytes.at(o + 1) << 8 | bytes.at(o + 2) << 16 |
                              static_cast<uint32_t>(bytes.at(o + 3)) << 24);
}

float JobBytes::f32(std::size_t o) const {
  const uint32_t u = static_cast<uint32_t>(i32(o));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double JobBytes::f64(std::size_t o) const {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | bytes.at(o + static_cast<std::size_t>(i));
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string JobBytes::text(std::size_t o, std::size_t n) const {
  if (o + n > bytes.size()) throw std::out_of_range("text beyond the file");
  return std::string(bytes.begin() + static_cast<long>(o),
                     bytes.begin() + static_cast<long>(o + n));
}

std::vector<Record> readRecords(const JobBytes& job) {
  // code -> {block size, offset of an int16 text length in the block, or -1}
  static const std::map<int16_t, std::pair<std::size_t, int>> layout = {
      {1, {10, -1}}, {2, {12, 10}},  {3, {12, 10}}, {4, {12, -1}},  {5, {26, -1}}, {6, {30, -1}},
      {7, {12, 10}}, {8, {18, 16}},  {9, {0, -1}},  {10, {12, -1}}, {11, {4, 2}},  {16, {16, 14}},
      {19, {4, -1}}, {20, {30, -1}}, {21, {8, -1}}, {22, {32, -1}}, {23, {36, -1}}};
  std::vector<Record> out;
  // Records begin after the 260-byte header. Each is a 2-byte code and a fixed block, plus that
  // many bytes of text when the code has a length field. For example, code 11 with a length of 5
  // takes 2 + 4 + 5 = 11 bytes.
  std::size_t at = 260;
  while (at + 2 <= job.bytes.size()) {
    Record r;
    r.code = job.i16(at);
    r.position = static_cast<int32_t>(at + 1);
    r.block = at + 2;
    const auto it = layout.find(r.code);
    if (it == layout.end())
      throw std::runtime_error("unexpected record code " + std::to_string(r.code));
    const auto [blockSize, lengthAt] = it->second;
    r.size = 2 + blockSize;
    if (lengthAt >= 0) {
      const int16_t n = job.i16(r.block + static_cast<std::size_t>(lengthAt));
      r.trailing = job.text(r.block + blockSize, static_cast<std::size_t>(n));
      r.size += static_cast<std::size_t>(n);
    }
    out.push_back(r);
    at += r.size;
    // Code 9 has an empty block and ends the walk; any bytes after it are not read.
    if (r.code == 9) break;
  }
  return out;
}

std::vector<Record> recordsOf(const std::vector<Record>& all, int16_t code) {
  std::vector<Record> out;
  for (const auto& r : all)
    if (r.code == code) out.push_back(r);
  return out;
}

void EngineTest::SetUp() {
  char pattern[] = "/tmp/vemo engine XXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(pattern));
  root_ = pattern;
  fs::create_directories(root_ + "/tmp");
  fs::create_directories(root_ + "/config/vemo");
  fs::create_directories(root_ + "/records");
  ::setenv("TMPDIR", tmpDir().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  writeProfile("[windows]\nDevice=Print to PDF,vemo,PDF:\n");

  const std::string viewer = root_ + "/viewer.sh";
  std::ofstream script(viewer);
  // Each run writes its arguments one per line to a .tmp file and then renames it to .args, so
  // viewerRuns never sees a half-written list. The name starts with the time in nanoseconds.
  script << "#!/bin/sh\n"
            "out=\"$VEMO_TEST_RECORD/$(date +%s%N)-$$\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" "
            "\"$out.args\"\n";
  script.close();
  fs::permissions(viewer, fs::perms::owner_all);
  ::setenv("VEMO_VIEWER", viewer.c_str(), 1);
  ::setenv("VEMO_TEST_RECORD", (root_ + "/records").c_str(), 1);
}

void EngineTest::TearDown() {
  fs::remove_all(root_);
}

void EngineTest::writeProfile(const std::string& contents) {
  std::ofstream(root_ + "/config/vemo/win.ini") << contents;
}

std::vector<std::vector<std::string>> EngineTest::viewerRuns(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<fs::path> files;
  do {
    files.clear();
    for (const auto& e : fs::directory_iterator(root_ + "/records"))
      if (e.path().extension() == ".args") files.push_back(e.path());
    // Once the 10-second deadline passes this returns fewer runs than asked for; callers check the
    // size.
    if (files.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::string>> runs;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    runs.push_back(args);
  }
  return runs;
}

}  // namespace vemo_test
