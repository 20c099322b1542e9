// Texts in every script and font as PDF files carry them: nothing crashes the writer, what no
// font covers is drawn as on screen, the text searches as it was written, fonts are cut down
// to the drawn glyphs, glyphs without outlines are pictures, and damaged fonts cost no more
// than good ones.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "docengine/include/vemo32.h"
#include "viewer/pdf_painter.h"
#include "viewer/tests/viewer_test_support.h"

using namespace vemo::viewer;
using namespace vemo::viewer::testing;

namespace {

struct Run {
  int exitCode = -1;
  QString out, err;
};
Run run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  Run r;
  if (!p.waitForFinished(60000)) return r;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

// Pixels of a page (1 pixel a point) in an area darker than `below`.
int ink(const QImage& page, QRect area, int below = 160) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) dark += page.pixelColor(x, y).value() < below;
  return dark;
}

// A font file whose cmap also holds a format-12 table of groups that each span all of Unicode,
// which FreeType refuses and uses the format-4 table beside it.
QByteArray withSprawlingCmap(const QByteArray& font, quint32 groups) {
  auto u16 = [&](const QByteArray& t, int at) { return quint32(quint8(t[at])) << 8 | quint8(t[at + 1]); };
  auto u32 = [&](const QByteArray& t, int at) { return u16(t, at) << 16 | u16(t, at + 2); };
  auto put16 = [](QByteArray& out, quint32 v) { out += char(v >> 8); out += char(v); };
  auto put32 = [&](QByteArray& out, quint32 v) { put16(out, v >> 16); put16(out, v & 0xFFFF); };
  const int count = static_cast<int>(u16(font, 4));
  QByteArray cmap, format4;
  for (int i = 0; i < count; ++i) {
    const int record = 12 + 16 * i;
    if (font.mid(record, 4) != "cmap") continue;
    const QByteArray old = font.mid(u32(font, record + 8), u32(font, record + 12));
    for (quint32 k = 0; k < u16(old, 2); ++k) {
      const quint32 at = u32(old, 4 + 8 * k + 4);
      if (u16(old, at) == 4) format4 = old.mid(at, u16(old, at + 2));
    }
  }
  put16(cmap, 0);
  put16(cmap, 2);
  put16(cmap, 3), put16(cmap, 1), put32(cmap, 20);
  put16(cmap, 3), put16(cmap, 10), put32(cmap, 20 + format4.size());
  cmap += format4;
  put16(cmap, 12), put16(cmap, 0), put32(cmap, 16 + 12 * groups), put32(cmap, 0), put32(cmap, groups);
  for (quint32 g = 0; g < groups; ++g) put32(cmap, 0), put32(cmap, 0x10FFFF), put32(cmap, 3);
  // The same tables, cmap replaced, laid out again.
  QByteArray head = font.left(12), body;
  const int start = 12 + 16 * count;
  for (int i = 0; i < count; ++i) {
    const int record = 12 + 16 * i;
    const QByteArray tag = font.mid(record, 4);
    QByteArray data = tag == "cmap" ? cmap : font.mid(u32(font, record + 8), u32(font, record + 12));
    head += tag;
    put32(head, 0);
    put32(head, start + body.size());
    put32(head, data.size());
    body += data;
    while (body.size() % 4) body += '\0';
  }
  return head + body;
}

}  // namespace

class PdfFontsTest : public QObject {
  Q_OBJECT

  QString path(const QString& name) const { return m_dir.filePath(name); }

