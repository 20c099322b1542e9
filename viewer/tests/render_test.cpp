// Job files written through the engine's calls, rendered by `vemo --pdf` / `--png`, read back
// with poppler.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"
#include "viewer/command_line.h"
#include "viewer/job_text.h"
#include "viewer/tests/viewer_test_support.h"

using namespace vemo::viewer::testing;
using namespace vemo::jobfile;

namespace {

constexpr double kTolerance = 0.6;  // points

// Gives each test its own temporary folder, and gtest builds a fresh fixture for every test, so
// names such as out.pdf can repeat across tests without clashing.
class RenderTest : public ::testing::Test {
 protected:
  // Same file as path(), but as a std::string for writeEngineJob and the engine calls, while
  // path() feeds runVemo and Qt.
  std::string job(const char* name) const { return dir_.filePath(name).toStdString(); }
  QString path(const char* name) const { return dir_.filePath(name); }

  // Renders the job to a PDF and reads its text back.
  PdfText renderPdf(const std::string& jobPath, const char* pdfName = "out.pdf") {
    const ProcessResult r = runVemo({"--pdf", path(pdfName), QString::fromStdString(jobPath)});
    // EXPECT rather than ASSERT, so the PDF is still read back and the caller's own checks report
    // what is missing.
    EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
    return pdfText(path(pdfName));
  }

  QTemporaryDir dir_;
};

// The page image is rendered at 72 dpi, one pixel per point, so inches times 72 give the pixel;
// the cast truncates, so (2, 1.5) reads pixel (144, 108).
QColor pixel(const QImage& image, double xInches, double yInches) {
  return image.pixelColor(static_cast<int>(xInches * 72), static_cast<int>(yInches * 72));
}

// Ink of a dark colour somewhere in the area (antialiased thin lines are grey).
bool anyDark(const QImage& image, QRect area) {
  // Both bounds are inclusive, because QRect's right() and bottom() are its last column and row,
  // so QRect(x, y, 4, 4) scans 16 pixels; a grey level under 200 counts as ink.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 200) return true;
  return false;
}

// Pictures pass through the PDF's image compression, which may move a channel by a step or two.
bool near(QColor expected, QColor actual) {
  // Each channel may differ by at most 3 of 255; a single channel off by 4 fails the whole colour.
  return std::abs(expected.red() - actual.red()) <= 3 &&
         std::abs(expected.green() - actual.green()) <= 3 &&
         std::abs(expected.blue() - actual.blue()) <= 3;
}

}  // namespace

