// The viewer's own PDF writer: a page looks as QPdfWriter draws it, texts are real text in
// embedded fonts, and glyphs of a font it cannot carry are still drawn.
#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"
#include "viewer/document_output.h"
#include "viewer/page_renderer.h"
#include "viewer/pdf_file.h"
#include "viewer/pdf_painter.h"
#include "viewer/tests/viewer_test_support.h"

using namespace vemo::viewer;
using namespace vemo::viewer::testing;

namespace {

QString pdffonts(const QString& pdf) {
  QProcess p;
  p.start("pdffonts", {pdf});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class PdfWriterTest : public QObject {
  Q_OBJECT

  QString path(const char* name) const { return m_dir.filePath(name); }
  PageRenderer renderer(const char* job) const {
    vemo::jobfile::JobReadResult read = vemo::jobfile::readJobFile(path(job).toStdString());
    if (!read.document) qFatal("%s", read.error.c_str());
    return PageRenderer(std::make_shared<const vemo::jobfile::JobDocument>(std::move(*read.document)),
                        m_dir.path(), QPageSize(QPageSize::Letter));
  }

  QTemporaryDir m_dir;

 private slots:
  // Every kind of drawing, as Qt's own PDF writer draws it: the same pixels, the same words
  // in the same places.
  void aPageLooksAsOnScreen() {
    QImage halfClear(40, 40, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) halfClear.setPixelColor(x, y, Qt::magenta);
    QVERIFY(halfClear.save(path("half.png")));
    QVERIFY(writeEngineJob(
        path("page.vmc").toStdString(),
        [&](int16_t doc) {
          vpFont(doc, 1, 24, 0, "Arial");
          vpText(doc, 4.25f, 0.5f, 1, "Payment Schedule AVAWAY");
          vpFont(doc, 0, 12, 0x0000FF, "Liberation Serif");
          vpText(doc, 7.5f, 1.2f, 2, "$1,234.56 right");
          vpFont(doc, 4 | 8, 14, 0, "Arial");  // underlined and struck out
          vpText(doc, 1, 1.6f, 0, "Underlined and struck");
          vpFont(doc, 0, 12, 0, "Arial");
          vpFontSpacing(doc, 3);
          vpText(doc, 1, 2.1f, 0, "Spaced");
          vpFontSpacing(doc, 0);
          vpRect(doc, 1, 2.6f, 3, 3.6f, 4, 0x0000FF, 0x000000);
          vpEllipse(doc, 4, 2.6f, 6, 3.6f, 1, 0xFF0000, 0x000000);
          vpLine(doc, 1, 4, 7, 4.5f, 6, 0x00FF00);
          vpPie(doc, 1, 5, 3, 7, 3, 6, 2, 5, 0x00FFFF);
          vpArc(doc, 4, 5, 6, 7, 6, 6, 4, 6);
          vpFont(doc, 0, 20, 0, "Arial");
          vpAngleText(doc, 7, 9, 30, "Turned");
          vpClipText(doc, 1, 7.5f, 1.5f, 0, "WWWWWWWWWWWWWWWWWWWW");
          vpGraphic(doc, 4, 7.5f, 6, 9.5f, path("half.png").toUtf8().constData());
        },
        0));
    const PageRenderer pages = renderer("page.vmc");
    QCOMPARE(writePdf(pages, "page", path("page.pdf")), QString());
    {
      QPdfWriter qt(path("qt.pdf"));
      qt.setResolution(PdfPainter::kResolution);
      qt.setPageLayout(pages.pageLayout(0));
      QPainter painter(&qt);
      pages.render(painter, 0);
    }
    // Only antialiasing may differ, where an edge falls across a pixel.
    const QImage mine = pdfPage(path("page.pdf"), 0), theirs = pdfPage(path("qt.pdf"), 0);
    QCOMPARE(mine.size(), theirs.size());
    int differing = 0;
    for (int y = 0; y < mine.height(); ++y)
      for (int x = 0; x < mine.width(); ++x) {
        const QColor p = mine.pixelColor(x, y), q = theirs.pixelColor(x, y);
        differing += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                               std::abs(p.blue() - q.blue())}) > 85;
      }
    QVERIFY2(differing <= 4, qPrintable(QString::number(differing)));
    // The same words in the same boxes (a turned word's letters come in either order).
    auto words = [](const QString& pdf) {
      std::vector<PdfWord> list = pdfText(pdf).words;
      std::sort(list.begin(), list.end(), [](const PdfWord& l, const PdfWord& r) {
        return std::tie(l.text, l.xMin) < std::tie(r.text, r.xMin);
      });
      return list;
    };
    const std::vector<PdfWord> ours = words(path("page.pdf")), qts = words(path("qt.pdf"));
    QCOMPARE(ours.size(), std::size_t{15});
    QCOMPARE(ours.size(), qts.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const PdfWord &l = ours[i], &r = qts[i];
      QCOMPARE(l.text, r.text);
      for (auto [p, q] : {std::pair{l.xMin, r.xMin}, {l.yMin, r.yMin}, {l.xMax, r.xMax}, {l.yMax, r.yMax}})
        QVERIFY2(std::abs(p - q) < 0.01, qPrintable(l.text));
    }
  }

