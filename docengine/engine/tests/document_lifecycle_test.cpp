/*
 * Drives whole documents through the exported calls and checks the job file they produce byte by
 * byte. The checks cover header fields, record positions, the page table and the bookmark table.
 * They also cover how document numbers and generated file names are given out, which starts fail,
 * and which viewer arguments each end mode produces. Record positions are counted from 1, so the
 * first record sits at 261, right after the 260-byte header. JobBytes reads at 0-based offsets,
 * and the helpers readRecords, recordsOf and viewerRuns come from the shared test support.
 */
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "docengine/include/vemo32.h"
#include "engine_test_support.h"

namespace fs = std::filesystem;
using namespace vemo_test;

namespace {

class DocumentLifecycle : public EngineTest {
 protected:
  // Every job file in these tests lives in the fixture's temporary folder.
  std::string jobPath(const std::string& name) { return tmpDir() + "/" + name; }
};

}  // namespace

TEST_F(DocumentLifecycle, OnePageDocumentHasExactHeaderRecordsAndPageTable) {
  // An empty path makes the engine generate vmc00001.vmc in that folder. The title's outer spaces
  // are trimmed and the rest is padded with spaces to 100 bytes at offset 10.
  const int16_t doc = vpStartDoc(7, "  Payment Schedule  ", "", 0, 0, 1, 0, 128);
  ASSERT_GT(doc, 0);
  vpEndDoc(doc, 2);

  const JobBytes job = JobBytes::load(jobPath("vmc00001.vmc"));
  // 260 header bytes, then records at 261 (page), 273 (font), 292 (spacing) and 302 (two-byte
  // DocEnd). After them comes the page table at 1-based 304, whose 4 bytes end the file at 307.
  ASSERT_EQ(307u, job.bytes.size());  // the page table ends the file
  EXPECT_EQ("1.80", job.text(0, 4));
  EXPECT_EQ(1, job.i16(4));  // inUse
  EXPECT_EQ(1, job.i16(8));  // docState: ended
  EXPECT_EQ("Payment Schedule" + std::string(84, ' '), job.text(10, 100));
  EXPECT_EQ(0, job.i16(110));  // backgroundView
  EXPECT_EQ(2, job.i16(112));  // endMode
  EXPECT_EQ(0, job.i16(114));  // deleteAfterUse
  EXPECT_EQ(1, job.i16(118));
  EXPECT_EQ(7, job.i32(130));    // ownerWindow
  EXPECT_EQ(0, job.i16(134));    // units
  EXPECT_EQ(128, job.i32(136));  // viewCode
  EXPECT_EQ(1, job.i32(140));    // pageCount
  EXPECT_EQ(0, job.i32(144));    // bookmarkCount
  EXPECT_EQ(304, job.i32(148));  // pageTablePos
  EXPECT_EQ(0, job.i32(152));    // bookmarkTablePos
  EXPECT_EQ(128, job.i32(244));  // startFlags
  EXPECT_EQ(1, job.i32(252));    // copies

  const auto records = readRecords(job);
  ASSERT_EQ(4u, records.size());
  EXPECT_EQ(1, records[0].code);
  // 261 is the first byte after the header when counting from 1.
  EXPECT_EQ(261, records[0].position);
  EXPECT_EQ(0, job.i16(records[0].block));      // paper
  EXPECT_EQ(1, job.i16(records[0].block + 2));  // orientation
  EXPECT_EQ(0, job.i32(records[0].block + 6));
  EXPECT_EQ(7, records[1].code);
  EXPECT_EQ(273, records[1].position);
  EXPECT_EQ(0, job.i16(records[1].block));  // style
  EXPECT_EQ(10.0f, job.f32(records[1].block + 2));
  EXPECT_EQ("Arial", records[1].trailing);
  EXPECT_EQ(21, records[2].code);
  EXPECT_EQ(292, records[2].position);
  EXPECT_EQ(0.0, job.f64(records[2].block));
  EXPECT_EQ(9, records[3].code);
  EXPECT_EQ(302, records[3].position);
  // 0-based offset 303 is 1-based 304, the value stored in pageTablePos. Its only entry is the
  // first page's position.
  EXPECT_EQ(261, job.i32(303));  // the page table
}