// Coordinates are inches, and PDF points are inches times 72; alignment 0 puts the left end at x,
// 1 centres the text on x and 2 puts its right end there.
TEST_F(RenderTest, ReportTextLandsWhereTheCallsPutIt) {
  ASSERT_TRUE(writeEngineJob(job("schedule.vmc"), [](int16_t doc) {
    vpRect(doc, 0.75f, 0.5f, 10.25f, 1.76f, 0.65f, 65280, 0);
    vpFont(doc, 1, 16, 0, "Arial");
    vpText(doc, 5.5f, 0.59f, 1, "Marlowen");
    vpFont(doc, 0, 9, 0, "Arial");
    vpText(doc, 2.51f, 2.075f, 2, "125.00");
    vpText(doc, 0.8f, 2.075f, 0, "Visa");
    vpText(doc, 9.65f, 8, 0, "page");
    vpPageNo(doc, 10, 8, 0, 0);
    vpPageCount(doc, 10.5f, 8, 0, 0);
    vpNewPage(doc, 0, 1, 0);
    vpPageNo(doc, 10, 8, 2, 0);
  }));
  const PdfText pdf = renderPdf(job("schedule.vmc"));
  // Two pages, because vpNewPage started a second one.
  ASSERT_EQ(2u, pdf.pageSizes.size());
  // Paper 0 without a printer is Letter under en_US; orientation 1 is landscape.
  EXPECT_EQ(QSizeF(792, 612), pdf.pageSizes[0]);

  const PdfWord* title = pdf.find("Marlowen");
  ASSERT_TRUE(title);
  EXPECT_NEAR(5.5 * 72, (title->xMin + title->xMax) / 2, kTolerance);  // centred on x
  EXPECT_NEAR(0.59 * 72, title->yMin, kTolerance);                     // y is the line's top
  const PdfWord* amount = pdf.find("125.00");
  ASSERT_TRUE(amount);
  EXPECT_NEAR(2.51 * 72, amount->xMax, kTolerance);  // right end at x
  EXPECT_NEAR(2.075 * 72, amount->yMin, kTolerance);
  const PdfWord* label = pdf.find("Visa");
  ASSERT_TRUE(label);
  EXPECT_NEAR(0.8 * 72, label->xMin, kTolerance);

  // find takes a zero-based page index; the page number on the first page is "1", left aligned at
  // x = 10 inches, which is 720 points.
  const PdfWord* number1 = pdf.find("1", 0);
  ASSERT_TRUE(number1);
  EXPECT_NEAR(720, number1->xMin, kTolerance);
  // The page count is the two pages written, placed at 10.5 inches, which is 756 points.
  const PdfWord* count = pdf.find("2", 0);
  ASSERT_TRUE(count);
  EXPECT_NEAR(756, count->xMin, kTolerance);
  const PdfWord* number2 = pdf.find("2", 1);
  // On page 2 the number uses alignment 2, so its right end rather than its left sits at 720.
  ASSERT_TRUE(number2);
  EXPECT_NEAR(720, number2->xMax, kTolerance);  // alignment 2 on page 2
}

// The expected positions show that this document's coordinates are centimetres: 2.54 cm is one
// inch, so (2.54, 5.08) lands at 72 and 144 points.
TEST_F(RenderTest, CentimetreDocumentsAndPaperNumbersAreHonoured) {
  ASSERT_TRUE(writeEngineJob(
      job("metric.vmc"),
      [](int16_t doc) {
        vpText(doc, 2.54f, 5.08f, 0, "Metric");
        vpNewPage(doc, 9, 1, 0);  // A4 landscape
        vpText(doc, 2.54f, 2.54f, 0, "Second");
      },
      0, 1));
  const PdfText pdf = renderPdf(job("metric.vmc"));
  ASSERT_EQ(2u, pdf.pageSizes.size());
  EXPECT_EQ(QSizeF(612, 792), pdf.pageSizes[0]);
  // The second page is A4 landscape, 842 by 595 points, while the first stays US Letter portrait,
  // 612 by 792.
  EXPECT_EQ(QSizeF(842, 595), pdf.pageSizes[1]);
  const PdfWord* metric = pdf.find("Metric");
  ASSERT_TRUE(metric);
  EXPECT_NEAR(72, metric->xMin, kTolerance);
  EXPECT_NEAR(144, metric->yMin, kTolerance);
  // Only presence is checked on the second page.
  ASSERT_TRUE(pdf.find("Second", 1));
}

TEST_F(RenderTest, FontSpacingWidensTextAndAlignmentStillHolds) {
  ASSERT_TRUE(writeEngineJob(job("spacing.vmc"), [](int16_t doc) {
    vpFontSpacing(doc, 10);
    vpText(doc, 4, 1, 2, "ABC");
    vpText(doc, 4, 2, 1, "ABC");
  }));
  const PdfText pdf = renderPdf(job("spacing.vmc"));
  // Each character stands alone, 10 points after the one before.
  std::vector<const PdfWord*> right, centred;
  // Splits the words by line: the right-aligned text sits at 1 inch (72 points) and the centred
  // text at 2 inches (144), so 100 falls between them; the indexes below assume each line's words
  // come left to right.
  for (const PdfWord& w : pdf.words) (w.yMin < 100 ? right : centred).push_back(&w);
  ASSERT_EQ(3u, right.size());
  ASSERT_EQ(3u, centred.size());
  // Right alignment at x = 4 inches puts the last letter's right end at 288 points, with the
  // spacing counted in the width.
  EXPECT_NEAR(288, right[2]->xMax, kTolerance);
  // The gap between A's right end and B's left end is the 10-point spacing, within one point.
  EXPECT_NEAR(10, right[1]->xMin - right[0]->xMax, 1);
  // The midpoint of the first letter's left end and the last letter's right end is the centre, 288
  // points.
  EXPECT_NEAR(288, (centred[0]->xMin + centred[2]->xMax) / 2, kTolerance);
}

