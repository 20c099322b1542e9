// The viewer's commands carried out in-process on real widgets (offscreen): the preview and its
// controls, the fall-backs to the preview, deleting the job file after use, and background view
// against the real engine.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <atomic>
#include <thread>

#include "docengine/dialogs/tests/modal_script.h"
#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"
#include "docengine/jobfile/password_seal.h"
#include "docengine/jobfile/tests/job_builder.h"
#include "docengine/mail/tests/smtp_peer.h"
#include "planner/controls/testkit/accessibility.h"
#include "docengine/platform/message_channel.h"
#include "viewer/preview_window.h"
#include "viewer/tests/viewer_test_support.h"
#include "viewer/viewer_session.h"

using namespace vemo::viewer;
using vemo::jobfile::testing::JobBuilder;

namespace {

// One message the session showed: its text, whether it was an error, and whether it was given a
// parent widget.
struct Notice {
  QString text;
  bool isError = false;
  bool hadWindow = false;
};

// A job file of `pages` pages, each with "Page N" on it.
QString writePages(const QTemporaryDir& dir, const char* name, int pages,
                   int16_t deleteAfterUse = 0, int32_t viewCode = 64) {
  JobBuilder b;
  // deleteAfterUse 0 keeps the file, and the tests pass 1 or 4 for a file to be removed once the
  // viewer is done with it. View code 64 opens at fit page.
  b.header.deleteAfterUse = deleteAfterUse;
  b.header.viewCode = viewCode;
  for (int i = 1; i <= pages; ++i) b.page().text(1, 1, 0, "Page " + std::to_string(i));
  // Only documents of two or more pages get a bookmark, on page 2, so a one-page document has
  // none.
  if (pages >= 2) b.bookmark(2, "Second");
  QString path = dir.filePath(name);
  testing::writeBytes(path.toStdString(), b.finish());
  return path;
}

QPixmap shownPage(PreviewWindow* w) {
  // The page as drawn, taken from the QLabel named pageView.
  return w->findChild<QLabel*>("pageView")->pixmap();
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private:
  // Builds a session for one action, clearing notices_ first so that each test counts only this
  // session's messages. The password callback hands out passwords_ in order, then returns nullopt,
  // which the session treats as a cancel.
  std::unique_ptr<ViewerSession> session(ViewerAction action, const QString& job,
                                         const QString& printer = {}) {
    notices_.clear();
    return std::make_unique<ViewerSession>(
        ViewerCommand{action, job, printer, {}, {}},
        [this](QWidget* parent, const QString& text, bool isError) {
          // hadWindow is true when the message was given a parent widget.
          notices_.push_back({text, isError, parent != nullptr});
        },
        [this](QWidget*, int) -> std::optional<QString> {
          if (passwords_.isEmpty()) return std::nullopt;
          return passwords_.takeFirst();
        });
  }

  QTemporaryDir dir_;
  std::vector<Notice> notices_;
  QStringList passwords_;  // answers to the password question, in turn; then "cancel"

 private slots:
  void initTestCase() {
    // No printer is reachable unless a test brings its own.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
  }

  void previewPagesZoomAndFit() {
    const QString job = writePages(dir_, "three.vmc", 3);
    auto s = session(ViewerAction::Preview, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->pageLabelText(), QString("Page 1 of 3"));
    // On the first page, previous and first are disabled.
    QVERIFY(!w->action("previous")->isEnabled());
    QVERIFY(!w->action("first")->isEnabled());
    w->action("next")->trigger();
    QCOMPARE(w->pageLabelText(), QString("Page 2 of 3"));
    w->action("last")->trigger();
    QCOMPARE(w->pageLabelText(), QString("Page 3 of 3"));
    QVERIFY(!w->action("next")->isEnabled());
    w->action("first")->trigger();
    // currentPage counts from 0, while the label counts from 1.
    QCOMPARE(w->currentPage(), 0);

    // Bookmarks list the document's marks and lead to their page.
    auto* marks = w->findChild<QListWidget*>();
    QVERIFY(marks && marks->isVisible());
    QCOMPARE(marks->count(), 1);
    // The one bookmark, "Second" on page 2, leads to index 1.
    emit marks->itemActivated(marks->item(0));
    QCOMPARE(w->currentPage(), 1);

    // Fit page (view code 64) shows the whole page; zooming leaves fitting.
    const QSize viewport = w->findChild<QScrollArea*>()->viewport()->size();
    QCOMPARE(w->fit(), PreviewWindow::Fit::Page);
    // Fit page keeps the image within the viewport height less a 24-pixel margin on each side,
    // with one pixel of slack for rounding.
    QVERIFY(shownPage(w).height() <= viewport.height() - 2 * 24 + 1);
    const int fitted = shownPage(w).width();
    w->action("zoomIn")->trigger();
    QCOMPARE(w->fit(), PreviewWindow::Fit::None);
    QVERIFY(shownPage(w).width() > fitted);
    w->action("fitWidth")->trigger();
    const int widthNow = w->findChild<QScrollArea*>()->viewport()->width();
    // Fit width makes the page plus both 24-pixel margins match the viewport width within 2
    // pixels.
    QVERIFY(std::abs(shownPage(w).width() + 2 * 24 - widthNow) <= 2);
    w->close();
    QCOMPARE(s->exitCode(), kExitOk);
  }

  // A screen reader hears each page's text and every control's name; Escape and Ctrl+W close.
  void previewReadsAloudAndClosesFromTheKeyboard() {
    JobBuilder b;
    b.page().text(1, 2, 0, "Balance").text(3, 2, 0, "$1,000").text(1, 1, 0, "Payment Schedule");
    b.page().text(1, 1, 0, "Page two");
    const QString job = dir_.filePath("spoken.vmc");
    testing::writeBytes(job.toStdString(), b.finish());
    auto s = session(ViewerAction::Preview, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // unnamedControls lists the controls that have no accessible name; the list must be empty.
    const QStringList unnamed = torvane::testkit::unnamedControls(w);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    QAccessibleInterface* page =
        QAccessible::queryAccessibleInterface(w->findChild<QLabel*>("pageView"));
    QCOMPARE(page->text(QAccessible::Name), QString("Page 1 of 2"));
    // Text is read top to bottom, with the words of one line joined by a tab, so "Payment
    // Schedule" at y = 1 comes before the y = 2 line, though it was added last.
    QCOMPARE(page->text(QAccessible::Description), QString("Payment Schedule\nBalance\t$1,000"));
    w->action("next")->trigger();
    QCOMPARE(page->text(QAccessible::Description), QString("Page two"));

    QCOMPARE(w->action("close")->shortcuts(),
             QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}));
    QTest::keyClick(w, Qt::Key_Escape);
    // QTRY_VERIFY runs the event loop until the window hides.
    QTRY_VERIFY(!w->isVisible());
  }