// Numbers run from 1 to 20. A 21st start gives -1, and freed numbers come back lowest first: 7
// before 12, although 12 was freed first.
TEST_F(DocumentLifecycle, TwentySlotsThenMinusOneAndTheLowestFreedNumberIsReused) {
  std::vector<int16_t> docs;
  docs.reserve(20);
  for (int i = 0; i < 20; ++i) docs.push_back(vpStartDoc(0, "t", "", 0, 0, 0, 0, 0));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(i + 1, docs[static_cast<std::size_t>(i)]);
  EXPECT_EQ(-1, vpStartDoc(0, "t", "", 0, 0, 0, 0, 0));
  vpEndDoc(12, 6);
  vpEndDoc(7, 6);
  EXPECT_EQ(7, vpStartDoc(0, "t", "", 0, 0, 0, 0, 0));
  EXPECT_EQ(12, vpStartDoc(0, "t", "", 0, 0, 0, 0, 0));
  // Mode 6 is 2 | 4: no viewer, and the job file is deleted, which leaves the folder empty.
  for (int16_t d = 1; d <= 20; ++d) vpEndDoc(d, 6);
  // Mode 6: no viewer, and every job file deleted.
  EXPECT_TRUE(fs::is_empty(tmpDir()));
}

TEST_F(DocumentLifecycle, GeneratedNamesTakeTheFirstFreeNumber) {
  std::ofstream(jobPath("vmc00002.vmc")) << "someone else's";
  // A path of only spaces counts as empty and gets a generated name.
  const int16_t a = vpStartDoc(0, "a", "   ", 0, 0, 0, 0, 0);
  const int16_t b = vpStartDoc(0, "b", "", 0, 0, 0, 0, 0);
  const int16_t c = vpStartDoc(0, "c", "", 0, 0, 0, 0, 0);
  vpEndDoc(a, 2);
  vpEndDoc(b, 2);
  vpEndDoc(c, 2);
  EXPECT_EQ('a', JobBytes::load(jobPath("vmc00001.vmc")).text(10, 1)[0]);
  // vmc00002.vmc already existed, so it was skipped and left untouched; b and c took 3 and 4.
  EXPECT_EQ("someone else's", JobBytes::load(jobPath("vmc00002.vmc")).text(0, 14));
  EXPECT_EQ('b', JobBytes::load(jobPath("vmc00003.vmc")).text(10, 1)[0]);
  EXPECT_EQ('c', JobBytes::load(jobPath("vmc00004.vmc")).text(10, 1)[0]);
}

TEST_F(DocumentLifecycle, ExistingFileGivesMinusThreeAndStaysUntouched) {
  const std::string path = jobPath("mine.vmc");
  std::ofstream(path) << "keep me";
  // The spaces around the path are trimmed before the existence check.
  EXPECT_EQ(-3, vpStartDoc(0, "t", (" " + path + " ").c_str(), 0, 0, 0, 0, 0));
  EXPECT_EQ("keep me", JobBytes::load(path).text(0, 7));
  // A dangling link is an existing name too: the engine never writes through it.
  fs::create_symlink(jobPath("target.vmc"), jobPath("link.vmc"));
  EXPECT_EQ(-3, vpStartDoc(0, "t", jobPath("link.vmc").c_str(), 0, 0, 0, 0, 0));
  EXPECT_FALSE(fs::exists(jobPath("target.vmc")));
  // A missing folder gives -2, which differs from -3 for a name that is taken.
  EXPECT_EQ(-2, vpStartDoc(0, "t", jobPath("no/such/folder.vmc").c_str(), 0, 0, 0, 0, 0));
  // Failed starts took no slot.
  const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
  EXPECT_EQ(1, doc);
  vpEndDoc(doc, 6);
}