TEST_F(RenderTest, ShapesTurnedAndClippedTextShowInTheirColoursAndPlaces) {
  ASSERT_TRUE(writeEngineJob(
      job("shapes.vmc"),
      [](int16_t doc) {
        vpRect(doc, 1, 1, 3, 2, 4, 0x0000FF, 0x000000);     // red inside, black outline
        vpEllipse(doc, 4, 1, 6, 2, 1, 0xFF0000, 0x000000);  // blue inside
        vpLine(doc, 1, 3, 5, 3, 6, 0x00FF00);               // green, 6 points wide
        vpPie(doc, 1, 4, 3, 6, 3, 5, 2, 4, 0x00FFFF);       // yellow upper right quarter
        vpArc(doc, 4, 4, 6, 6, 6, 5, 4, 5);                 // upper half circle
        vpFont(doc, 0, 20, 0, "Arial");
        vpAngleText(doc, 1, 9, 90, "Upward");
        vpClipText(doc, 1, 7, 1, 0, "WWWWWWWWWWWWWWWWWWWW");
      },
      0));
  // Rendered with runVemo directly, since this test checks pixels, not text.
  const ProcessResult r = runVemo({"--pdf", path("shapes.pdf"), path("shapes.vmc")});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  // The 612 by 792 size of a Letter page confirms that pdfPage rasterises at 72 dpi, so pixel()
  // can map inches straight to pixels.
  const QImage page = pdfPage(path("shapes.pdf"), 0);
  ASSERT_EQ(QSize(612, 792), page.size());

  // Colours are 0x00BBGGRR, so 0x0000FF is red; the rectangle spans x from 1 to 3 inches, so x = 2
  // is inside its fill and x = 1 lies on its left edge, under the outline.
  EXPECT_EQ(QColor(255, 0, 0), pixel(page, 2, 1.5));  // colour 1 fills
  EXPECT_EQ(QColor(0, 0, 0), pixel(page, 1, 1.5));    // colour 2 draws the 4-point outline
  EXPECT_EQ(QColor(0, 0, 255), pixel(page, 5, 1.5));
  // The line runs at y = 3 inches, which is 216 points; 3.03 inches is 218.16 points, within the
  // 3-point half width, and 3.1 inches is 223.2, beyond it.
  EXPECT_EQ(QColor(0, 255, 0), pixel(page, 3, 3.03));     // inside the 6-point line
  EXPECT_EQ(QColor(255, 255, 255), pixel(page, 3, 3.1));  // beyond its half width
  // The pie's box (1,4)-(3,6) has its centre at (2,5), and its rays run from (3,5) to (2,4), so
  // 0x00FFFF (yellow) fills the upper right quarter; (2.4, 4.6) lies inside it and (1.6, 5.4),
  // lower left, stays white.
  EXPECT_EQ(QColor(255, 255, 0), pixel(page, 2.4, 4.6));
  EXPECT_EQ(QColor(255, 255, 255), pixel(page, 1.6, 5.4));
  // The arc's box (4,4)-(6,6) has its centre at (5,5) and a radius of one inch; running from (6,5)
  // to (4,5) it draws the upper half, so its top at (5,4) shows ink and its bottom at (5,6) shows
  // none.
  EXPECT_TRUE(anyDark(page, QRect(5 * 72 - 2, 4 * 72 - 2, 4, 4)));   // top of the arc
  EXPECT_FALSE(anyDark(page, QRect(5 * 72 - 2, 6 * 72 - 3, 4, 4)));  // no lower half

  // Turned 90 degrees about its origin: the text runs upwards from (1, 9), right of x = 1.
  EXPECT_TRUE(anyDark(page, QRect(72, 9 * 72 - 60, 30, 55)));
  // Nothing lies below the origin at y = 9 inches.
  EXPECT_FALSE(anyDark(page, QRect(72, 9 * 72 + 2, 30, 40)));
  // Nothing lies left of x = 1 inch either, so the text turned about its origin rather than about
  // its centre.
  EXPECT_FALSE(anyDark(page, QRect(40, 9 * 72 - 60, 30, 55)));
  // Clipped to its one-inch column.
  EXPECT_TRUE(anyDark(page, QRect(72, 7 * 72, 72, 20)));
  // A 300-pixel strip starting one pixel past x = 2 inches must stay empty, though twenty W's at
  // 20 points would run well past one inch.
  EXPECT_FALSE(anyDark(page, QRect(2 * 72 + 1, 7 * 72, 300, 20)));
}

