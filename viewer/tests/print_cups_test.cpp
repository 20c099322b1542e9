// "-P" and "-S printer,path" against a real CUPS: a private cupsd (its own configuration, spool
// and socket in a temporary folder) with the cups-pdf printer as the default, started and
// stopped here. cups-pdf writes into $HOME/PDF of the job's user.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "docengine/include/vemo32.h"
#include "viewer/tests/viewer_test_support.h"

using namespace vemo::viewer::testing;

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool writeFile(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(text.toUtf8());
  return true;
}

class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "cupsd with the cups-pdf backend needs root; not root";
    for (const char* need : {kCupsd, kCupsPdfBackend, kCupsPdfPpd})
      if (!QFile::exists(need)) GTEST_SKIP() << need << " is not installed";
    ASSERT_TRUE(root_.isValid());
    const QString r = root_.path();
    // The filters run as lp: the spool and temporary folders must be open to it.
    QFile::setPermissions(r, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther);
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "tmp"})
      QDir().mkpath(r + "/" + sub);
    QProcess::execute("chmod", {"1777", r + "/tmp", r + "/spool/tmp"});
    QProcess::execute("chgrp", {"lp", r + "/spool", r + "/spool/tmp", r + "/cache"});
    QProcess::execute("chmod", {"0770", r + "/cache", r + "/spool"});
    socket_ = r + "/cups.sock";
    ASSERT_TRUE(writeFile(
        r + "/etc/cupsd.conf",
        "Listen " + socket_ +
            "\nLogLevel info\nWebInterface No\nBrowsing No\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"));
    ASSERT_TRUE(writeFile(r + "/etc/cups-files.conf",
                          "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nCacheDir " + r +
                              "/cache\nStateDir " + r + "/state\nTempDir " + r + "/tmp\nErrorLog " +
                              r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " +
                              r + "/log/page_log\nPrintcap " + r + "/printcap\n"));

    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      execl(kCupsd, kCupsd, "-f", "-c", qPrintable(r + "/etc/cupsd.conf"), "-s",
            qPrintable(r + "/etc/cups-files.conf"), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !QFileInfo(socket_).exists(); ++i) QThread::msleep(50);
    if (!QFileInfo(socket_).exists())
      GTEST_SKIP() << "cupsd did not start: " << log().toStdString();

    ASSERT_EQ(0, cupsTool("lpadmin", {"-p", "PDF", "-v", "cups-pdf:/", "-E", "-P", kCupsPdfPpd}))
        << log().toStdString();
    ASSERT_EQ(0, cupsTool("lpadmin", {"-d", "PDF"}));
    outFolder_ = QDir::homePath() + "/PDF";
    before_ = pdfsInOutFolder();
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    for (const QString& made : made_) QFile::remove(made);
  }

  int cupsTool(const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", socket_);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QString log() const {
    QFile f(root_.path() + "/log/error_log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000))
                                       : QString("(no log)");
  }

  QSet<QString> pdfsInOutFolder() const {
    const QStringList names = QDir(outFolder_).entryList({"*.pdf"}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
  }

  // Waits for cups-pdf to put a new, complete PDF whose name holds the job's title into the
  // out folder.
  QString waitForPrintedPdf(const QString& title) {
    for (int i = 0; i < 300; ++i) {
      QThread::msleep(100);
      for (const QString& name : pdfsInOutFolder() - before_) {
        if (!name.contains(title)) continue;
        QString path = outFolder_ + "/" + name;
        QProcess info;  // pdfinfo fails while the file is still being written
        info.start("pdfinfo", {path});
        if (!info.waitForFinished(10000) || info.exitCode() != 0) continue;
        made_ << path;
        return path;
      }
    }
    return {};
  }

  // A landscape document through the engine: a red block and a word on two pages; mode 5 is
  // print-and-delete, its viewer start replaced by a program that does nothing.
  // The title names the PDF that cups-pdf writes; the process id keeps runs from other build
  // folders, which share $HOME/PDF, apart.
  static QString uniqueTitle(const char* stem) { return QString("%1%2").arg(stem).arg(getpid()); }

  QString engineJob(const char* name, const QString& title) {
    qputenv("VEMO_VIEWER", "/bin/true");
    QString path = root_.path() + "/" + name;
    EXPECT_TRUE(writeEngineJob(
        path.toStdString(),
        [](int16_t doc) {
          vpRect(doc, 1, 1, 3, 2, 0, 0x0000FF, 0x0000FF);
          vpFont(doc, 1, 24, 0, "Arial");
          vpText(doc, 5.5f, 4, 1, "Printed");
          vpNewPage(doc, 0, 1, 0);
          vpText(doc, 5.5f, 4, 1, "Second");
        },
        1, 0, 5, 128, title.toUtf8().constData()));
    return path;
  }

  void expectPrinted(const QString& pdf) {
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf in " << outFolder_.toStdString() << "\n"
                                << log().toStdString();
    // cups-pdf's fonts are Type 3, so the check is on pixels. Paper 0 is the printer's default
    // (A4 for cups-pdf); CUPS may turn a landscape page onto portrait paper.
    const QImage first = pdfPage(pdf, 0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(595, std::min(first.width(), first.height()));
    EXPECT_EQ(842, std::max(first.width(), first.height()));
    int red = 0, dark = 0;
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x) {
        const QColor c = first.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        if (qGray(c.rgb()) < 100) ++dark;
      }
    EXPECT_NEAR(2 * 72 * 72, red, 600);      // the 2 x 1 inch block
    EXPECT_GT(dark, 100);                    // the word
    EXPECT_FALSE(pdfPage(pdf, 1).isNull());  // the second page is there too
  }

  QTemporaryDir root_;
  QString socket_;
  pid_t pid_ = -1;
  QString outFolder_;
  QSet<QString> before_;
  QStringList made_;
};

}  // namespace