TEST_F(DocumentLifecycle, StartFlagsAndArgumentsFillTheHeaderFields) {
  struct Case {
    int16_t flags;
    int32_t viewCode;
  };
  // viewCode is 64 unless one of 128, 256, 512 or 1024 is set; then the lowest of those wins. For
  // example, 256 | 1024 gives 256, and bits 2 through 8192 alone give 64.
  for (const Case c :
       {Case{0, 64}, Case{128 | 256, 128}, Case{256 | 1024, 256}, Case{512 | 1024, 512},
        Case{1024, 1024}, Case{2 | 4 | 8 | 16 | 32 | 2048 | 8192, 64}}) {
    SCOPED_TRACE(c.flags);
    const std::string path = jobPath("flags" + std::to_string(c.flags) + ".vmc");
    // Arguments 4 to 7 become units (header offset 134) and the three 16-bit fields of the first
    // page record (here 9, 1, 3). The 120-character title is cut to 100.
    const int16_t doc =
        vpStartDoc(-5, std::string(120, 'T').c_str(), path.c_str(), 1, 9, 1, 3, c.flags);
    ASSERT_GT(doc, 0);
    vpEndDoc(doc, 2);
    const JobBytes job = JobBytes::load(path);
    EXPECT_EQ(std::string(100, 'T'), job.text(10, 100));
    // Flag bits 2 to 32 are stored masked, each at its own 16-bit field from offset 120 to 128.
    EXPECT_EQ(c.flags & 2, job.i16(120));
    EXPECT_EQ(c.flags & 4, job.i16(122));
    EXPECT_EQ(c.flags & 8, job.i16(124));
    EXPECT_EQ(c.flags & 16, job.i16(126));
    EXPECT_EQ(c.flags & 32, job.i16(128));
    EXPECT_EQ(-5, job.i32(130));
    EXPECT_EQ(1, job.i16(134));
    EXPECT_EQ(c.viewCode, job.i32(136));
    EXPECT_EQ(c.flags & 2048, job.i32(216));
    EXPECT_EQ(c.flags, job.i32(244));
    EXPECT_EQ(c.flags & 8192, job.i32(248));
    const auto first = readRecords(job).front();
    EXPECT_EQ(9, job.i16(first.block));
    EXPECT_EQ(1, job.i16(first.block + 2));
    EXPECT_EQ(3, job.i16(first.block + 4));
  }
  // A negative flag word is stored sign-extended.
  const std::string path = jobPath("negative.vmc");
  // -32768 as an int16 reads back as -32768 from the 32-bit field at 244.
  vpEndDoc(vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, -32768), 2);
  EXPECT_EQ(-32768, JobBytes::load(path).i32(244));
}

TEST_F(DocumentLifecycle, HeaderIsRewrittenAfterEveryPageAndPageTableListsEachPage) {
  const std::string path = jobPath("pages.vmc");
  const int16_t doc = vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0);
  vpNewPage(doc, 0, 1, 0);
  vpNewPage(doc, 5, 0, 0);
  {
    // The header is rewritten after each page, so an open document already shows 3 pages and state
    // 2.
    const JobBytes open = JobBytes::load(path);  // read while the document is still open
    EXPECT_EQ(3, open.i32(140));
    EXPECT_EQ(2, open.i16(8));
  }
  vpBookmark(doc, "  Year 2027  ");
  // A bookmark passed to another document's number lands only in that document's file.
  const int16_t other = vpStartDoc(0, "o", jobPath("other.vmc").c_str(), 0, 0, 0, 0, 0);
  vpBookmark(other, "not mine");
  vpBookmark(doc, "   ");
  vpEndDoc(doc, 2);
  vpEndDoc(other, 2);

  const JobBytes job = JobBytes::load(path);
  const auto records = readRecords(job);
  const auto pages = recordsOf(records, 1);
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ(2, job.i32(144));  // bookmarkCount
  // Each page opens with its default font and spacing.
  for (const auto& p : pages) {
    const auto next = std::find_if(records.begin(), records.end(),
                                   [&](const Record& r) { return r.position > p.position; });
    ASSERT_NE(records.end(), next);
    EXPECT_EQ(7, next->code);
    EXPECT_EQ(21, (next + 1)->code);
  }
  // DocEnd takes two bytes, so the byte after it is at 0-based position + 1, and bookmarkTablePos
  // is that plus 1, counted from 1.
  const std::size_t afterDocEnd = static_cast<std::size_t>(records.back().position) + 1;
  EXPECT_EQ(static_cast<int32_t>(afterDocEnd + 1), job.i32(152));  // bookmarkTablePos
  // Each bookmark entry holds a 16-bit page, a 16-bit length and the text. "Year 2027" is trimmed
  // to 9 bytes on page 3, and the blank one is stored as a single space.
  EXPECT_EQ(3, job.i16(afterDocEnd));
  EXPECT_EQ(9, job.i16(afterDocEnd + 2));
  EXPECT_EQ("Year 2027", job.text(afterDocEnd + 4, 9));
  EXPECT_EQ(3, job.i16(afterDocEnd + 13));
  EXPECT_EQ(1, job.i16(afterDocEnd + 15));
  EXPECT_EQ(" ", job.text(afterDocEnd + 17, 1));
  const int32_t tablePos = job.i32(148);
  // The two entries take 4 + 9 + 4 + 1 = 18 bytes, and the page table follows right after them.
  EXPECT_EQ(static_cast<int32_t>(afterDocEnd + 18 + 1), tablePos);
  // Three 4-byte entries, one per page, end the file.
  ASSERT_EQ(static_cast<std::size_t>(tablePos - 1 + 12), job.bytes.size());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(pages[i].position, job.i32(static_cast<std::size_t>(tablePos - 1) + 4 * i));
}