  // Save as PDF and printing to a file suggest the documents folder, whatever folder the viewer
  // was started from, and the document's title as the name.
  void outputsGoToTheDocumentsFolder() {
    const QString job = writePages(dir_, "titled.vmc", 1);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("Documents"));
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const QString startedIn = QDir::currentPath();
    // HOME and XDG_CONFIG_HOME point into a fresh folder, and the working folder moves to dir_, so
    // a suggestion taken from the starting folder would fail; all three are put back at the end.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QDir::setCurrent(dir_.path());
    // The folder comes from the new HOME, and the name from the document's title.
    const QString expected = home.filePath("Documents/Test Document.pdf");

    auto s = session(ViewerAction::Preview, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    QCOMPARE(w->suggestedPdfPath(), expected);
    QString offered;
    // ModalScript hands each modal dialog that opens to its next handler. This one records the
    // file the save dialog offers and rejects the dialog, so nothing is written.
    vemo::testing::ModalScript script({[&](QDialog& dialog) {
      if (auto* save = qobject_cast<QFileDialog*>(&dialog)) offered = save->selectedFiles().value(0);
      dialog.reject();
    }});
    w->action("savePdf")->trigger();
    // finished() confirms that the handler ran.
    QVERIFY(script.finished());
    QCOMPARE(offered, expected);
    w->close();

    QDir::setCurrent(startedIn);
    qputenv("HOME", homeBefore);
    qputenv("XDG_CONFIG_HOME", configBefore);
  }