// Every record kind in one file, written through the engine's calls.
TEST_F(RenderTest, EveryRecordKindRenders) {
  // Three one-colour PNGs in the job's folder, each placed by a different call so that its colour
  // shows which path drew it.
  const QString red = path("red.png"), blue = path("blue.png"), green = path("green.png");
  for (const auto& [file, colour] : {std::pair{red, Qt::red}, {blue, Qt::blue}, {green, Qt::green}})
    writeBytes(file.toStdString(), pngOf(colour));

  ASSERT_TRUE(writeEngineJob(
      job("every.vmc"),
      [&](int16_t doc) {
        // Every record kind appears at least once; most only have to render without failing, and a
        // few are checked below by text or pixel.
        vpText(doc, 1, 0.5f, 0, "Every");
        vpChangeWords(doc, 20, "Weiter");
        vpAngleText(doc, 1, 9, 45, "Slanted");
        vpPageNo(doc, 7, 10, 2, 0);
        vpLine(doc, 1, 3, 5, 3, 1, 0);
        vpRect(doc, 1, 4, 2, 5, 1, 0xCCCCCC, 0);
        vpFont(doc, 3, 12, 0x0000FF, "Arial");
        vpGraphic(doc, 5, 1, 6, 2, green.toUtf8().constData());
        // vpEmbedGraphic and vpDrawGraphic return 1 when the picture is placed.
        EXPECT_EQ(1, vpEmbedGraphic(doc, 1, 1, 2, 2, red.toUtf8().constData()));
        vpSetScreenOptions(doc, 10, 10, 800, 600, 0);
        vpSetEMailOptions(doc, "a@b", "", "subject", "body", "", "", 0, 0);
        vpSetFaxOptions(doc, "", "", "555", "", "", 0);
        vpClipText(doc, 3, 6, 2, 1, "Clipped");
        // vpAddGraphic stores the picture once and returns a handle, which vpDrawGraphic uses both
        // on this page and on the next.
        const int32_t stored = vpAddGraphic(doc, blue.toUtf8().constData());
        EXPECT_EQ(1, vpDrawGraphic(doc, stored, 3, 1, 4, 2));
        vpStretchMode(doc, VP_STRETCH_FILL_FAST);
        vpEllipse(doc, 4, 4, 5, 5, 1, 0xCCCCCC, 0);
        vpFontSpacing(doc, 2);
        vpPageCount(doc, 7.5f, 10, 0, 0);
        vpArc(doc, 4, 7, 5, 8, 5, 7.5f, 4, 7.5f);
        vpPie(doc, 6, 7, 7, 8, 7, 7.5f, 6, 7.5f, 0x00FFFF);
        vpBookmark(doc, "First");
        vpNewPage(doc, 0, 1, 0);
        EXPECT_EQ(1, vpDrawGraphic(doc, stored, 1, 1, 2, 2));
        vpText(doc, 1, 3, 0, "Again");
      },
      0));

  const PdfText pdf = renderPdf(job("every.vmc"), "every.pdf");
  ASSERT_EQ(2u, pdf.pageSizes.size());
  EXPECT_TRUE(pdf.find("Every", 0));
  EXPECT_TRUE(pdf.find("Again", 1));
  // "1" is the page number that vpPageNo placed.
  EXPECT_TRUE(pdf.find("1", 0));
  const QImage page = pdfPage(path("every.pdf"), 0);
  EXPECT_TRUE(near(QColor(255, 0, 0), pixel(page, 1.5, 1.5)));  // embedded
  EXPECT_TRUE(near(QColor(0, 0, 255), pixel(page, 3.5, 1.5)));  // stored and placed
  EXPECT_TRUE(near(QColor(0, 255, 0), pixel(page, 5.5, 1.5)));  // by file name beside the job file
  // The pie's box (6,7)-(7,8) has its centre at (6.5, 7.5); running from (7, 7.5) to (6, 7.5) it
  // fills the upper half, so (6.7, 7.3) is inside. It is vector drawing, not a compressed picture,
  // so it is compared exactly.
  EXPECT_EQ(QColor(255, 255, 0), pixel(page, 6.7, 7.3));        // pie
  // Page 2 draws the stored blue picture again, so the handle stays valid after vpNewPage.
  EXPECT_TRUE(near(QColor(0, 0, 255), pixel(pdfPage(path("every.pdf"), 1), 1.5, 1.5)));
}

