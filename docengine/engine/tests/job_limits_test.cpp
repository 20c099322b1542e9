// Limits of what the engine writes and how it hands over: bookmarks only where the 16-bit page
// field can hold the page, and a viewer that does not hold on to the caller's streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docengine/engine/tests/engine_test_support.h"
#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"

using namespace vemo_test;

class JobLimits : public EngineTest {};

TEST_F(JobLimits, NoBookmarkIsWrittenPastPage32767) {
  const std::string path = tmpDir() + "/marks.vmc";
  const int16_t doc = vpStartDoc(0, "Long", path.c_str(), 0, 0, 0, 0, 0);
  ASSERT_GT(doc, 0);
  vpBookmark(doc, "First");
  for (int page = 2; page <= 32767; ++page) vpNewPage(doc, 0, 0, 0);
  vpBookmark(doc, "Last that fits");
  vpNewPage(doc, 0, 0, 0);
  vpBookmark(doc, "Page 32768");
  vpEndDoc(doc, 2);

  const auto read = vemo::jobfile::readJobFile(path);
  ASSERT_TRUE(read.document) << read.error;
  const auto& d = *read.document;
  EXPECT_EQ(32768, d.header.pageCount);
  EXPECT_EQ(2, d.header.bookmarkCount);
  ASSERT_EQ(2u, d.bookmarks.size());
  EXPECT_EQ(32767, d.bookmarks[1].page);
  EXPECT_EQ("Last that fits", d.text(d.bookmarks[1]));
}

// `program | tail` must not wait for the preview to close: the viewer gets /dev/null for its
// standard streams instead of the caller's.
TEST_F(JobLimits, TheViewerIsStartedWithoutTheCallersStandardStreams) {
  const std::string viewer = root_ + "/streams.sh";
  // $$ is the script's own shell, also inside $(...).
  std::ofstream(viewer)
      << "#!/bin/sh\n"
         "in=$(readlink /proc/$$/fd/0) out=$(readlink /proc/$$/fd/1)\n"
         "err=$(readlink /proc/$$/fd/2)\n"
         "printf '%s\\n' \"$in\" \"$out\" \"$err\" > \"$VEMO_TEST_RECORD/$$.tmp\"\n"
         "mv \"$VEMO_TEST_RECORD/$$.tmp\" \"$VEMO_TEST_RECORD/$$.args\"\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  ::setenv("VEMO_VIEWER", viewer.c_str(), 1);

  const int16_t doc = vpStartDoc(0, "Streams", "", 0, 0, 0, 0, 0);
  ASSERT_GT(doc, 0);
  vpEndDoc(doc, 4);
  const auto runs = viewerRuns(1);
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ((std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}), runs[0]);
}
