/*
 * Tests the password dialog in its two uses: the start-up prompt through askStartupPassword and
 * the password change through changePlanPassword. testkit::driveModals hands each modal showing
 * the next Drive from a list, and the Drive types into the edit boxes and presses a button.
 * ScriptedMessageBoxes records every message shown through it, so a test can compare those
 * messages with what it expects. init clears those records and reloads m_info from a saved file
 * without a password. Each test therefore starts unlocked and unchanged, and calls lockWith when
 * it needs a lock; results are read back through CheckPW, ReqPW and IsUpdated.
 */
#include "planner/workspace/password_dialog.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "planner/controls/edit_box.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/plan_record.h"
#include "planner/storage/password.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

using controls::EditBox;
using controls::Message;
using testkit::find;

namespace {

using Drive = std::function<void(QDialog&)>;

// Types the two boxes (or only the first, when `verify` is null) and presses OK.
Drive typeAndOk(const QString& password, const char* verify = nullptr) {
  // The lambda captures by value so the Drive can run after typeAndOk has returned. `verify` is
  // copied only as a pointer, so the callers pass string literals.
  return [=](QDialog& dialog) {
    // A failing QVERIFY returns from this lambda, so OK is never pressed and the showing is left
    // undriven.
    QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPW"), password));
    if (verify)
      QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkVerify"), QLatin1String(verify)));
    testkit::click(find<QPushButton>(&dialog, "OKButton"));
  };
}

const Drive cancel = [](QDialog& dialog) {
  testkit::click(find<QPushButton>(&dialog, "CancelButton"));
};

// Leaves the boxes as they opened and presses OK.
const Drive okUntouched = [](QDialog& dialog) {
  testkit::click(find<QPushButton>(&dialog, "OKButton"));
};

}  // namespace

class PasswordDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init();

  void layout();
  void promptGivesThreeTries_data();
  void promptGivesThreeTries();
  void promptCancelEndsAtOnce();
  void changeRefusesShortAndUnverifiedPasswords();
  void changeSetsKeepsAndRemoves();
  void cancelLeavesThePlanAlone();
  void twelveCharactersAtMost();

 private:
  // A plan record whose password is `password` (none when empty), marked unchanged.
  void lockWith(const std::string& password);
  // prompt returns what askStartupPassword returned; an unused or missing drive only logs a
  // warning. change returns whether driveModals drove every showing.
  bool prompt(const QList<Drive>& drives);
  bool change(const QList<Drive>& drives);

  testkit::ScriptedMessageBoxes m_boxes;
  QTemporaryDir m_folder;
  Cinfo m_info;
};

void PasswordDialogTest::init() {
  m_boxes.clear();
  lockWith({});
}

void PasswordDialogTest::lockWith(const std::string& password) {
  // A saved and reloaded record: the changed flag is clear, as after start-up.
  const std::filesystem::path file = m_folder.filePath("tvpl.ifo").toStdString();
  // The old file is removed so LoadInfo reads nothing left by an earlier test before the new
  // password is saved.
  std::filesystem::remove(file);
  Cinfo fresh;
  LoadInfo(fresh, file);
  if (!password.empty()) SetPW(fresh, password);
  QVERIFY(SaveInfo(fresh, file));
  // m_info is reset to a default record before the reload, so the load into it starts from a
  // record that holds nothing of its own.
  m_info = Cinfo();
  LoadInfo(m_info, file);
  QVERIFY(!m_info.IsUpdated());
}

bool PasswordDialogTest::prompt(const QList<Drive>& drives) {
  bool opened = false;
  // askStartupPassword gets the scripted boxes and no parent widget; its return value, not
  // driveModals', says whether the plan opened.
  if (!testkit::driveModals([&] { opened = askStartupPassword(m_info, m_boxes, nullptr); }, drives))
    qWarning("not every showing was driven");
  return opened;
}

bool PasswordDialogTest::change(const QList<Drive>& drives) {
  return testkit::driveModals([&] { changePlanPassword(m_info, m_boxes, nullptr); }, drives);
}

void PasswordDialogTest::layout() {
  frmPW dialog(m_boxes);
  QVERIFY(testkit::showActive(&dialog));
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Password"));
  QCOMPARE(dialog.size(), QSize(342, 175));
  QVERIFY(find<EditBox>(&dialog, "blkPW")->hasFocus());
  QCOMPARE(find<EditBox>(&dialog, "blkPW")->echoMode(), QLineEdit::Password);
  QVERIFY(find<EditBox>(&dialog, "blkVerify")->isVisible());
  QVERIFY(find<QPushButton>(&dialog, "OKButton")->isDefault());
  // usePromptLayout hides the verify box and its two labels, leaving a single box for the start-up
  // prompt.
  dialog.usePromptLayout();
  for (const char* hidden : {"blkVerify", "Label2", "Label3"})
    QVERIFY2(!find<QWidget>(&dialog, hidden)->isVisible(), hidden);
}

