// The start-up handshake as the engine sees it: vemo started with VEMO_READY_FD naming a
// descriptor, the one byte arriving only on a pipe the engine handed down.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "docengine/include/vemo32.h"
#include "viewer/tests/viewer_test_support.h"

namespace {

using namespace vemo::viewer::testing;

class EngineReady : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeEngineJob(job.toStdString(), [](int16_t doc) {
      vpFont(doc, 0, 12, 0, "Arial");
      vpText(doc, 1, 1, 0, "Ready");
    }));
  }
  // vemo --pdf with descriptor 3 set up by `redirect` (sh syntax) and VEMO_READY_FD=3.
  ProcessResult render(const QString& redirect) {
    return runVemo({"--pdf", pdf, job}, {"VEMO_READY_FD=3"}, 60000, {}, "exec " + redirect);
  }

  QTemporaryDir dir;
  QString job = dir.filePath("job.vmc");
  QString pdf = dir.filePath("out.pdf");
};

// A pipe the engine handed down (here the one that is vemo's standard output) gets the byte.
TEST_F(EngineReady, ThePipeHandedDownGetsOneByte) {
  const ProcessResult r = render("3>&1");
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QString(QChar(1)));
  EXPECT_TRUE(QFile::exists(pdf));
}

// A descriptor that is not an inherited pipe is left alone: a file is not written to, and one
// not open at the start is never the one Qt opens later under the same number.
TEST_F(EngineReady, AnythingButAnInheritedPipeIsIgnored) {
  const QString file = dir.filePath("not-a-pipe");
  for (const QString& redirect : {"3>'" + file + "'", QString("3>&-")}) {
    const ProcessResult r = render(redirect);
    EXPECT_EQ(r.exitCode, 0) << redirect.toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << redirect.toStdString();
    EXPECT_TRUE(pdfText(pdf).find("Ready")) << redirect.toStdString();
  }
  EXPECT_EQ(QFileInfo(file).size(), 0) << "the ready byte went to a regular file";
}

}  // namespace