// A 2:1 picture (red left half, blue right half) in a 2 x 2 inch box in each stretch mode.
TEST_F(RenderTest, StretchModesPlaceThePictureAsDocumented) {
  // Red on the left 100 columns, blue on the right 100.
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::red);
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x) wide.setPixelColor(x, y, Qt::blue);
  // 3937 dots per metre is 100 dpi (3937 / 39.37), so the 200 by 100 pixel picture measures 2 by 1
  // inches at natural size.
  wide.setDotsPerMeterX(3937);  // 100 dpi: two inches by one at natural size
  wide.setDotsPerMeterY(3937);
  ASSERT_TRUE(wide.save(path("wide.png")));
  // broken.png holds plain text, to show that an unreadable picture is reported but does not stop
  // the render.
  const std::string broken = "not a picture at all";
  writeBytes(path("broken.png").toStdString(), Bytes(broken.begin(), broken.end()));
  ASSERT_TRUE(writeEngineJob(
      job("stretch.vmc"),
      [&](int16_t doc) {
        const int32_t picture = vpAddGraphic(doc, path("wide.png").toUtf8().constData());
        for (int32_t mode : {VP_STRETCH_FILL, VP_STRETCH_FIT, VP_STRETCH_CROP}) {
          // The case coordinates below expect boxes at x = 0.5, 3 and 5.5 inches, which is what
          // FILL, FIT and CROP give as 0, 1 and 2.
          const float left = 0.5f + 2.5f * static_cast<float>(mode);
          vpStretchMode(doc, mode);
          vpDrawGraphic(doc, picture, left, 1, left + 2, 3);
        }
        vpStretchMode(doc, VP_STRETCH_ACTUAL);
        vpDrawGraphic(doc, picture, 0.5f, 4, 1.5f, 6);  // one inch wide: cut to it
        vpStretchMode(doc, VP_STRETCH_FILL);
        vpGraphic(doc, 3, 4, 5, 6, path("broken.png").toUtf8().constData());
      },
      0));
  // --png writes one file per page into the folder named here.
  const ProcessResult r = runVemo({"--png", path("stretch"), path("stretch.vmc")});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  // The unreadable picture is reported on stderr, while the run still exits 0.
  EXPECT_TRUE(r.err.contains("broken.png: the picture cannot be read")) << r.err.toStdString();
  const QImage page(path("stretch/page-001.png"));  // 150 dpi
  // 150 pixels per inch, truncated: at(1.0, 1.1) reads pixel (150, 165).
  auto at = [&](double x, double y) { return page.pixelColor(int(x * 150), int(y * 150)); };
  const QColor white(255, 255, 255), r1(255, 0, 0), b1(0, 0, 255);
  struct {
    const char* mode;
    double x, y;
    QColor colour;
  } cases[] = {
      {"fill: left half red to the top", 1.0, 1.1, r1},
      {"fill: right half blue to the bottom", 2.0, 2.9, b1},
      {"fit: blank above the centred band", 4.0, 1.2, white},
      {"fit: red in the band", 3.3, 2.0, r1},
      {"fit: blank below it", 4.0, 2.8, white},
      {"crop: covers the box top to bottom", 5.7, 1.1, r1},
      {"crop: blue on the right", 7.3, 2.9, b1},
      {"actual: red from the corner", 0.6, 4.1, r1},
      {"actual: its red half fills the inch", 1.4, 4.9, r1},
      {"actual: the blue half is cut away", 1.7, 4.5, white},
      {"actual: blank below one inch", 1.0, 5.2, white},
      {"broken: an empty box", 4.0, 5.0, white},
  };
  // Fit scales the 2:1 picture to 2 by 1 inches, centred in the 2-inch box from y = 1.5 to 2.5.
  // Crop scales it to 4 by 2 and centres it, so it spans x = 4.5 to 8.5, red up to 6.5. Actual
  // keeps it at 2 by 1 from (0.5, 4) and cuts it at the box's right edge, x = 1.5.
  for (const auto& c : cases) EXPECT_EQ(c.colour, at(c.x, c.y)) << c.mode;
  // The broken picture's box (3,4)-(5,6) still shows a dark left edge at pixel 450; the strip
  // starts 10 pixels below its top corner.
  EXPECT_TRUE(anyDark(page, QRect(3 * 150 - 2, 4 * 150 + 10, 5, 200)));  // its outline
}

