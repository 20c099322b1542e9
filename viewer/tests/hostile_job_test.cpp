// Hostile job files and failing outputs: pictures named by special files, one huge picture
// placed on many pages, and PDF or PNG output that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "cmake/under_asan.h"
#include "docengine/jobfile/tests/job_builder.h"
#include "viewer/tests/viewer_test_support.h"

using namespace vemo::viewer::testing;
using namespace vemo::jobfile;
using vemo::jobfile::testing::JobBuilder;

namespace {

class HostileJobTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // Every name in the folder, sorted.
  QStringList namesIn(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
  }

  QTemporaryDir dir_;
};

}  // namespace

// A FIFO or /dev/stdin named as a picture would block the viewer for good; they are left out and
// the regular picture beside them is drawn.
TEST_F(HostileJobTest, PicturesByNameAreReadOnlyFromRegularFiles) {
  ASSERT_EQ(0, ::mkfifo(path("pipe.png").toLocal8Bit().constData(), 0600));
  writeBytes(path("red.png").toStdString(), pngOf(Qt::red));
  JobBuilder b;
  b.page();
  appendGraphic(b.body, 1, 1, 2, 2, "pipe.png");
  appendGraphic(b.body, 1, 3, 2, 4, "/dev/stdin");
  appendGraphic(b.body, 1, 5, 2, 6, path("").toStdString());  // a folder
  appendGraphic(b.body, 3, 1, 4, 2, "red.png");
  writeBytes(path("named.vmc").toStdString(), b.finish());

  const ProcessResult r = runVemo({"--png", path("out"), path("named.vmc")}, {}, 60000);
  ASSERT_EQ(0, r.exitCode) << "did not finish, or failed: " << r.err.toStdString();
  const QImage page(path("out/page-001.png"));
  EXPECT_EQ("#ff0000", page.pixelColor(525, 225).name());  // red.png at 3.5", 1.5"
  EXPECT_EQ("#ffffff", page.pixelColor(225, 225).name());  // the FIFO's box
}

// One small PNG that decodes to 5,600 x 5,600 pixels (125 MB), embedded on 24 pages: decoded once
// and kept within the cache's budget, the document renders in well under 1 GB of address space.
TEST_F(HostileJobTest, APictureOnManyPagesRendersWithinBoundedMemory) {
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address-space limit";
  const Bytes png = pngOf(Qt::blue, QSize(5600, 5600));
  JobBuilder b;
  for (int i = 0; i < 24; ++i) {
    b.page();
    appendEmbedGraphicHead(b.body, 1, 1, 3, 3, static_cast<int32_t>(png.size()));
    b.body.insert(b.body.end(), png.begin(), png.end());
  }
  writeBytes(path("pictures.vmc").toStdString(), b.finish());

  const ProcessResult r =
      runVemo({"--png", path("out"), path("pictures.vmc")}, {}, 300000, {}, "ulimit -v 1000000");
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  for (int i = 1; i <= 24; ++i) {
    const QImage page(path(QString("out/page-%1.png").arg(i, 3, 10, QChar('0'))));
    EXPECT_EQ("#0000ff", page.pixelColor(300, 300).name()) << "page " << i;
  }
}

// A write that fails (no room: here a file size limit) must give a non-zero exit with the reason
// and leave no output and no temporary file; an older output stays as it was.
TEST_F(HostileJobTest, OutputThatCannotBeWrittenFailsAndLeavesNothingBehind) {
  JobBuilder b;
  b.page().text(1, 1, 0, "Some text, so that the output needs more than a few bytes");
  b.page().text(1, 1, 0, "Second page");
  writeBytes(path("job.vmc").toStdString(), b.finish());
  QDir().mkpath(path("out"));
  writeBytes(path("out/old.pdf").toStdString(), Bytes{'o', 'l', 'd'});
  const QString fullDisk = "trap '' XFSZ; ulimit -f 4";

  ProcessResult r =
      runVemo({"--pdf", path("out/old.pdf"), path("job.vmc")}, {}, 60000, {}, fullDisk);
  EXPECT_EQ(3, r.exitCode) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("old.pdf: cannot write: File too large")) << r.err.toStdString();
  EXPECT_EQ(QStringList{"old.pdf"}, namesIn(path("out")));
  QFile old(path("out/old.pdf"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ("old", old.readAll());

  r = runVemo({"--png", path("pngs"), path("job.vmc")}, {}, 60000, {}, fullDisk);
  EXPECT_EQ(3, r.exitCode);
  EXPECT_TRUE(r.err.contains("page-001.png")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("pngs")));
  EXPECT_EQ((QStringList{"job.vmc", "out"}), namesIn(path("")));

  r = runVemo({"--pdf", "/dev/full", path("job.vmc")});
  EXPECT_EQ(3, r.exitCode);
  EXPECT_TRUE(r.err.contains("/dev/full: not a regular file")) << r.err.toStdString();

  // The same outputs with room to spare.
  r = runVemo({"--pdf", path("out/old.pdf"), path("job.vmc")});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ(QStringList{"old.pdf"}, namesIn(path("out")));
  EXPECT_EQ(2, pdfText(path("out/old.pdf")).pageSizes.size());
  r = runVemo({"--png", path("pngs"), path("job.vmc")});
  EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ((QStringList{"page-001.png", "page-002.png"}), namesIn(path("pngs")));
}
