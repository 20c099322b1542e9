// Shared by the viewer's tests: job files written through the engine's calls, the vemo program
// run as a process, and what poppler reads back from its PDF.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "docengine/jobfile/job_records.h"

namespace vemo::viewer::testing {

// Writes a job file at path through vpStartDoc ... vpEndDoc; draw gets the document number.
// endMode is passed to vpEndDoc (VP_END_NO_VIEWER keeps the file and starts nothing).
// Returns false (and says why on stderr) when the engine refused to start the document.
bool writeEngineJob(const std::string& path, const std::function<void(int16_t doc)>& draw,
                    int16_t orientation = 1, int16_t units = 0, int16_t endMode = 2,
                    int16_t flags = 128, const char* title = "Payment Schedule");

// Writes bytes to path.
void writeBytes(const std::string& path, const jobfile::Bytes& bytes);

struct ProcessResult {
  int exitCode = -1;  // -1 when it crashed or did not finish
  QString out;
  QString err;
};
// Runs the built vemo with args (offscreen), waiting up to timeoutMs; input goes to its
// standard input.
ProcessResult runVemo(const QStringList& args, const QStringList& extraEnv = {},
                      int timeoutMs = 60000, const QByteArray& input = {});

struct PdfWord {
  int page = 0;  // 0-based
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  QString text;
};
struct PdfText {
  std::vector<QSizeF> pageSizes;  // points
  std::vector<PdfWord> words;
  // The first word with this text (on page `page` unless -1), or nullptr.
  const PdfWord* find(const QString& text, int page = -1) const;
};
// The words of a PDF with their boxes in points, through pdftotext -bbox.
PdfText pdfText(const QString& pdfPath);
// Page `page` (0-based) of a PDF as pixels at 72 dpi (1 pixel = 1 point), through pdftoppm.
QImage pdfPage(const QString& pdfPath, int page);

}  // namespace vemo::viewer::testing