  // What a user of a desktop document viewer reaches for: theme icons, the page box, the zoom
  // box, the keys and Ctrl+wheel, the bookmarks panel.
  void previewToolbarBoxesKeysAndWheel() {
    // Twelve pages leave room for jumping to page 7 and for overshooting with 99.
    const QString job = writePages(dir_, "twelve.vmc", 12);
    auto s = session(ViewerAction::Preview, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    for (const char* name : {"first", "next", "zoomIn", "print", "savePdf", "bookmarks"})
      QVERIFY2(!w->action(name)->icon().isNull(), name);
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(w->action("print")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(w->action("savePdf")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    auto* pageBox = w->findChild<QLineEdit*>("pageBox");
    auto* of = w->findChild<QLabel*>("pageCountLabel");
    QCOMPARE(pageBox->text(), QString("1"));
    QCOMPARE(of->text(), QString("of 12"));
    // selectAll makes the typed number replace the old one.
    pageBox->selectAll();
    QTest::keyClicks(pageBox, "7");
    QTest::keyClick(pageBox, Qt::Key_Return);
    QCOMPARE(w->currentPage(), 6);
    QCOMPARE(pageBox->text(), QString("7"));
    pageBox->selectAll();
    QTest::keyClicks(pageBox, "99");  // beyond the document: its last page
    QTest::keyClick(pageBox, Qt::Key_Return);
    // 99 is clamped to the last index, 11, and the box then shows 12.
    QCOMPARE(w->currentPage(), 11);
    QCOMPARE(pageBox->text(), QString("12"));

    auto* view = w->findChild<QScrollArea*>();
    view->setFocus();
    // End goes to the last page, Home to the first, and PageDown and PageUp move one page.
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(w->currentPage(), 11);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(w->currentPage(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(w->currentPage(), 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(w->currentPage(), 0);

    auto* zoomBox = w->findChild<QComboBox*>("zoomBox");
    zoomBox->setCurrentIndex(zoomBox->findText("200%"));
    // Setting the index does not emit activated, so the test emits it as a user's pick would.
    emit zoomBox->activated(zoomBox->currentIndex());
    QCOMPARE(w->zoom(), 2.0);
    QCOMPARE(zoomBox->currentText(), QString("200%"));
    zoomBox->lineEdit()->selectAll();
    // A typed 150 with Return sets 1.5, and the box shows it with a percent sign.
    QTest::keyClicks(zoomBox->lineEdit(), "150");
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(w->zoom(), 1.5);
    QCOMPARE(zoomBox->currentText(), QString("150%"));
    emit zoomBox->activated(zoomBox->findText("Fit Width"));
    QCOMPARE(w->fit(), PreviewWindow::Fit::Width);

    w->setZoom(1.0);
    // One wheel notch is an angle delta of 120; with Ctrl held it zooms from 1.0 to 1.25.
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(w->zoom(), 1.25);
    QCOMPARE(zoomBox->currentText(), QString("125%"));

    auto* marks = w->findChild<QDockWidget*>("bookmarks");
    QVERIFY(marks->isVisible() && w->action("bookmarks")->isEnabled());
    // The action toggles the dock's visibility.
    w->action("bookmarks")->trigger();
    QVERIFY(!marks->isVisible());
    w->action("bookmarks")->trigger();
    QVERIFY(marks->isVisible());
    w->close();

    auto single = session(ViewerAction::Preview, writePages(dir_, "one.vmc", 1));
    QVERIFY(single->start());
    QVERIFY(!single->window()->action("bookmarks")->isEnabled());  // nothing to list
    single->window()->close();
  }

  void lockedDocumentAsksForThePassword() {
    JobBuilder b;
    // Delete-after-use code 4, so the end of the test can show that the file goes only after a
    // successful open and close.
    b.header.deleteAfterUse = 4;
    QVERIFY(vemo::jobfile::sealPassword(b.header, "tiger"));
    b.page().text(1, 1, 0, "Locked");
    const QString job = dir_.filePath("locked.vmc");
    testing::writeBytes(job.toStdString(), b.finish());
    passwords_ = QStringList{"wrong"};  // then the user gives up
    auto refused = session(ViewerAction::Preview, job);
    // One wrong answer, then a cancel: start fails with kExitLocked, and one notice is shown.
    QVERIFY(!refused->start());
    QCOMPARE(refused->exitCode(), kExitLocked);
    QCOMPARE(notices_.size(), size_t(1));
    QCOMPARE(notices_[0].text, QString("The password is not correct."));
    QVERIFY(QFile::exists(job));  // not opened, so not used up

    // "Tiger" is refused, since case counts, and " tiger " is accepted, so surrounding spaces are
    // dropped. The one notice is for "Tiger", because notices_ was cleared when this session was
    // made.
    passwords_ = QStringList{"Tiger", " tiger "};
    auto opened = session(ViewerAction::Preview, job);
    QVERIFY(opened->start());
    QCOMPARE(notices_.size(), size_t(1));
    QCOMPARE(opened->window()->pageLabelText(), QString("Page 1 of 1"));
    opened->window()->close();
    QVERIFY(!QFile::exists(job));
  }

  // Each row gives an action the viewer cannot carry out here, the printer name for it, and part
  // of the expected message.
  void fallBackToThePreviewWithAMessage_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("message");
    QTest::newRow("fax") << int(ViewerAction::Fax) << ""
                         << "Sending by fax is not available";
    QTest::newRow("no default printer") << int(ViewerAction::Print) << ""
                                        << "No default printer is installed";
    QTest::newRow("unknown printer") << int(ViewerAction::PrintOn) << "Nowhere"
                                     << "The printer \"Nowhere\" is not installed";
  }
  void fallBackToThePreviewWithAMessage() {
    QFETCH(int, action);
    QFETCH(QString, printer);
    QFETCH(QString, message);
    // Delete-after-use code 1, checked below to remove the file only once the preview closes.
    const QString job = writePages(dir_, "fallback.vmc", 1, 1);
    auto s = session(static_cast<ViewerAction>(action), job, printer);
    QVERIFY(s->start());
    QVERIFY(s->window()->isVisible());
    QCOMPARE(notices_.size(), size_t(1));
    QVERIFY2(notices_[0].text.contains(message), qPrintable(notices_[0].text));
    QVERIFY(notices_[0].text.contains("shown in the preview"));
    QVERIFY(!notices_[0].isError);
    QVERIFY(notices_[0].hadWindow);  // the message stands over the preview
    QVERIFY(QFile::exists(job));     // nothing printed: the document stays until the preview closes
    s->window()->close();
    QVERIFY(!QFile::exists(job));
  }

  void eMailSendsTheDocumentAsAPdf() {
    QTemporaryDir config;
    // The viewer reads its mail options from vemo/vemo.ini under XDG_CONFIG_HOME, which here is a
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString in = config.filePath("in");
    QDir().mkpath(in);
    // The peer stores each mail it accepts in the in folder; the first one is read back below as
    // in/1.eml.
    vemo::testing::SmtpPeer peer("mailbox", in.toStdString());
    QDir().mkpath(config.filePath("vemo"));
    QFile options(config.filePath("vemo/vemo.ini"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.write("[smtp]\nsmtpServer=127.0.0.1\nsmtpReply=vemo@example.org\nsmtpPort=" +
                  QByteArray::number(peer.port()) + "\n");
    options.close();
    const QString job = writePages(dir_, "mail.vmc", 2, 4);
    // Fills the recipient field ctl203 and clicks ctl1 to send.
    vemo::testing::ModalScript script({[](QDialog& d) {
      QCOMPARE(d.windowTitle(), QString("Send Internet EMail"));
      d.findChild<QPlainTextEdit*>("ctl203")->setPlainText("ann@example.org");
      QTest::mouseClick(d.findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    }});
    auto s = session(ViewerAction::EMail, job);
    // start returns false because no preview stays open after the mail is sent.
    QVERIFY(!s->start());
    QVERIFY(script.finished());
    QCOMPARE(s->exitCode(), kExitOk);
    QVERIFY(notices_.empty());
    QVERIFY(!QFile::exists(job));  // handed over, as the header asked
    // READ_MESSAGE_SCRIPT prints the subject and, for the attachment, its name, "-> " and the path
    // of the saved PDF, which is cut out below up to the line end.
    const std::string report = vemo::testing::outputOf(
        {"/usr/bin/python3", READ_MESSAGE_SCRIPT, (in + "/1.eml").toStdString()});
    QVERIFY(report.find("Subject: Test Document\n") != std::string::npos);
    const std::string named = "attachment Test Document.pdf -> ";
    const auto at = report.find(named);
    QVERIFY2(at != std::string::npos, report.c_str());
    const auto start = at + named.size();
    const std::string pdf = report.substr(start, report.find('\n', start) - start);
    // pdftotext confirms that both pages went into the attachment.
    const std::string text = vemo::testing::outputOf({"/usr/bin/pdftotext", pdf, "-"});
    QVERIFY2(text.find("Page 1") != std::string::npos, text.c_str());
    QVERIFY(text.find("Page 2") != std::string::npos);
  }

  void jobFileDeletedOnlyWhenAskedAndOnlyAfterUse() {
    const QString keep = writePages(dir_, "keep.vmc", 1, 0);
    auto kept = session(ViewerAction::Preview, keep);
    QVERIFY(kept->start());
    // finished is emitted once, when the window closes.
    QSignalSpy finished(kept.get(), &ViewerSession::finished);
    kept->window()->close();
    QCOMPARE(finished.count(), 1);
    QVERIFY(QFile::exists(keep));

    const QString drop = writePages(dir_, "drop.vmc", 1, 4);
    auto dropped = session(ViewerAction::Preview, drop);
    QVERIFY(dropped->start());
    QVERIFY(QFile::exists(drop));  // still in use while the preview is open
    dropped->window()->close();
    QVERIFY(!QFile::exists(drop));

    // A refused file is left where it is: its header cannot be trusted.
    const QString bad = dir_.filePath("bad.vmc");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 300 zero bytes fail the header check, so the session refuses the file.
    file.write(QByteArray(300, '\0'));
    file.close();
    auto refused = session(ViewerAction::Preview, bad);
    QVERIFY(!refused->start());
    QCOMPARE(refused->exitCode(), kExitBadJob);
    QCOMPARE(notices_.size(), size_t(1));
    QVERIFY(notices_[0].isError);
    QVERIFY2(notices_[0].text.startsWith(bad + ": not a job file"), qPrintable(notices_[0].text));
    QVERIFY(QFile::exists(bad));
  }

  // Delete-after-use code 4; the file should be gone even though printing was cancelled.
  void printDialogCancelledPrintsNothing() {
    const QString job = writePages(dir_, "dialog.vmc", 2, 4);
    auto s = session(ViewerAction::PrintDialog, job);
    bool dialogSeen = false;
    // start() blocks while the print dialog is modal, so this zero-delay timer runs inside the
    // dialog's event loop: it waits for the modal widget, checks that it is a QPrintDialog, and
    // closes it, which cancels.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
      dialogSeen = QApplication::activeModalWidget()->inherits("QPrintDialog");
      QApplication::activeModalWidget()->close();
    });
    QVERIFY(!s->start());  // no preview: the viewer is done
    QVERIFY(dialogSeen);
    QCOMPARE(s->exitCode(), kExitOk);
    QVERIFY(notices_.empty());
    QVERIFY(!QFile::exists(job));  // done with it, as asked
  }

  void documentWordsViewCodeAndSaveAsPdf() {
    JobBuilder b;
    // View code 128 opens at fit width.
    b.header.viewCode = 128;
    b.page().text(1, 1, 0, "Saved text");
    // wordPos[6] records where the change-words record starts; appendChangeWords with 11 then
    // renames the print action to "Drucken".
    b.header.wordPos[6] = b.pos();
    vemo::jobfile::appendChangeWords(b.body, 11, "Drucken");
    const QString job = dir_.filePath("words.vmc");
    testing::writeBytes(job.toStdString(), b.finish());
    auto s = session(ViewerAction::Preview, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    QCOMPARE(w->action("print")->text(), QString("Drucken"));
    QCOMPARE(w->fit(), PreviewWindow::Fit::Width);
    QCOMPARE(w->windowTitle(), QString("Test Document - vemo"));
    const QString pdf = dir_.filePath("saved.pdf");
    // saveAsPdf returns an empty string on success.
    QCOMPARE(w->saveAsPdf(pdf), QString());
    const testing::PdfText text = testing::pdfText(pdf);
    // The text reads back as two words, "Saved" and "text".
    QVERIFY(text.find("Saved") && text.find("text"));
    w->close();
  }

  // The real engine in its own thread, the viewer here: pages appear as they are announced,
  // and the complete document once the engine says it is ready.
  void backgroundViewShowsPagesAsTheyArrive() {
    // With this setting, the engine's own start of a viewer does nothing, so the session here
    // plays the viewer.
    qputenv("VEMO_VIEWER", "/bin/true");  // the engine's own start of a viewer does nothing
    const QString job = dir_.filePath("live.vmc");
    // step gates the engine thread: it writes page 2 only once step reaches 1, and ends the
    // document at 2.
    std::atomic<int> step{0};
    std::atomic<int16_t> doc{0};
    std::thread engine([&] {
      doc = vpStartDoc(0, "Live", job.toUtf8().constData(), 0, 0, 0, 0, 1 | 128);
      // A failed start ends the thread at once, and the wait below then times out.
      if (doc <= 0) return;
      vpText(doc, 1, 1, 0, "One");
      vpNewPage(doc, 0, 0, 0);  // page 1 is announced
      vpText(doc, 1, 1, 0, "Two");
      while (step < 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      vpNewPage(doc, 0, 0, 0);  // page 2 is announced
      vpText(doc, 1, 1, 0, "Three");
      while (step < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      vpEndDoc(doc, 4);  // document ready; the viewer deletes the file after use
    });
    // Reads the growing file; a non-zero engineWindow in its header shows that the engine has
    // written the header, so the viewer can attach.
    auto engineHeader = [&] {
      auto r = vemo::jobfile::readJobFile(job.toStdString(), vemo::jobfile::ReadMode::Growing);
      return r.document ? r.document->header.engineWindow : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(engineHeader() != 0, 5000);

    auto s = session(ViewerAction::BackgroundView, job);
    QVERIFY(s->start());
    PreviewWindow* w = s->window();
    // visiblePages counts the pages announced so far; the first vpNewPage announced page 1.
    QTRY_COMPARE_WITH_TIMEOUT(w->visiblePages(), 1, 5000);
    QCOMPARE(w->pageLabelText(), QString("Page 1 of 1 (more to come)"));
    QVERIFY(w->action("cancel")->isVisible());
    // Printing stays off until the document is complete.
    QVERIFY(!w->action("print")->isEnabled());

    // Progress as the engine reports it, sent to the endpoint the viewer announced (the header
    // carries it once a page has been written). Sent from a thread: the send waits for the
    // viewer, which answers from this thread's event loop.
    auto r = vemo::jobfile::readJobFile(job.toStdString(), vemo::jobfile::ReadMode::Growing);
    QVERIFY(r.document && r.document->header.viewerWindow > 0);
    std::atomic<bool> delivered{false};
    // The viewer's endpoint id comes from the header the viewer updated.
    std::thread progress([&, viewer = r.document->header.viewerWindow] {
      auto endpoint = vemo::platform::MessageEndpoint::open([](int32_t, const std::string&) {});
      delivered = endpoint && endpoint->send(viewer, vemo::platform::kMsgProgress, "40", 5000);
    });
    auto* bar = w->findChild<QProgressBar*>();
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 40, 5000);
    QVERIFY(bar->isVisible());
    progress.join();
    QVERIFY(delivered);
    // Lets the engine announce page 2.
    step = 1;
    QTRY_COMPARE_WITH_TIMEOUT(w->visiblePages(), 2, 5000);
    step = 2;
    // vpEndDoc completes the third page, "Three", so the label drops "(more to come)" and counts
    // 3.
    QTRY_COMPARE_WITH_TIMEOUT(w->pageLabelText(), QString("Page 1 of 3"), 5000);
    QVERIFY(w->action("print")->isEnabled());
    QVERIFY(!w->action("cancel")->isVisible());
    engine.join();
    QVERIFY(notices_.empty());
    w->close();
    // vpEndDoc was given 4, so the file goes once the window closes.
    QVERIFY(!QFile::exists(job));
  }

  // A document locked while it is written shows its pages only after the password; giving up
  // closes the preview, which the engine hears as a cancel.
  void backgroundViewAsksForThePasswordOfALockedDocument() {
    qputenv("VEMO_VIEWER", "/bin/true");
    // Runs once with the password and once giving up, each on its own file.
    for (const bool giveUp : {false, true}) {
      const QString job = dir_.filePath(giveUp ? "locked-live-2.vmc" : "locked-live.vmc");
      std::atomic<bool> aborted{false};
      std::atomic<bool> release{false};
      std::thread engine([&] {
        const int16_t doc = vpStartDoc(0, "Locked", job.toUtf8().constData(), 0, 0, 0, 0, 1);
        if (doc <= 0) return;
        vpSetPassword(doc, "tiger");
        vpText(doc, 1, 1, 0, "One");
        vpNewPage(doc, 0, 0, 0);  // page 1 is announced, with the password in the header
        // Polls vpCheckAbort for up to 500 × 10 ms = 5 seconds, stopping early on an abort or when
        // the test sets release.
        for (int i = 0; i < 500 && !aborted && !release; ++i) {
          aborted = vpCheckAbort(doc) != 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        vpEndDoc(doc, 2);
      });
      auto engineHeader = [&] {
        auto r = vemo::jobfile::readJobFile(job.toStdString(), vemo::jobfile::ReadMode::Growing);
        return r.document ? r.document->header.engineWindow : 0;
      };
      QTRY_VERIFY_WITH_TIMEOUT(engineHeader() != 0, 5000);
      // When giving up, the list is empty, so the first question is answered with a cancel.
      passwords_ = giveUp ? QStringList{} : QStringList{"tiger"};
      auto s = session(ViewerAction::BackgroundView, job);
      QVERIFY(s->start());
      QSignalSpy finished(s.get(), &ViewerSession::finished);
      if (giveUp) {
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 5000);  // closed without a page shown
        QCOMPARE(s->window()->visiblePages(), 0);
        // Closing the preview reaches the engine as an abort.
        QTRY_VERIFY_WITH_TIMEOUT(aborted, 5000);
      } else {
        QTRY_COMPARE_WITH_TIMEOUT(s->window()->visiblePages(), 1, 5000);
        QVERIFY(passwords_.isEmpty());  // asked once
        // Lets the engine end the document, completing page 2.
        release = true;
        QTRY_COMPARE_WITH_TIMEOUT(s->window()->pageLabelText(), QString("Page 1 of 2"), 5000);
        s->window()->close();
      }
      // Set in both branches, so the engine's loop ends before join.
      release = true;
      engine.join();
    }
  }

  void backgroundViewCancelReachesTheEngine() {
    qputenv("VEMO_VIEWER", "/bin/true");
    const QString job = dir_.filePath("cancelled.vmc");
    std::atomic<bool> aborted{false};
    std::atomic<bool> ended{false};
    std::thread engine([&] {
      const int16_t doc = vpStartDoc(0, "Cancelled", job.toUtf8().constData(), 0, 0, 0, 0, 1);
      if (doc <= 0) return;
      vpText(doc, 1, 1, 0, "One");
      vpNewPage(doc, 0, 0, 0);
      // A report checks for the user's cancel between pages.
      for (int i = 0; i < 500 && !aborted; ++i) {
        aborted = vpCheckAbort(doc) != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      vpEndDoc(doc, 2);  // still tells the viewer the document is ready
      ended = true;
    });
    auto engineHeader = [&] {
      auto r = vemo::jobfile::readJobFile(job.toStdString(), vemo::jobfile::ReadMode::Growing);
      return r.document ? r.document->header.engineWindow : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(engineHeader() != 0, 5000);
    auto s = session(ViewerAction::BackgroundView, job);
    QVERIFY(s->start());
    QTRY_COMPARE_WITH_TIMEOUT(s->window()->visiblePages(), 1, 5000);
    // Cancels while the engine is polling between pages.
    s->window()->action("cancel")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);  // the viewer keeps answering meanwhile
    engine.join();
    // aborted shows that the cancel ended the loop, not the 5-second limit.
    QVERIFY(aborted);
    s->window()->close();
  }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