  // A fontconfig setup that knows only these font files.
  QString fontsOnly(const QString& name, const QStringList& files) const {
    const QString folder = path(name);
    QDir().mkpath(folder + "/fonts");
    for (const QString& file : files) {
      const QString to = folder + "/fonts/" + QFileInfo(file).fileName();
      if (!QFile::exists(to)) QFile::link(file, to);
    }
    QFile conf(folder + "/fonts.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write(QString("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                       "<fontconfig><dir>%1/fonts</dir><cachedir>%1/cache</cachedir></fontconfig>\n")
                   .arg(folder)
                   .toUtf8());
    return "FONTCONFIG_FILE=" + conf.fileName();
  }

  // Writes a job of texts, one a line, in the face, and the PDF vemo makes of it.
  ProcessResult writePdf(const QString& name, const char* face, const QStringList& texts,
                         const QStringList& env = {}) {
    if (!writeEngineJob(path(name + ".vmc").toStdString(), [&](int16_t doc) {
          vpFont(doc, 0, 12, 0, face);
          for (int i = 0; i < texts.size(); ++i)
            vpText(doc, 1, 1 + 0.4f * i, 0, texts[i].toUtf8().constData());
        }, 0))
      return {};
    return runVemo({"--pdf", path(name + ".pdf"), path(name + ".vmc")}, env);
  }

  QTemporaryDir m_dir;

 private slots:
  // Where no installed font has the characters, Qt draws boxes: the PDF shows them too, and
  // the rest of the page is written as ever.
  void textNoFontCoversIsDrawnAsOnScreen() {
    const QString env = fontsOnly("liberation", {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
    const ProcessResult pdf = writePdf("uncovered", "Arial", {"कार ऋण", "Visa"}, {env});
    QCOMPARE(pdf.exitCode, 0);
    const ProcessResult png = runVemo({"--png", path("uncovered-png"), path("uncovered.vmc")}, {env});
    QCOMPARE(png.exitCode, 0);
    const QImage page = pdfPage(path("uncovered.pdf"), 0);
    const QImage screen(path("uncovered-png/page-001.png"));  // at 150 dpi
    const QRect boxes(72, 72, 100, 16);
    QVERIFY2(ink(page, boxes) > 40, qPrintable(QString::number(ink(page, boxes))));
    QVERIFY(ink(screen, QRect(150, 150, 208, 33)) > 40);
    QVERIFY(pdfText(path("uncovered.pdf")).find("Visa"));
    QCOMPARE(QDir(m_dir.path()).entryList({"*.part*"}), QStringList());
  }

  // A schedule of debts named in a dozen scripts: a file strict readers accept, whose text is
  // the names as written (conjuncts, ligatures and CJK included), small with every font cut
  // down to its glyphs.
  void aDozenScriptsSearchAsWritten() {
    const QStringList names = {
        "office affine",  // ligatures
        "कार ऋण क्षत्रिय",  // Devanagari conjuncts
        "日本の自動車ローン", "주택 담보 대출", "Ипотека", "Στεγαστικό", "ქართული",
        "கடன் அட்டை", "สินเชื่อบ้าน", "ঋণ পরিশোধ", "Հայերեն", "ትምህርት ብድር"};
    const ProcessResult done = writePdf("scripts", "Noto Serif", names);
    QCOMPARE(done.exitCode, 0);
    const QString pdf = path("scripts.pdf");
    QVERIFY2(QFileInfo(pdf).size() < 300 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
    const Run check = run("qpdf", {"--check", pdf});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    const Run draw = run("mutool", {"draw", "-o", path("scripts-%d.png"), pdf});
    QVERIFY2(draw.exitCode == 0 && !draw.err.contains("error") && !draw.err.contains("cannot"),
             qPrintable(draw.err));
    const Run text = run("pdftotext", {pdf, "-"});
    for (const QString& name : names)
      QVERIFY2(text.out.contains(name), qPrintable(name + " in\n" + text.out));
    const Run fonts = run("pdffonts", {pdf});
    const QStringList rows = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(rows.size() >= 8);
    for (const QString& row : rows)
      QVERIFY2(row.contains(QRegularExpression("^[A-Z]{6}\\+\\S+ .* yes yes yes ")), qPrintable(row));
  }

  // Fonts of every kind: CID-keyed CFF in a collection, CFF keyed by names, TrueType; a Type 1
  // face, which no PDF of ours carries, is drawn as outlines.
  void everyKindOfFontIsDrawn_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::newRow("CID-keyed CFF, collection")
        << "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" << "東京 借入" << "Type 0C";
    QTest::newRow("CFF by names") << "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf"
                                  << "Schoolbook" << "Type 0C";
    QTest::newRow("TrueType") << "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"
                              << "Mortgage" << "CID TrueType";
    QTest::newRow("Type 1") << "/usr/share/fonts/type1/urw-base35/C059-Roman.t1" << "Schoolbook"
                            << "";
  }
  void everyKindOfFontIsDrawn() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    const QString name = QFileInfo(file).fileName();
    const ProcessResult done = writePdf(name, "Any", {text}, {fontsOnly(name, {file})});
    QCOMPARE(done.exitCode, 0);
    const QString pdf = path(name + ".pdf");
    const Run draw = run("mutool", {"draw", "-o", path(name + ".png"), pdf});
    QVERIFY2(draw.exitCode == 0 && !draw.err.contains("error") && !draw.err.contains("cannot"),
             qPrintable(draw.err));
    QVERIFY(ink(pdfPage(pdf, 0), QRect(72, 72, 120, 16)) > 60);
    const QString fonts = run("pdffonts", {pdf}).out;
    if (kind.isEmpty()) {
      QCOMPARE(fonts.split('\n', Qt::SkipEmptyParts).size(), 2);  // the heading alone
      return;
    }
    QVERIFY2(fonts.contains(QRegularExpression("[A-Z]{6}\\+\\S+ +(CID )?" + QRegularExpression::escape(kind) + ".* yes yes yes")),
             qPrintable(fonts));
    QVERIFY2(run("pdftotext", {pdf, "-"}).out.contains(text), qPrintable(text));
    QVERIFY(QFileInfo(pdf).size() < 60 * 1024);
  }

  // Bitmap faces and colour emoji have no outlines: their glyphs are in the PDF as pictures
  // (a bitmap face at its own size, as Qt lays it out).
  void glyphsWithoutOutlinesArePictures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimumInk");
    QTest::newRow("bitmap face") << "/usr/share/fonts/X11/misc/9x15.pcf.gz" << "Fixed" << 0;
    QTest::newRow("colour emoji") << "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf" << "💳🏠" << 100;
  }
  void glyphsWithoutOutlinesArePictures() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(int, minimumInk);
    const QRawFont raw(file, 200);
    QVERIFY(raw.isValid());
    const QList<quint32> indexes = raw.glyphIndexesForString(text);
    QVERIFY(!indexes.contains(0));
    QList<QPointF> positions;
    double x = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(indexes)) {
      positions.append(QPointF(x, 0));
      x += advance.x();
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(raw);
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);

    QFile out(path("pictured.pdf"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    PdfPainter pdf(out, "pictured");
    pdf.newPage(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    pdf.setPen(QColor(Qt::black));
    pdf.drawGlyphRun(QPointF(1200, 2400), glyphs);
    QVERIFY(pdf.finish());
    out.close();
    const QImage page = pdfPage(path("pictured.pdf"), 0);
    QVERIFY(ink(page, QRect(72, 72, 200, 72), 250) >= minimumInk);
    const QStringList images = run("pdfimages", {"-list", path("pictured.pdf")}).out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(images.size() == 4 && images[2].contains(" image "), qPrintable(images.join('\n')));
  }

  // A cmap whose groups each span all of Unicode is not walked: the file is written as fast as
  // with the font's good table.
  void aSprawlingCmapCostsNothing() {
    QFile good("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    QVERIFY(good.open(QIODevice::ReadOnly));
    QFile damaged(path("sprawling.ttf"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(withSprawlingCmap(good.readAll(), 60000));
    damaged.close();
    const ProcessResult done = writePdf("sprawling", "Liberation Sans", {"Visa card"},
                                        {fontsOnly("sprawling", {damaged.fileName()})});
    QCOMPARE(done.exitCode, 0);  // -1 when it did not finish within a minute
    QVERIFY(pdfText(path("sprawling.pdf")).find("Visa"));
  }

  // A picture that cannot be read says so on the page.
  void anUnreadablePictureIsSaidOnThePage() {
    QVERIFY(writeEngineJob(path("picture.vmc").toStdString(), [&](int16_t doc) {
      vpGraphic(doc, 1, 1, 4, 2, path("missing.png").toUtf8().constData());
    }, 0));
    QCOMPARE(runVemo({"--pdf", path("picture.pdf"), path("picture.vmc")}).exitCode, 0);
    const QString text = run("pdftotext", {path("picture.pdf"), "-"}).out.simplified();
    QVERIFY2(text.contains("Picture cannot be read: missing.png"), qPrintable(text));
  }
};

QTEST_MAIN(PdfFontsTest)
#include "pdf_fonts_test.moc"
