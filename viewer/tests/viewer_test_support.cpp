/*
 * Helpers for the viewer's tests. A job file is produced by calling the engine's vpStartDoc, then
 * a caller's drawing function, then vpEndDoc. runVemo starts the built program with an offscreen
 * platform and no reachable print server, feeds its standard input and collects its output and
 * exit code. pdfText and pdfPage read back a PDF the program wrote, through the external tools
 * pdftotext and pdftoppm, which are looked up by name.
 */
#include "viewer/tests/viewer_test_support.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "docengine/include/vemo32.h"

namespace vemo::viewer::testing {

bool writeEngineJob(const std::string& path, const std::function<void(int16_t doc)>& draw,
                    int16_t orientation, int16_t units, int16_t endMode, int16_t flags,
                    const char* title) {
  // A document number of zero or below means the engine refused: draw is then never called and
  // vpEndDoc is not reached.
  const int16_t doc = vpStartDoc(0, title, path.c_str(), units, 0, orientation, 0, flags);
  if (doc <= 0) {
    std::fprintf(stderr, "vpStartDoc(%s) returned %d\n", path.c_str(), doc);
    return false;
  }
  draw(doc);
  vpEndDoc(doc, endMode);
  return true;
}

// If the stream fails to open, nothing is written and nothing is reported. The temporary stream is
// flushed and closed at the end of the statement.
void writeBytes(const std::string& path, const jobfile::Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

ProcessResult runVemo(const QStringList& args, const QStringList& extraEnv, int timeoutMs,
                      const QByteArray& input) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // No printer unless a test brings its own: paper 0 is then Letter under en_US.
  env.insert("CUPS_SERVER", "/nonexistent/cups.sock");
  // Each entry is split at its first '=', and the value keeps any later '=' signs, e.g. "A=b=c"
  // sets A to "b=c". An entry without '=' sets an empty value.
  for (const QString& pair : extraEnv) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  process.setProcessEnvironment(env);
  process.start(VEMO_PROGRAM, args);
  // Input is written before waiting, and the channel is then closed, so a program that reads
  // standard input to its end sees end of file.
  process.write(input);
  process.closeWriteChannel();
  ProcessResult result;
  // On timeout the process is killed and reaped, and the result keeps exitCode -1 with empty out
  // and err.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  // A crash leaves exitCode at -1 even though out and err were read.
  if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
  return result;
}

PdfText pdfText(const QString& pdfPath) {
  QProcess process;
  process.start("pdftotext", {"-bbox", pdfPath, "-"});
  process.waitForFinished(30000);
  const QString html = QString::fromUtf8(process.readAllStandardOutput());
  PdfText text;
  static const QRegularExpression token(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith("<page")) {
      text.pageSizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
      continue;
    }
    // The page index is the number of pages seen so far minus one. Word text is taken as it
    // appears in the HTML, without decoding entities.
    text.words.push_back(PdfWord{static_cast<int>(text.pageSizes.size()) - 1,
                                 m.captured(3).toDouble(), m.captured(4).toDouble(),
                                 m.captured(5).toDouble(), m.captured(6).toDouble(),
                                 m.captured(7)});
  }
  return text;
}

const PdfWord* PdfText::find(const QString& text, int page) const {
  // The scan follows word order, so the first match on the earliest page wins.
  for (const PdfWord& w : words)
    if (w.text == text && (page < 0 || w.page == page)) return &w;
  return nullptr;
}

QImage pdfPage(const QString& pdfPath, int page) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("p");
  QProcess process;
  // pdftoppm numbers pages from 1. Equal -f and -l select a single page, and -singlefile names the
  // output exactly prefix plus ".png", with no page suffix.
  process.start("pdftoppm", {"-r", "72", "-f", QString::number(page + 1), "-l",
                             QString::number(page + 1), "-singlefile", "-png", pdfPath, prefix});
  process.waitForFinished(30000);
  // The image is read before dir goes out of scope and removes the folder. A failed run yields a
  // null image.
  return QImage(prefix + ".png");
}

}  // namespace vemo::viewer::testing
