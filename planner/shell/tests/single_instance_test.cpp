/*
 * Checks that SingleInstance lets only one holder have the lock file at a time. A second copy is
 * refused while another process holds the lock, and it gets the lock once that process is killed,
 * even though the file is left behind. A holder in the same process frees the lock when it goes
 * out of scope.
 */
#include "planner/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace torvane;

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  // Starts another copy holding the lock and waits until it has it.
  void startHolder(QProcess& holder) {
    holder.start(QStringLiteral(INSTANCE_HOLDER), {lockPath()});
    // The holder prints "locked" only after it has the lock, so the refusal checked afterwards
    // cannot race its start-up.
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "locked");
  }
  QString lockPath() const { return folder_.filePath(QStringLiteral("torvane.lock")); }

  QTemporaryDir folder_;
};

TEST_F(SingleInstanceTest, RefusedWhileAnotherCopyRunsAndTakenOverOnceItWasKilled) {
  QProcess holder;
  startHolder(holder);
  SingleInstance second(lockPath());
  EXPECT_FALSE(second.acquire());

  // A crash leaves the lock file behind.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(10000));
  ASSERT_TRUE(QFile::exists(lockPath()));
  // The same object that was refused retries, so a failed acquire() does not stop a later one.
  EXPECT_TRUE(second.acquire());
}

TEST_F(SingleInstanceTest, FreedWhenTheHolderEnds) {
  {
    SingleInstance first(lockPath());
    ASSERT_TRUE(first.acquire());
    SingleInstance second(lockPath());
    EXPECT_FALSE(second.acquire());
  }
  SingleInstance later(lockPath());
  EXPECT_TRUE(later.acquire());
}

}  // namespace