TEST_F(RenderTest, LockedDocumentsRenderOnlyWithTheirPassword) {
  ASSERT_TRUE(writeEngineJob(job("locked.vmc"), [](int16_t doc) {
    vpSetPassword(doc, "tiger 7");
    vpText(doc, 1, 1, 0, "Secret");
  }));
  const ProcessResult none = runVemo({"--pdf", path("locked.pdf"), path("locked.vmc")});
  // Exit code 4 serves both for a missing password and for a wrong one.
  EXPECT_EQ(4, none.exitCode);
  EXPECT_TRUE(none.err.contains("locked; give its password with --password"))
      << none.err.toStdString();
  const ProcessResult wrong =
      runVemo({"--password", "tiger", "--pdf", path("locked.pdf"), path("locked.vmc")});
  EXPECT_EQ(4, wrong.exitCode);
  EXPECT_TRUE(wrong.err.contains("the password is not correct")) << wrong.err.toStdString();
  // Neither refused run leaves a PDF behind.
  EXPECT_FALSE(QFile::exists(path("locked.pdf")));
  const ProcessResult right =
      runVemo({"--password", "tiger 7", "--pdf", path("locked.pdf"), path("locked.vmc")});
  ASSERT_EQ(0, right.exitCode) << right.err.toStdString();
  EXPECT_TRUE(pdfText(path("locked.pdf")).find("Secret"));
  // With "--password -" the password is read from standard input; " tiger 7" is accepted, so the
  // leading space is dropped while the inner one is kept.
  const ProcessResult piped = runVemo(
      {"--password", "-", "--png", path("locked"), path("locked.vmc")}, {}, 60000, " tiger 7\n");
  EXPECT_EQ(0, piped.exitCode) << piped.err.toStdString();
  EXPECT_TRUE(QFile::exists(path("locked/page-001.png")));
  // A line typed on another system ends with CR LF; a stream without end is refused quickly.
  const ProcessResult crlf = runVemo(
      {"--password", "-", "--pdf", path("crlf.pdf"), path("locked.vmc")}, {}, 60000, "tiger 7\r\n");
  EXPECT_EQ(0, crlf.exitCode) << crlf.err.toStdString();
  const ProcessResult endless =
      runVemo({"--password", "-", "--pdf", path("endless.pdf"), path("locked.vmc")}, {}, 60000,
              QByteArray(4 << 20, '\0'));
  EXPECT_EQ(2, endless.exitCode);
  EXPECT_TRUE(endless.err.contains("longer than 1024 bytes")) << endless.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("endless.pdf")));
}

