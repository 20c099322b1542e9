// The input box, the progress window, counted texts and folder queries through the library's
// interface, inside a Qt widgets program (offscreen).
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>

#include "docengine/dialogs/tests/modal_script.h"
#include "docengine/include/vemo32.h"
#include "planner/controls/testkit/accessibility.h"

using vemo::testing::acknowledge;
using vemo::testing::ModalScript;
using vemo::testing::ShownMessage;

namespace {

// Copies a counted text into a string and frees it. The byte count comes from vpTextLength, not
// from a terminating NUL.
std::string taken(VPTEXT text) {
  std::string s(text, vpTextLength(text));
  vpFreeText(text);
  return s;
}

// A step that types text into the line edit named input and clicks the button with the given
// object name, such as ok or cancel.
ModalScript::Step answer(const QString& text, const char* button) {
  return [text, button](QDialog& box) {
    box.findChild<QLineEdit*>(QStringLiteral("input"))->setText(text);
    QTest::mouseClick(box.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  };
}

// The progress window now on screen (the library's windows are top-level widgets).
QDialog* progressWindow() {
  // A window counts only while visible and holding a progress bar named bar, so a window hidden by
  // shutdown but not yet deleted is not found.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QProgressBar*>(QStringLiteral("bar")))
      return qobject_cast<QDialog*>(w);
  return nullptr;
}

}  // namespace

// Each slot drives the exported C calls. Where a call blocks in exec(), a ModalScript built before
// the call works the windows from the event loop.
class UtilityCallsTest : public QObject {
  Q_OBJECT

 private slots:
  void countedTextKeepsItsLengthAndBytes() {
    VPTEXT text = vpNewText("Grüße");
    // Grüße is five characters but seven UTF-8 bytes, because ü and ß take two bytes each, so the
    // length counts bytes.
    QCOMPARE(vpTextLength(text), 7);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("Grüße"));
    vpFreeText(text);
    // A null text has length 0.
    QCOMPARE(vpTextLength(nullptr), 0);
  }

  void inputBoxReturnsTheTextAsTyped() {
    // The script must exist before ZQINPUTBOX, which blocks until the box closes; the script's
    // timer answers the box from inside that wait.
    ModalScript script({[](QDialog& box) {
      QCOMPARE(box.windowTitle(), QStringLiteral("Password Needed"));
      QCOMPARE(box.findChild<QLabel*>()->text(), QStringLiteral("Your word:"));
      QCOMPARE(box.findChild<QLineEdit*>(QStringLiteral("input"))->text(),
               QStringLiteral("preset"));
      QCOMPARE(box.findChild<QLineEdit*>(QStringLiteral("input"))->maxLength(), 300);
      // The box must hold no control that unnamedControls reports; the joined list becomes the
      // failure message.
      const QStringList unnamed = torvane::testkit::unnamedControls(&box);
      QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
      // Leading and trailing spaces must come back unchanged, so the box does not trim.
      answer(QStringLiteral("  two words "), "ok")(box);
    }});
    VPTEXT result = nullptr;
    // The last argument 0 forbids a blank answer; OK returns 1.
    QCOMPARE(ZQINPUTBOX(0, "Password Needed", "Your word:", "preset", &result, 0), 1);
    QCOMPARE(taken(result), std::string("  two words "));
    QVERIFY(script.finished());
  }

  void blankInputIsRefusedUntilCancelled() {
    ShownMessage blank;
    QString offeredAgain;
    // Three modal windows in turn: the box given only spaces, the message refusing it, then the
    // box offered again and cancelled.
    ModalScript script({answer(QStringLiteral("   "), "ok"), acknowledge(blank), [&](QDialog& box) {
                          offeredAgain = box.findChild<QLineEdit*>(QStringLiteral("input"))->text();
                          answer(QStringLiteral("typed"), "cancel")(box);
                        }});
    VPTEXT result = nullptr;
    // Cancel returns 0 and an empty result, even though typed was in the field.
    QCOMPARE(ZQINPUTBOX(0, "Title", "Prompt", "start", &result, 0), 0);
    QCOMPARE(taken(result), std::string());
    QVERIFY(script.finished());
    QCOMPARE(blank.text, QStringLiteral("You cannot leave the input blank."));
    QCOMPARE(blank.title, QString());
    // The box shown again holds the default text, not the refused blank answer.
    QCOMPARE(offeredAgain, QStringLiteral("start"));
  }