TEST_F(CupsPrintTest, DashPPrintsOnTheDefaultPrinterAndDeletesTheJobFile) {
  const QString title = uniqueTitle("DefaultPrinterCheck");
  const QString job = engineJob("default.vmc", title);
  ASSERT_TRUE(QFile::exists(job));
  const ProcessResult r = runVemo({"-P", job}, {"CUPS_SERVER=" + socket_});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(job));  // handed to CUPS, and the header asked for deletion
  expectPrinted(waitForPrintedPdf(title));
}

TEST_F(CupsPrintTest, DashSPrintsOnTheNamedPrinter) {
  const QString title = uniqueTitle("NamedPrinterCheck");
  const QString job = engineJob("named.vmc", title);
  const ProcessResult r = runVemo({"-S", "PDF," + job}, {"CUPS_SERVER=" + socket_});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  expectPrinted(waitForPrintedPdf(title));
}

// The document's copies and two-sided bits reach the print job as CUPS's "copies" and "sides".
TEST_F(CupsPrintTest, CopiesAndSidesReachThePrintJob) {
  qputenv("VEMO_VIEWER", "/bin/true");
  const QString title = uniqueTitle("CopiesCheck");
  const QString job = root_.path() + "/copies.vmc";
  ASSERT_TRUE(writeEngineJob(
      job.toStdString(),
      [](int16_t doc) {
        vpPrinterCopies(doc, 3);
        vpDuplex(doc, VP_DUPLEX_LONG_EDGE);
        vpText(doc, 1, 1, 0, "Copies");
      },
      0, 0, 2, 128, title.toUtf8().constData()));
  // CUPS's sample PostScript printer with its duplexer fitted, writing through cups-pdf.
  ASSERT_EQ(0, cupsTool("lpadmin", {"-p", "Duplex", "-v", "cups-pdf:/", "-E", "-m",
                                    "drv:///sample.drv/generic.ppd", "-o", "Option1=True"}))
      << log().toStdString();
  const ProcessResult r = runVemo({"-S", "Duplex," + job}, {"CUPS_SERVER=" + socket_});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  waitForPrintedPdf(title);  // the job has run its course

  // Every job the scheduler knows, with its name, copies and sides.
  http_t* http = httpConnect2(qPrintable(socket_), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              30000, nullptr);
  ASSERT_NE(nullptr, http);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               "ipp://localhost/printers/Duplex");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  // The job's name and options are private to the user who printed it.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  const char* const wanted[] = {"job-name", "copies", "sides"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  ASSERT_NE(nullptr, response) << cupsLastErrorString();
  int copies = 0;
  QString sides, names;
  QString name;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const QString attr = ippGetName(a) ? ippGetName(a) : "";
    if (attr == "job-name") name = ippGetString(a, 0, nullptr);
    names += name + " ";
    if (!name.contains(title)) continue;
    if (attr == "copies") copies = ippGetInteger(a, 0);
    if (attr == "sides") sides = ippGetString(a, 0, nullptr);
  }
  ippDelete(response);
  httpClose(http);
  EXPECT_EQ(3, copies) << names.toStdString();
  EXPECT_EQ(QString("two-sided-long-edge"), sides);
}

// Paper 0 is the paper the default printer's print dialog starts with: the default of cups-pdf's
// PPD (A4), or the paper the user chose for that printer (the print dialog agrees on both).
TEST_F(CupsPrintTest, PdfPagesAreOnTheDefaultPrintersPaper) {
  const QString job = engineJob("paper.vmc", uniqueTitle("PaperCheck"));
  const QString pdf = root_.path() + "/paper.pdf";
  const QString home = root_.path() + "/home";
  ASSERT_TRUE(QDir().mkpath(home + "/.cups"));
  const QStringList env{"CUPS_SERVER=" + socket_, "HOME=" + home};
  ProcessResult r = runVemo({"--pdf", pdf, job}, env);
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ(QSizeF(842, 595), pdfText(pdf).pageSizes.at(0));  // landscape

  ASSERT_TRUE(writeFile(home + "/.cups/lpoptions", "Default PDF media=A5\n"));
  r = runVemo({"--pdf", pdf, job}, env);
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  EXPECT_EQ(QSizeF(595, 420), pdfText(pdf).pageSizes.at(0));
}