TEST_F(RenderTest, BadFilesAreRefusedWithAClearMessageAndNoOutput) {
  ASSERT_TRUE(writeEngineJob(job("good.vmc"), [](int16_t doc) { vpText(doc, 1, 1, 0, "Good"); }));
  QFile file(path("good.vmc"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes of a valid job; each case below spoils a copy of them.
  const QByteArray good = file.readAll();
  // The engine's document: header, NewPage 260, Font 272, FontSpacing 291, Text 301.
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> spoil;
    const char* message;
  };
  // truncate(200) stops short of the 260-byte header, and truncate(305) ends four bytes into the
  // Text record that starts at 301. Positions in messages count from 1, so code 99 at byte index
  // 301 is reported at position 302.
  const std::vector<Case> cases = {
      {"truncated", [](QByteArray& b) { b.truncate(200); }, "shorter than the 260-byte job header"},
      {"cut in a record", [](QByteArray& b) { b.truncate(305); }, "runs past the end of the file"},
      {"unknown code", [](QByteArray& b) { b[301] = 99; },
       "unknown record code 99 at position 302"},
      {"absurd length",
       [](QByteArray& b) {
         // The two bytes 0x30 and 0x75, read low byte first, form 0x7530 = 30000, the length the
         // expected message names.
         b[313] = char(0x30);
         b[314] = char(0x75);
       },
       "declares 30000 bytes"},
      {"page table outside", [](QByteArray& b) { b[148 + 3] = 0x40; }, "page table position"},
      {"not a job file", [](QByteArray& b) { b = QByteArray(400, 'x'); }, "format version"},
  };
  for (const Case& c : cases) {
    // Each case starts again from the good bytes, so one spoil never carries into the next.
    QByteArray bytes = good;
    c.spoil(bytes);
    const QString jobPath = path("bad.vmc");
    QFile out(jobPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    // Removing any earlier bad.pdf keeps the check for no output meaningful in every case.
    QFile::remove(path("bad.pdf"));
    const ProcessResult r = runVemo({"--pdf", path("bad.pdf"), jobPath});
    EXPECT_EQ(1, r.exitCode) << c.name;  // refused, not crashed
    EXPECT_TRUE(r.err.contains(jobPath + ": ")) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("bad.pdf"))) << c.name;
  }
  // A missing job file also gives exit 1, with the path and "cannot open".
  const ProcessResult missing = runVemo({"--pdf", path("x.pdf"), path("none.vmc")});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_TRUE(missing.err.contains(path("none.vmc") + ": cannot open"))
      << missing.err.toStdString();
  // --pdf without a job file is a usage error, exit 2.
  const ProcessResult usage = runVemo({"--pdf"});
  EXPECT_EQ(2, usage.exitCode);
  EXPECT_TRUE(usage.err.contains("usage: vemo")) << usage.err.toStdString();
}