TEST_F(DocumentLifecycle, CallsOnEndedOrInvalidNumbersDoNothing) {
  const std::string path = jobPath("ended.vmc");
  const int16_t doc = vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0);
  vpEndDoc(doc, 2);
  const auto size = fs::file_size(path);
  // The ended document and the numbers 0, 21 and -1 are all refused the same way: nothing is
  // written, queries give 0, and no viewer starts.
  for (int16_t n : {doc, int16_t(0), int16_t(21), int16_t(-1)}) {
    vpLine(n, 0, 0, 1, 1, 1, 0);
    vpText(n, 0, 0, 0, "x");
    vpNewPage(n, 0, 0, 0);
    vpEndDoc(n, 0);
    EXPECT_EQ(0.0f, vpTextWidth(n, "abc"));
    EXPECT_EQ(0, vpWrapText(n, 0, 0, 5, 5, 0.2f, "abc"));
    EXPECT_EQ(0, vpWrapCount(n));
  }
  EXPECT_EQ(size, fs::file_size(path));
  EXPECT_TRUE(viewerRuns(0).empty());
}

TEST_F(DocumentLifecycle, EndModesGiveTheViewerItsArgumentsAsSeparateEntries) {
  struct Case {
    int16_t mode;
    std::vector<std::string> prefix;  // arguments before the path
  };
  // Mode 5 and mode 9 give "-P", mode 8 alone gives "-PA", and modes 0 and 4 pass the path with no
  // prefix.
  const std::vector<Case> cases = {{0, {}},      {4, {}},      {5, {"-P"}}, {1 | 8, {"-P"}},
                                   {8, {"-PA"}}, {16, {"-F"}}, {32, {"-E"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::size_t before = viewerRuns(0).size();
    const std::string path = jobPath("mode " + std::to_string(c.mode) + ".vmc");
    vpEndDoc(vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0), c.mode);
    const auto runs = viewerRuns(before + 1);
    ASSERT_EQ(before + 1, runs.size());
    std::vector<std::string> expected = c.prefix;
    expected.push_back(path);
    EXPECT_EQ(expected, runs.back());
    // Bit 4 only sets the deleteAfterUse field at offset 114; the file stays for the viewer to
    // remove.
    EXPECT_EQ(c.mode & 4, JobBytes::load(path).i16(114));
    EXPECT_TRUE(fs::exists(path));  // deleting after use is the viewer's part
  }
  // Mode 64 without a chosen printer passes an empty printer name.
  const std::string path = jobPath("printer.vmc");
  vpEndDoc(vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0), 64);
  // The printer name comes before the comma, so with no printer the argument starts with the
  // comma.
  EXPECT_EQ((std::vector<std::string>{"-S", "," + path}), viewerRuns(cases.size() + 1).back());
}