  // Texts stay text: searchable, in the fonts they were set in, each carried in the file.
  void textsAreRealTextInEmbeddedFonts() {
    QVERIFY(writeEngineJob(
        path("fonts.vmc").toStdString(),
        [&](int16_t doc) {
          vpFont(doc, 0, 12, 0, "Liberation Sans");
          vpText(doc, 1, 1, 0, "Visa AVAWAY 1,234.56");
          // Glyphs numbered 0x29, 0x5C, 0x0D and 0x28 here: bytes a string must escape.
          vpText(doc, 4, 1, 0, "Fy*E");
          vpFont(doc, 1, 12, 0, "Liberation Serif");
          vpText(doc, 1, 2, 0, "Mortgage");
          vpFont(doc, 0, 12, 0, "C059");  // OpenType with CFF outlines
          vpText(doc, 1, 3, 0, "Schoolbook");
        },
        0));
    QCOMPARE(writePdf(renderer("fonts.vmc"), "fonts", path("fonts.pdf")), QString());
    const PdfText text = pdfText(path("fonts.pdf"));
    for (const char* word : {"Visa", "AVAWAY", "1,234.56", "Fy*E", "Mortgage", "Schoolbook"})
      QVERIFY2(text.find(word), word);
    const PdfWord* visa = text.find("Visa");
    QVERIFY(std::abs(visa->xMin - 72) < 1);
    const QString fonts = pdffonts(path("fonts.pdf"));
    // Each cut down to its glyphs, and named so.
    QVERIFY2(fonts.contains(QRegularExpression("[A-Z]{6}\\+LiberationSans +CID TrueType +Identity-H +yes yes +yes")),
             qPrintable(fonts));
    QVERIFY2(fonts.contains(QRegularExpression("[A-Z]{6}\\+LiberationSerif-Bold +CID TrueType +Identity-H +yes yes +yes")),
             qPrintable(fonts));
    QVERIFY2(fonts.contains(QRegularExpression("[A-Z]{6}\\+C059-Roman +CID Type 0C \\(OT\\) +Identity-H +yes yes +yes")),
             qPrintable(fonts));
  }

  // A Type 1 font has no program a PDF of ours carries: its glyphs become filled outlines.
  void glyphsOfAFontWithoutAProgramAreOutlines() {
    QFile type1("/usr/share/fonts/type1/urw-base35/C059-Roman.t1");
    QVERIFY(type1.open(QIODevice::ReadOnly));
    const QRawFont font(type1.readAll(), 1200);
    QVERIFY(font.isValid());
    QVERIFY(font.fontTable("head").isEmpty());
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(font.glyphIndexesForString("H"));
    run.setPositions({QPointF(0, 0)});

    QFile out(path("outline.pdf"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    PdfPainter pdf(out, "outline");
    pdf.newPage(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    pdf.setPen(QColor(Qt::black));
    pdf.drawGlyphRun(QPointF(1200, 2400), run);  // baseline at 1 inch, 2 inches down
    QVERIFY(pdf.finish());
    out.close();

    QVERIFY(!pdffonts(path("outline.pdf")).contains("C059"));
    const QImage page = pdfPage(path("outline.pdf"), 0);
    auto ink = [&](QRect area) {
      int dark = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += page.pixelColor(x, y).value() < 96;
      return dark;
    };
    QVERIFY(ink(QRect(72, 144 - 60, 72, 60)) > 300);  // the H, standing on the baseline
    QCOMPARE(ink(QRect(72, 146, 72, 40)), 0);
  }

  // A device that refuses the bytes makes the whole file fail.
  void aFailedWriteIsReported() {
    QBuffer closed;  // never opened: every write fails
    PdfPainter pdf(closed, "none");
    pdf.newPage(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    pdf.drawLine(QPointF(0, 0), QPointF(100, 100));
    QVERIFY(!pdf.finish());
  }

  // Numbers as PDF spells them: rounded half away from zero at the places asked, no trailing
  // zeros, no exponent, and nothing a reader would choke on for what is not a number.
  void numbersAreWrittenAsPdfSpellsThem_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("written");
    QTest::newRow("position") << 5984.35 << 2 << "5984.35";
    QTest::newRow("whole") << 100.0 << 2 << "100";
    QTest::newRow("trailing zeros") << 1.10 << 3 << "1.1";
    QTest::newRow("leading zeros") << 0.05 << 2 << "0.05";
    QTest::newRow("half up") << 12.5 << 0 << "13";
    QTest::newRow("half down, away from zero") << -12.5 << 0 << "-13";
    QTest::newRow("below a half") << 0.285 << 2 << "0.28";  // 28.499999999999996 scaled
    QTest::newRow("just below a half") << 0.49999999999999994 << 0 << "0";
    QTest::newRow("negative to zero") << -0.004 << 2 << "0";
    QTest::newRow("small negative") << -0.005 << 2 << "-0.01";
    QTest::newRow("six places") << -0.1234567 << 6 << "-0.123457";
    QTest::newRow("places capped") << 0.123456789 << 9 << "0.123457";
    QTest::newRow("no places") << 7.7 << -1 << "8";
    QTest::newRow("huge") << 1e300 << 2 << "0";
    QTest::newRow("not a number") << std::nan("") << 2 << "0";
    QTest::newRow("infinite") << -HUGE_VAL << 2 << "0";
  }
  void numbersAreWrittenAsPdfSpellsThem() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, written);
    std::string out = "x";
    appendNumber(out, value, decimals);
    QCOMPARE(QString::fromStdString(out), "x" + written);
  }
};

QTEST_MAIN(PdfWriterTest)
#include "pdf_writer_test.moc"