TEST_F(RenderTest, PngPagesAtTheirPaperSize) {
  ASSERT_TRUE(writeEngineJob(job("png.vmc"), [](int16_t doc) {
    // Line width 0 and fill 0x0000FF, which is red in the 0x00BBGGRR order.
    vpRect(doc, 1, 1, 2, 2, 0, 0x0000FF, 0x0000FF);
    // Orientation 0 makes the second page portrait, which is what the size check on page-002 below
    // confirms.
    vpNewPage(doc, 0, 0, 0);
  }));
  const ProcessResult r = runVemo({"--png", path("pages"), path("png.vmc")});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  const QImage first(path("pages/page-001.png"));
  // 11 by 8.5 inches at 150 dpi; pixel (225, 225) is 1.5 inches in, inside the square (1,1)-(2,2).
  EXPECT_EQ(QSize(1650, 1275), first.size());  // Letter landscape at 150 dpi
  EXPECT_EQ(QColor(255, 0, 0), first.pixelColor(225, 225));
  EXPECT_EQ(QSize(1275, 1650), QImage(path("pages/page-002.png")).size());
  EXPECT_TRUE(QFile::exists(path("png.vmc")));  // output for scripts keeps the job file
}

// The viewer must read a text exactly as the engine measured it: UTF-8 where the bytes are UTF-8,
// Windows-1252 byte by byte where they are not, even within one text.
TEST(JobText, DecodesByteForByteAsTheEngineMeasures) {
  // "\xC3\xA9" is valid UTF-8 and becomes é, while a lone 0xE9 is not, so it is read as
  // Windows-1252. 0x80 is the euro sign in Windows-1252, and 0x81 has no character there, so it
  // becomes U+0081. The literal is split before "5" because "\x805" would read as one hex escape.
  const struct {
    std::string bytes;
    QString shown;
  } cases[] = {
      {"Caf\xC3\xA9", QStringLiteral(u"Caf\u00E9")},
      {"Caf\xE9", QStringLiteral(u"Caf\u00E9")},
      {"\xC3\xA9 costs \x80"
       "5",
       QStringLiteral(u"\u00E9 costs \u20AC5")},
      {"\x81", QStringLiteral(u"\u0081")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, vemo::viewer::jobText(c.bytes)) << c.bytes;
}

// A self-contained file started without arguments previews the document it carries; the same
// file given to --png renders it.
TEST_F(RenderTest, SelfContainedFileOpensTheDocumentItCarries) {
  ASSERT_TRUE(writeEngineJob(
      job("carried.vmc"), [](int16_t doc) { vpRect(doc, 1, 1, 2, 2, 0, 0x00FF00, 0x00FF00); }, 0));
  // A program file of 3000 'P' bytes. vpSelfExtract joins the job to it and writes the result to
  // out, returning 0 on success.
  writeBytes(path("program").toStdString(), Bytes(3000, 'P'));
  const QString out = path("carried-doc");
  ASSERT_EQ(0, vpSelfExtract(job("carried.vmc").c_str(), path("program").toUtf8().constData(),
                             out.toUtf8().constData(), ""));
  // The program alone carries no document, so parsing with it as the program path yields no
  // command.
  EXPECT_FALSE(vemo::viewer::carriesDocument(path("program")));
  // An empty argument list, with out as the running program's own path, turns into a preview of
  // the document that out carries.
  const auto parsed = vemo::viewer::parseCommandLine({}, out);
  ASSERT_TRUE(parsed.command);
  EXPECT_EQ(vemo::viewer::ViewerAction::Preview, parsed.command->action);
  EXPECT_EQ(out, parsed.command->jobPath);
  EXPECT_FALSE(vemo::viewer::parseCommandLine({}, path("program")).command);

  const ProcessResult r = runVemo({"--png", path("carried"), out});
  ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
  // The square is green; pixel 225 is 1.5 inches at 150 dpi, inside it.
  EXPECT_EQ(QColor(0, 255, 0), QImage(path("carried/page-001.png")).pixelColor(225, 225));
}
