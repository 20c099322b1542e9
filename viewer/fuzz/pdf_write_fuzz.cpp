// Hostile jobs and fonts through the PDF writer: the input's first two bytes give the length of
// a font file that follows (none when 0); the rest is a job file. The font's glyphs are drawn
// with made-up clusters, then the job's pages are written, all into memory. Neither may crash,
// hang or run away with memory, and the file must be complete.
// Run the libFuzzer build with ASAN_OPTIONS=detect_leaks=0: Qt's font database keeps fontconfig
// patterns to the end, which the leak check reports at exit.
#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QRawFont>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "docengine/jobfile/job_reader.h"
#include "viewer/page_renderer.h"
#include "viewer/pdf_painter.h"

namespace {

void drawFont(vemo::viewer::PdfPainter& pdf, const QByteArray& bytes) {
  const QRawFont font(bytes, 24);
  if (!font.isValid()) return;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  vemo::viewer::RunText text;
  for (quint32 g = 0; g < 48; ++g) {
    glyphs.append(g * 7);  // beyond the glyph count too
    positions.append(QPointF(30.0 * g, g % 5 == 4 ? 40 : 0));
    text.clusters.append(g % 3 == 2 ? QString() : QString(QChar(0x41 + g % 26)));
  }
  text.spelledOut = "fuzz";
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  pdf.setPen(QColor(Qt::black));
  pdf.drawGlyphRun(QPointF(600, 600), run, &text);
  pdf.drawGlyphRun(QPointF(600, 1200), run, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pdf_write_fuzz";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  if (size < 2) return 0;
  const std::size_t fontSize = std::min<std::size_t>(size - 2, std::size_t{data[0]} << 8 | data[1]);
  const QByteArray font(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(fontSize));
  using namespace vemo::jobfile;
  JobReadResult read = readJobBytes(Bytes(data + 2 + fontSize, data + size), "fuzz.vmc",
                                    ReadMode::Finished);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  vemo::viewer::PdfPainter pdf(out, "fuzz");
  pdf.newPage(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
  if (!font.isEmpty()) drawFont(pdf, font);
  if (read.document) {
    const vemo::viewer::PageRenderer renderer(
        std::make_shared<const JobDocument>(std::move(*read.document)), "/nonexistent",
        QPageSize(QPageSize::Letter));
    for (int i = 0; i < renderer.pageCount() && i < 8; ++i) {
      pdf.newPage(renderer.pageLayout(i));
      renderer.render(pdf, i);
    }
  }
  if (!pdf.finish() || !out.data().endsWith("%%EOF\n")) std::abort();
  return 0;
}
