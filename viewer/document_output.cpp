/*
 * Writes a rendered document to files through StagedFiles. Each file is written by a callback that
 * returns an error text, and commit is called only when every callback succeeded; commit's result
 * then becomes the function's result. writePdf draws every page into one PdfPainter, starting each
 * page with its own layout. writePngs encodes each page at the given resolution into its own
 * numbered file.
 */
#include "viewer/document_output.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include "viewer/page_renderer.h"
#include "viewer/pdf_painter.h"
#include "viewer/staged_files.h"

namespace vemo::viewer {

QString writePdf(const PageRenderer& renderer, const QString& title, const QString& outPath) {
  StagedFiles output;
  const QString error = output.write(outPath, [&](QIODevice& device) -> QString {
    PdfPainter pdf(device, title);
    for (int i = 0; i < renderer.pageCount(); ++i) {
      pdf.newPage(renderer.pageLayout(i));
      renderer.render(pdf, i);
    }
    // A false result from finish becomes the error.
    return pdf.finish() ? QString() : outPath + ": cannot write the PDF file";
  });
  // When the callback fails, its error is returned and commit is never called.
  return error.isEmpty() ? output.commit() : error;
}

QString writePngs(const PageRenderer& renderer, const QString& folder, double dpi) {
  // Checked before mkpath, so that only a folder made by this call is removed on failure.
  const bool created = !QFileInfo::exists(folder);
  if (!QDir().mkpath(folder)) return folder + ": cannot create the folder";
  QString error;
  {
    // The block ends output's life before the folder may be removed below.
    StagedFiles output;
    // Stops at the first page that fails.
    for (int i = 0; i < renderer.pageCount() && error.isEmpty(); ++i) {
      const QString path =
          QDir(folder).filePath(QString("page-%1.png").arg(i + 1, 3, 10, QChar('0')));
      error = output.write(path, [&](QIODevice& device) -> QString {
        // Encoded in memory first: Qt's PNG writer loses a row buffer when the file it writes
        // to fails, as on a full disk.
        QByteArray png;
        QBuffer buffer(&png);
        const bool encoded = renderer.renderImage(i, dpi).save(&buffer, "PNG");
        // A short write counts as a failure.
        return encoded && device.write(png) == png.size() ? QString()
                                                          : path + ": cannot write the picture";
      });
    }
    if (error.isEmpty()) error = output.commit();
  }
  // rmdir removes only an empty folder.
  if (!error.isEmpty() && created) QDir().rmdir(folder);  // only when nothing is left in it
  return error;
}

}  // namespace vemo::viewer