TEST_F(DocumentLifecycle, ModeTwoStartsNoViewerAndWithFourDeletesTheFile) {
  const std::string kept = jobPath("kept.vmc");
  const std::string deleted = jobPath("deleted.vmc");
  vpEndDoc(vpStartDoc(0, "t", kept.c_str(), 0, 0, 0, 0, 0), 2);
  vpEndDoc(vpStartDoc(0, "t", deleted.c_str(), 0, 0, 0, 0, 0), 6);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(deleted));
  // A later ordinary end is the only viewer run.
  const std::string shown = jobPath("shown.vmc");
  vpEndDoc(vpStartDoc(0, "t", shown.c_str(), 0, 0, 0, 0, 0), 0);
  const auto runs = viewerRuns(1);
  ASSERT_EQ(1u, runs.size());
  // Ending with mode 2 or 6 never started the viewer, so this end is its only run.
  EXPECT_EQ(std::vector<std::string>{shown}, runs[0]);
}

TEST_F(DocumentLifecycle, ViewerIsFoundOnPathWhenNoneIsBesideTheLibrary) {
  // A copy of the library in a folder of its own has no viewer beside it, whatever the build
  // put beside the original.
  Dl_info info{};
  // dladdr gives the path of the loaded library file so that it can be copied.
  ASSERT_NE(0, ::dladdr(reinterpret_cast<void*>(&vpStartDoc), &info));
  const fs::path lone = fs::path(root_) / "lone";
  fs::create_directories(lone);
  fs::copy_file(info.dli_fname, lone / "libvemo32.so");
  // RTLD_LOCAL loads the copy as its own instance, with its own document table, apart from the one
  // linked into the test.
  void* lib = ::dlopen((lone / "libvemo32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, lib) << ::dlerror();
  const auto startDoc = reinterpret_cast<decltype(&vpStartDoc)>(::dlsym(lib, "vpStartDoc"));
  const auto endDoc = reinterpret_cast<decltype(&vpEndDoc)>(::dlsym(lib, "vpEndDoc"));
  ASSERT_NE(nullptr, startDoc);
  ASSERT_NE(nullptr, endDoc);

  const fs::path bin = fs::path(root_) / "bin";
  fs::create_directories(bin);
  // VEMO_VIEWER names the viewer for the other tests; the test copies it into bin, then unsets the
  // variable so the engine has to search PATH.
  fs::copy_file(std::string(::getenv("VEMO_VIEWER")), bin / "vemo");
  const std::string savedPath = ::getenv("PATH");
  ::setenv("PATH", ("::" + bin.string() + ":/usr/bin:/bin").c_str(), 1);
  ::unsetenv("VEMO_VIEWER");
  const std::string path = jobPath("on path.vmc");
  // The search has to get past the empty entries at the front of PATH to find bin/vemo.
  endDoc(startDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0), 0);
  ::setenv("PATH", savedPath.c_str(), 1);
  ::dlclose(lib);
  const auto runs = viewerRuns(1);
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(std::vector<std::string>{path}, runs[0]);
}

TEST_F(DocumentLifecycle, RelativeJobFileNamesAreHandedOverAsFullPaths) {
  const std::string saved = fs::current_path();
  fs::current_path(tmpDir());
  // The relative name is resolved against the working directory at start, and the viewer receives
  // the absolute path.
  vpEndDoc(vpStartDoc(0, "t", "relative.vmc", 0, 0, 0, 0, 0), 0);
  fs::current_path(saved);
  const auto runs = viewerRuns(1);
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(std::vector<std::string>{jobPath("relative.vmc")}, runs[0]);
}

// Only reason 1 returns 1; reasons 0 and 2 return 0.
TEST(EngineEntry, LibmainAcceptsOnlyProcessAttach) {
  EXPECT_EQ(1, LIBMAIN(nullptr, 1, nullptr));
  EXPECT_EQ(0, LIBMAIN(nullptr, 0, nullptr));
  EXPECT_EQ(0, LIBMAIN(nullptr, 2, nullptr));
}
