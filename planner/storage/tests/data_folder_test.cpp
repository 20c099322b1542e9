/*
 * Tests how the data folder and the plan file path are chosen: an absolute XDG_DATA_HOME is used,
 * and otherwise HOME/.local/share is used. The folder is created, owner-only, along with any
 * missing parents. When a regular file sits where the folder should be, planFilePath returns an
 * empty path and names the folder in its reason.
 */
#include "planner/storage/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using namespace torvane;

namespace fs = std::filesystem;

namespace {
// Points XDG_DATA_HOME and HOME at a fresh temporary folder for one test.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/torvane-data-XXXXXX";
    // The home folder inside root_ is not created here, so the HOME test also shows that missing
    // parent folders are made.
    root_ = mkdtemp(pattern);
    setenv("HOME", (root_ / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};
}  // namespace

TEST_F(DataFolderTest, XdgDataHomeIsUsedAndTheFolderIsCreatedPrivate) {
  setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  // planFilePath creates the folder as a side effect, which the checks on the parent folder below
  // rely on.
  const fs::path plan = planFilePath();
  EXPECT_EQ(plan, root_ / "xdg" / "Marlowen" / "tvpl.ifo");
  ASSERT_TRUE(fs::is_directory(plan.parent_path()));
  struct stat st {};
  ASSERT_EQ(stat(plan.parent_path().c_str(), &st), 0);
  // Only the permission bits are compared: owner read, write and search, nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataFolderTest, HomeIsUsedWhenXdgDataHomeIsUnsetOrRelative) {
  const fs::path expected = root_ / "home" / ".local" / "share" / "Marlowen";
  EXPECT_EQ(dataFolder(), expected);
  // A relative XDG_DATA_HOME is ignored and the HOME-based folder is used, the same as when the
  // variable is unset.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(dataFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(DataFolderTest, AFileInTheWayIsReported) {
  setenv("XDG_DATA_HOME", root_.c_str(), 1);
  {
    // A plain file takes the folder's name, so the folder cannot be created there.
    std::FILE* f = std::fopen((root_ / "Marlowen").c_str(), "w");
    std::fclose(f);
  }
  std::string why;
  // The failure comes back as an empty path with the reason in why, not as an exception.
  EXPECT_TRUE(planFilePath(&why).empty());
  EXPECT_NE(why.find("Marlowen"), std::string::npos) << why;
}