void PasswordDialogTest::promptGivesThreeTries_data() {
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<bool>("opens");
  QTest::newRow("right first") << QStringList{"Secret12"} << true;
  QTest::newRow("right at the third") << QStringList{"x", "y", "Secret12"} << true;
  QTest::newRow("one letter in another case")
      << QStringList{"secret12", "SECRET12", "Secret1"} << false;
}

void PasswordDialogTest::promptGivesThreeTries() {
  QFETCH(QStringList, typed);
  QFETCH(bool, opens);
  lockWith("Secret12");
  QList<Drive> drives;
  for (const QString& text : typed) drives << typeAndOk(text);
  QCOMPARE(prompt(drives), opens);
  QList<Message> counted;
  // When the plan opens, the last text typed was right, so one fewer failure is counted. For
  // "right at the third", two messages are expected, "1 of 3 tries" and "2 of 3 tries"; the case
  // row expects all three.
  const qsizetype failures = opens ? typed.size() - 1 : typed.size();
  for (qsizetype i = 1; i <= failures; ++i)
    counted << Message{.text = QStringLiteral("Incorrect password\n%1 of 3 tries").arg(i)};
  QCOMPARE(m_boxes.shown(), counted);
}

void PasswordDialogTest::promptCancelEndsAtOnce() {
  lockWith("Secret12");
  // A cancel after one wrong try ends the prompt with the plan unopened, so only the first
  // failure's message was shown.
  QVERIFY(!prompt({typeAndOk("wrong"), cancel}));
  QCOMPARE(m_boxes.shown().size(), 1);
}

void PasswordDialogTest::changeRefusesShortAndUnverifiedPasswords() {
  // Three characters: the dialog stays open without a word; different texts: the message.
  bool stillOpen = false;
  // Both attempts run inside one Drive because the dialog stays open after each refused OK; the
  // single showing is then closed by cancel.
  QVERIFY(change({[&](QDialog& dialog) {
    typeAndOk("abc", "abc")(dialog);
    stillOpen = dialog.isVisible();
    QVERIFY(m_boxes.shown().isEmpty());
    typeAndOk("abcd", "abce")(dialog);
    QCOMPARE(m_boxes.shown(),
             QList<Message>{{.text = QStringLiteral("Password was not verified.")}});
    QVERIFY(dialog.isVisible());
    cancel(dialog);
  }}));
  QVERIFY(stillOpen);
  // After the cancel the record still has no password and is not marked changed.
  QVERIFY(!m_info.ReqPW());
  QVERIFY(!m_info.IsUpdated());
}

void PasswordDialogTest::changeSetsKeepsAndRemoves() {
  // A new password is set, and kept only as its hash.
  QVERIFY(change({typeAndOk("Secret12", "Secret12")}));
  QVERIFY(CheckPW(m_info, "Secret12"));
  QVERIFY(m_info.GetPW() != "Secret12");
  QVERIFY(m_info.IsUpdated());

  // Opened again, the boxes hold a mask of the box's length; OK keeps the password unchanged.
  lockWith("Secret12");
  QVERIFY(change({[](QDialog& dialog) {
    for (const char* name : {"blkPW", "blkVerify"}) {
      const QString shown = find<EditBox>(&dialog, name)->text();
      // The mask is 12 characters long while "Secret12" has 8, so the boxes do not reveal the
      // password's length.
      QCOMPARE(shown.size(), 12);
      QVERIFY(!shown.contains(QStringLiteral("Secret")));
    }
    okUntouched(dialog);
  }}));
  QVERIFY(CheckPW(m_info, "Secret12"));
  QVERIFY(!m_info.IsUpdated());

  // Emptied boxes remove the lock.
  QVERIFY(change({typeAndOk(QString(), "")}));
  QVERIFY(!m_info.ReqPW());
  QVERIFY(m_info.IsUpdated());
}

void PasswordDialogTest::cancelLeavesThePlanAlone() {
  lockWith("Secret12");
  QVERIFY(change({[](QDialog& dialog) {
    // setText changes the box without key events, and the cancel must still discard it.
    find<EditBox>(&dialog, "blkPW")->setText("Other123");
    cancel(dialog);
  }}));
  QVERIFY(CheckPW(m_info, "Secret12"));
  QVERIFY(!m_info.IsUpdated());
}

void PasswordDialogTest::twelveCharactersAtMost() {
  // Thirteen letters are typed, but the box keeps only twelve, so the stored password is
  // "abcdefghijkl".
  QVERIFY(change({typeAndOk("abcdefghijklm", "abcdefghijklm")}));
  QVERIFY(CheckPW(m_info, "abcdefghijkl"));
  QVERIFY(!CheckPW(m_info, "abcdefghijklm"));
}

QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