  void blankInputIsAnAnswerWhenAllowed() {
    ModalScript script({answer(QString(), "ok")});
    VPTEXT result = nullptr;
    // With 1 as the last argument, an empty answer is accepted and returned with OK.
    QCOMPARE(ZQINPUTBOX(0, "Title", "Prompt", "x", &result, 1), 1);
    QCOMPARE(taken(result), std::string());
    QVERIFY(script.finished());
  }

  void progressWindowShowsClampedProgressAndStatus() {
    const int32_t handle = zqProgressInitZ(0, "Sending EMail");
    QDialog* window = progressWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Sending EMail"));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("bar"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("status"));
    zqProgressSetZ(handle, 150, "Sending");
    // 150 is clamped to 100; below, -5 is clamped to 0.
    QCOMPARE(bar->value(), 100);
    QCOMPARE(status->text(), QStringLiteral("Sending"));
    VPTEXT counted = vpNewText("Encoding");
    // The counted-text form of the call. The text can be freed right after, because the window has
    // taken the status.
    zqProgressSet(handle, -5, counted);
    vpFreeText(counted);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(status->text(), QStringLiteral("Encoding"));
    zqProgressPos(handle, 40, 30);
    QCOMPARE(window->pos(), QPoint(40, 30));
    QCOMPARE(zqProgressIsCancelled(handle), 0);
    zqProgressShutdown(handle);
    // The window is hidden at once on shutdown, although its deletion is deferred.
    QVERIFY(!progressWindow());
    // A handle after shutdown reads as cancelled.
    QCOMPARE(zqProgressIsCancelled(handle), 1);
  }

  void cancelMarksTheWindowWithoutClosingIt() {
    VPTEXT title = vpNewText("Working");
    const int32_t handle = zqProgressInit(0, title);
    vpFreeText(title);
    QDialog* window = progressWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Working"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    QCOMPARE(zqProgressIsCancelled(handle), 1);
    // Cancel only marks the window: it stays visible, still takes progress, and stays marked.
    QVERIFY(window->isVisible());
    zqProgressSetZ(handle, 50, "still going");
    QCOMPARE(zqProgressIsCancelled(handle), 1);
    zqProgressShutdown(handle);
    // A handle never given out also reads as cancelled.
    QCOMPARE(zqProgressIsCancelled(4711), 1);
  }

  void closeBoxCancelsToo() {
    const int32_t handle = zqProgressInitZ(0, "Working");
    // Closing the window through its close box marks it cancelled, just as the button does.
    progressWindow()->close();
    QCOMPARE(zqProgressIsCancelled(handle), 1);
    zqProgressShutdown(handle);
  }

  void folderQueriesEndInOneSlash() {
    qputenv("TMPDIR", "/var/tmp/work");
    // The trailing slash is added only when it is missing, so both TMPDIR forms give the same
    // result; without TMPDIR the result is /tmp/.
    QCOMPARE(taken(GETTEMPORARYDIR()), std::string("/var/tmp/work/"));
    qputenv("TMPDIR", "/var/tmp/work/");
    QCOMPARE(taken(GETTEMPORARYDIR()), std::string("/var/tmp/work/"));
    qunsetenv("TMPDIR");
    QCOMPARE(taken(GETTEMPORARYDIR()), std::string("/tmp/"));
    qputenv("XDG_CONFIG_HOME", "/home/ann/.config");
    // The windows folder is vemo under XDG_CONFIG_HOME.
    QCOMPARE(taken(GETWINDOWSDIR()), std::string("/home/ann/.config/vemo/"));
    const std::string system = taken(GETSYSTEMDIR());
    QVERIFY(system.back() == '/');
    // The system folder is the one that holds the Qt window module.
    QVERIFY(QFileInfo::exists(QString::fromStdString(system + "libvemo32_qtui.so")));
  }
};

QTEST_MAIN(UtilityCallsTest)
#include "utility_calls_test.moc"
