// Hostile job files: the reader must stay within a few times the file's size, never block on a
// special file, and follow a growing file reading each byte once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "docengine/jobfile/job_reader.h"
#include "docengine/jobfile/tests/job_builder.h"

using namespace vemo::jobfile;
using vemo::jobfile::testing::JobBuilder;

namespace {

namespace fs = std::filesystem;

class JobReaderLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("job_reader_limits_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const Bytes& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static void append(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

// Reads the file with the address space capped at what the process has now plus `times` the
// file's size, and exits 0 when the document was read.
[[noreturn]] void readWithinTimesItsSize(const std::string& path, int64_t times) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const auto now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  const rlim_t cap = now + static_cast<rlim_t>(times) * fs::file_size(path) + (32 << 20);
  const rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
  const JobReadResult r = readJobFile(path);
  std::_Exit(r.document ? 0 : 1);
}

}  // namespace

// About 40 MB of the smallest records of each kind the reader keeps something of.
TEST_F(JobReaderLimits, ManySmallRecordsAreReadInAFewTimesTheFileSize) {
  constexpr int kRecords = 7'000'000;
  struct Case {
    const char* name;
    std::function<void(JobBuilder&)> fill;
  };
  const std::vector<Case> cases = {
      {"stretch modes",
       [](JobBuilder& b) {
         b.page();
         for (int i = 0; i < kRecords; ++i) appendStretchMode(b.body, i);
       }},
      {"changed words",
       [](JobBuilder& b) {
         b.page();
         for (int i = 0; i < kRecords; ++i) appendChangeWords(b.body, static_cast<int16_t>(i), "");
       }},
      {"pages",
       [](JobBuilder& b) {
         for (int i = 0; i < kRecords / 2; ++i) {
           b.pages.push_back(b.pos());
           appendNewPage(b.body, 0, 0, 0);
         }
       }},
  };
  for (const Case& c : cases) {
    JobBuilder b;
    c.fill(b);
    const std::string path = write("big.vmc", b.finish());
    EXPECT_EXIT(readWithinTimesItsSize(path, 4), ::testing::ExitedWithCode(0), "") << c.name;
    fs::remove(path);
  }
}

TEST_F(JobReaderLimits, OnlyRegularFilesAreReadAndNeverBlock) {
  const std::string fifo = (dir_ / "fifo.vmc").string();
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  const JobReadResult fromFifo = readJobFile(fifo);  // would wait for a writer if opened plainly
  EXPECT_FALSE(fromFifo.document);
  EXPECT_EQ(fifo + ": not a regular file", fromFifo.error);
  EXPECT_EQ(dir_.string() + ": not a regular file", readJobFile(dir_.string()).error);
  EXPECT_EQ("/dev/zero: not a regular file", readJobFile("/dev/zero").error);

  const std::string path = write("hundred.bin", Bytes(100, 7));
  std::string error;
  EXPECT_EQ(Bytes(100, 7), readRegularFile(path, 100, error));
  EXPECT_FALSE(readRegularFile(path, 99, error));
  EXPECT_EQ(path + ": 100 bytes, more than the 99 allowed", error);
}

TEST_F(JobReaderLimits, GrowingJobReadsEachAppendedByteOnce) {
  JobBuilder b;
  b.page().text(1, 1, 0, "One");
  b.header.docState = kDocPages;
  const auto head = encodeHeader(b.header);
  Bytes start(head.begin(), head.end());
  start.insert(start.end(), b.body.begin(), b.body.end() - 2);  // "One" half written
  const std::string path = write("growing.vmc", start);

  GrowingJob job(path);
  ASSERT_EQ("", job.readMore());
  const std::shared_ptr<const JobDocument> doc = job.document();
  ASSERT_EQ(1u, doc->pages.size());
  EXPECT_EQ(2u, [&] {
    int n = 0;
    forEachDrawRecord(*doc, doc->pages[0], [&](const DrawRecord&) { ++n; });
    return n;
  }());

  append(path, Bytes(b.body.end() - 2, b.body.end()));
  // The engine only appends: what was read already is not read again, so damage behind the
  // reading point goes unseen (a reader starting over each time would refuse the file here).
  Bytes code99;
  putI16(code99, 99);
  std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
      .seekp(kFirstRecordPosition - 1 + 12)  // the first page's Font record
      .write(reinterpret_cast<const char*>(code99.data()), 2);
  JobBuilder more;
  more.body.clear();
  appendNewPage(more.body, 0, 1, 0);
  appendText(more.body, RecordCode::Text, 1, 1, 0, "Two");
  append(path, more.body);
  ASSERT_EQ("", job.readMore());
  ASSERT_EQ(2u, doc->pages.size());
  EXPECT_EQ(1, doc->pages[1].setup.orientation);
  std::vector<std::string> texts;
  for (const JobPage& page : doc->pages)
    forEachDrawRecord(*doc, page, [&](const DrawRecord& r) {
      if (const auto* t = std::get_if<TextRecord>(&r)) texts.push_back(t->text);
    });
  EXPECT_EQ((std::vector<std::string>{"One", "Two"}), texts);

  append(path, code99);
  EXPECT_NE(std::string::npos, job.readMore().find("unknown record code 99")) << path;
}

// The engine writes the header again with each page, e.g. once a password was set after the
// start; the document followed must carry the header as it is now.
TEST_F(JobReaderLimits, GrowingJobTakesTheHeaderTheEngineRewrote) {
  JobBuilder b;
  b.page().text(1, 1, 0, "One");
  b.header.docState = kDocPages;
  b.header.pageCount = 1;
  const auto head = encodeHeader(b.header);
  Bytes start(head.begin(), head.end());
  start.insert(start.end(), b.body.begin(), b.body.end());
  const std::string path = write("rewritten.vmc", start);
  GrowingJob job(path);
  ASSERT_EQ("", job.readMore());
  EXPECT_EQ(0, job.document()->header.passwordLength);

  b.header.pageCount = 2;
  b.header.passwordLength = 5;
  const auto rewritten = encodeHeader(b.header);
  std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
      .write(reinterpret_cast<const char*>(rewritten.data()),
             static_cast<std::streamsize>(rewritten.size()));
  Bytes page;
  appendNewPage(page, 0, 0, 0);
  append(path, page);
  ASSERT_EQ("", job.readMore());
  EXPECT_EQ(2u, job.document()->pages.size());
  EXPECT_EQ(2, job.document()->header.pageCount);
  EXPECT_EQ(5, job.document()->header.passwordLength);
}
