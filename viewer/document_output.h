// Output of a whole document to files: PDF (with real, searchable text) and PNG pictures of the
// pages.
#pragma once

#include <QString>

namespace vemo::viewer {

class PageRenderer;

// Each returns an empty text on success, else a message naming what failed; a failure leaves
// no output behind, and an older output as it was.
QString writePdf(const PageRenderer& renderer, const QString& title, const QString& outPath);
// Writes page-001.png, page-002.png, ... into folder (created when missing).
QString writePngs(const PageRenderer& renderer, const QString& folder, double dpi);

}  // namespace vemo::viewer
