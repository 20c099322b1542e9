/*
 * Drives the main window through its whole life as a user would. This covers the first start with
 * the warning and the interview, loading good, damaged and hand-written plan files, saving and
 * exiting, the reports, help, menus and toolbar, sizing, and the windows that follow the debt
 * page. Each test gets a temporary folder for the plan file, the program and help folders and the
 * user settings, set up in init() and wiped in cleanup(). Answers to message boxes are queued with
 * answerNext before each action, and every box shown is recorded for comparison. Modal dialogs are
 * handled through testkit::driveModal while the action that opened them runs.
 */
#include "planner/shell/main_window.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QAction>
#include <functional>
#include <QCheckBox>
#include <QLineEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>
#include <memory>
#include <sstream>

#include "planner/controls/edit_box.h"
#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/controls/toolbar_band.h"
#include "planner/controls/twips.h"
#include "planner/core/balance_series.h"
#include "planner/core/rounding.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/shell/help_window.h"
#include "planner/shell/settings.h"
#include "planner/storage/backups.h"
#include "planner/storage/line_seal.h"
#include "planner/storage/password.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/balance_chart.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/financial_calculator.h"
#include "planner/workspace/interview.h"
#include "planner/workspace/strategy_comparison.h"
#include "planner/workspace/payments_window.h"
#include "planner/workspace/restore_dialog.h"

using namespace torvane;

using controls::Answer;
using controls::Message;
using testkit::find;

namespace {

// The exact box each successful save shows. Tests compare whole Message values, so the title and
// the text must match to the letter.
const Message kSaved{.text = QStringLiteral("Changes have been saved."),
                     .title = QStringLiteral("Saved")};
// Shown on exit when the plan has unsaved changes. It has Yes and No buttons, so an answer must be
// queued before the frame is closed.
const Message kSavePrompt{
    .text = QStringLiteral("Changes have been made.\nDo you want to save before closing?"),
    .title = QStringLiteral("Save Changes?"),
    .buttons = Message::Buttons::YesNo};

// Every field of a plan the user can change, as text, so two plans compare field by field.
QStringList planFields(const Cinfo& plan) {
  // Numbers are written with 17 significant digits, so any change to a double, however small,
  // changes the text. Debts are listed by index, so a deletion shifts every later debt's entry.
  QStringList fields;
  const auto start = plan.GetStartDate();
  fields << QStringLiteral("start %1-%2").arg(int(start.year())).arg(unsigned(start.month()))
         << QStringLiteral("income %1").arg(plan.GetIncome(), 0, 'g', 17);
  // Plan 1 (true) then Plan 2 (false). Base and growth are read from the first Attack Money entry
  // only, while every monthly entry is listed.
  for (const bool one : {true, false}) {
    fields << QStringLiteral("plan %1 base %2 growth %3")
                  .arg(one ? 1 : 2)
                  .arg(plan.GetFM(0, Cinfo::kFMBase, one).number(), 0, 'g', 17)
                  .arg(plan.GetFM(0, Cinfo::kFMGrowth, one).number(), 0, 'g', 17);
    for (int16_t i = 0; i < plan.GetFMCount(one); ++i)
      fields << QStringLiteral("plan %1 month %2: %3")
                    .arg(one ? 1 : 2)
                    .arg(plan.GetFM(i, Cinfo::kFMMonth, one).number())
                    .arg(plan.GetFM(i, Cinfo::kFMAmount, one).number(), 0, 'g', 17);
  }
  // Each debt gives two entries: its four main fields, then its terms.
  for (int16_t d = 0; d < plan.GetDebtCount(); ++d) {
    fields << QStringLiteral("debt %1: %2 %3 %4 %5")
                  .arg(d)
                  .arg(QString::fromStdString(plan.GetDebt(d, Cinfo::kDebtName).text()))
                  .arg(plan.GetDebt(d, Cinfo::kDebtBalance).number(), 0, 'g', 17)
                  .arg(plan.GetDebt(d, Cinfo::kDebtPayment).number(), 0, 'g', 17)
                  .arg(plan.GetDebt(d, Cinfo::kDebtRate).number(), 0, 'g', 17);
    const DebtTerms& terms = plan.GetDebtTerms(d);
    // A debt without a promotion or a minimum share shows -1 in that place.
    fields << QStringLiteral("debt %1 terms: due %2, %3 rate changes, promotion %4, share %5")
                  .arg(d)
                  .arg(terms.dueDay)
                  .arg(terms.rates.size())
                  .arg(terms.promo ? terms.promo->rate : -1, 0, 'g', 17)
                  .arg(terms.minimum ? terms.minimum->percent : -1, 0, 'g', 17);
  }
  // One-off payments are listed with their month as text, in the order the plan holds them.
  for (const OneOffPayment& p : plan.GetOneOff())
    fields << QStringLiteral("one-off %1: %2")
                  .arg(QString::fromStdString(MonthText(p.month)))
                  .arg(p.amount, 0, 'g', 17);
  return fields;
}

// Error boxes carry the title "ERROR" and the default buttons, so only the text varies from case
// to case.
Message errorBox(const QString& text) {
  return {.text = text, .title = QStringLiteral("ERROR")};
}

// Writes a plan that has been through the interview: one debt, optionally a password.
void writePlan(const std::filesystem::path& file, const std::string& password = {}) {
  // The file is removed first, so LoadInfo meets no file and gives the -2 this check expects. The
  // plan then starts fresh instead of reading the file of an earlier step.
  std::filesystem::remove(file);
  Cinfo info;
  QCOMPARE(LoadInfo(info, file), int16_t(-2));
  // Deleting debt 0 after adding Visa leaves Visa as the plan's one debt.
  // planWithADebtNameTwiceLoadsAndSaysSo counts on this when it expects three debts after adding
  // two.
  info.AddDebt("Visa", 1000, -50, 0.18);
  info.DeleteDebt(0);
  info.SetIncome(3000);
  // A password is set only when one is given, so the default argument writes a plan that opens
  // without a prompt.
  if (!password.empty()) SetPW(info, password);
  QVERIFY(SaveInfo(info, file));
}

// Puts `plain`, sealed, in place of line `n` (from 0) of a plan file.
void replaceLine(const std::filesystem::path& file, int n, const std::string& plain) {
  // The file is split on '\n', so each line keeps its '\r'. The replacement is given one back
  // before the lines are joined again.
  QFile plan(QString::fromStdString(file.string()));
  QVERIFY(plan.open(QIODevice::ReadOnly));
  QList<QByteArray> sealed = plan.readAll().split('\n');
  plan.close();
  // The line must already exist. Otherwise the check stops the test before anything is written.
  QVERIFY(n < sealed.size());
  Cencrypt seal(defaultSealKey());
  // Each line is sealed with its position plus 10, the same offset
  // handMadePlanWithoutAVersionIsAPlan uses, so the new line passes its seal and only its content
  // differs.
  sealed[n] = QByteArray::fromStdString(seal.EncryptCRC(plain, int16_t(n + 10))) + '\r';
  QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
  plan.write(sealed.join('\n'));
}

}  // namespace

// Holds the per-test folder and places, the scripted boxes shared by every window the frame opens,
// the frame under test, and the URLs the desktop was asked to open.
class MainWindowTest : public QObject {
  Q_OBJECT
 public:
  // Stands in for the desktop's browser.
  Q_INVOKABLE void openUrl(const QUrl& url) { m_opened << url; }

 private slots:
  void init();
  void cleanup();

  void firstStartRunsTheInterviewAndOpensThePage();
  void nextStartGoesStraightToThePage();
  void startupPasswordGuardsThePlan();
  void damagedPlanEndsWithoutTouchingSettings();
  void planNotReadWholeIsSaidAndReplacedOnlyWhenAsked();
  void handMadePlanWithoutAVersionIsAPlan();
  void planWithADebtNameTwiceLoadsAndSaysSo();
  void saveWritesEvenWithoutChanges();
  void failedSaveSaysWhyAndNeverClaimsSuccess();
  void exitAsksToSaveChanges();
  void exitRetriesAFailedSave();
  void printCommandsReachTheReports();
  void calculatorFromMenuAndToolbar();
  void tutorialStartsFromTheProgramFolder();
  void helpOpensThePageOfTheWindow();
  void everyMenuHasUniqueMnemonics();
  void aboutShowsTheCardWithItsButton();
  void sizingKeepsWidthAndMinimumHeight();
  void maximiseBecomesAFullHeightColumn();
  void hideToolbarMovesTheMinimumHeight();
  void menusCarryTheirCaptionsAndShortcuts();
  void screenHeightBelow600IsTooSmall();
  void balanceChartFollowsTheDebtPage();
  void strategiesFollowThePageAndSetItsAttackMoney();
  void exportScheduleWritesThePlanOnView();
  void paymentsWindowReplansAndKeepsTheOldPlan();
  void replanThatCannotKeepTheOldPlanSaysSoTranslated();
  void replanOverAPlanNotReadWholeAsksFirst();
  void aDebtsPaymentsKeepTheNameThePlanIsSavedWith();
  void savesKeepBackupsThatRestoreTogether();
  void everyChangeIsUndoneAndRedoneByName();
  void undoBackToTheSavedPlanClearsTheChangedMark();

 private:
  std::unique_ptr<MDImain> makeFrame();
  frmPayments* paymentsReadyToReplan();
  // A frame on a plan that needs no interview, with the one-time notices already seen.
  std::unique_ptr<MDImain> openPlan();
  QAction* entry(const char* name) const { return find<QAction>(m_frame.get(), name); }
  QToolButton* toolButton(const char* key) const;
  bool commandsEnabled() const;

  QTemporaryDir m_folder;
  ProgramPlaces m_places;
  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  std::unique_ptr<MDImain> m_frame;
  QList<QUrl> m_opened;
};

// Each test gets user settings pointed at its own folder, so settings never pass from one test to
// the next. The program folder exists but is empty, and the help folder does not exist until a
// test makes it.
void MainWindowTest::init() {
  QVERIFY(m_folder.isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.filePath("config"));
  m_places = {m_folder.filePath("bin"), m_folder.filePath("help/home.htm"),
              std::filesystem::path(m_folder.filePath("tvpl.ifo").toStdString())};
  QDir(m_folder.path()).mkpath("bin");
  m_boxes.clear();
  m_opened.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

// The URL handler is removed and the frame destroyed before the folder is deleted. The folder is
// then made again because m_folder is created once for the whole test object, and the next init()
// expects it to exist.
void MainWindowTest::cleanup() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  m_frame.reset();
  QDir(m_folder.path()).removeRecursively();
  QDir().mkpath(m_folder.path());
}

// The frame alone, not loaded. Tests that need the first start or a crafted plan file call Load()
// themselves.
std::unique_ptr<MDImain> MainWindowTest::makeFrame() {
  return std::make_unique<MDImain>(m_places, m_regional, m_boxes);
}

// Marking both notices as seen keeps Load() from showing the warning and the tutorial question. It
// returns null instead of failing here, since QVERIFY returns without a value and cannot be used
// in this function. Callers check the result with QVERIFY(m_frame).
std::unique_ptr<MDImain> MainWindowTest::openPlan() {
  writePlan(m_places.planFile);
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  auto frame = makeFrame();
  if (!frame->Load() || !testkit::showActive(frame.get())) return nullptr;
  return frame;
}

// Buttons are matched by the object name of the action they carry, not by their caption. An
// unknown key ends the whole test run through qFatal.
QToolButton* MainWindowTest::toolButton(const char* key) const {
  auto* band = find<controls::ToolbarBand>(m_frame.get(), "Toolbar1");
  for (auto* button : band->findChildren<QToolButton*>()) {
    if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String(key))
      return button;
  }
  qFatal("no toolbar button %s", key);
}

// The plan commands exist both on the toolbar and in the menus. Returning one state and aborting
// when the two differ makes every check of this state also check that they stay in step.
bool MainWindowTest::commandsEnabled() const {
  auto* band = find<controls::ToolbarBand>(m_frame.get(), "Toolbar1");
  const bool buttons = band->isButtonEnabled("kReport") && band->isButtonEnabled("kSum") &&
                       band->isButtonEnabled("kSave");
  const bool entries = entry("mnuFile0")->isEnabled() && entry("mnuFile2")->isEnabled() &&
                       entry("mnuFile3")->isEnabled() && entry("mnuOption2")->isEnabled();
  if (buttons != entries) qFatal("toolbar and menus disagree");
  return buttons;
}

// No plan file and no settings exist yet. Load() shows the warning as a modal dialog, then asks
// about the tutorial, which the queued No answers.
void MainWindowTest::firstStartRunsTheInterviewAndOpensThePage() {
  m_frame = makeFrame();
  m_boxes.answerNext(Answer::No);
  bool loadedOk = false;
  // Load() returns only after the warning dialog is closed, so loadedOk is read once driveModal is
  // done.
  QVERIFY(testkit::driveModal([&] { loadedOk = m_frame->Load(); },
                              [](QDialog& warning) {
                                QCOMPARE(warning.windowTitle(), QStringLiteral("Warning"));
                                QVERIFY(!find<QCheckBox>(&warning, "chkDontShow")->isChecked());
                                testkit::click(find<QPushButton>(&warning, "OKButton"));
                              }));
  QVERIFY(loadedOk);
  // The tutorial question is the only scripted box. It is six lines long, and afterwards the two
  // settings hold "0" for the warning, whose box was left unchecked, and "1" for the tutorial.
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("View Tutorial?"));
  QCOMPARE(m_boxes.shown()[0].text.split('\n').size(), 6);
  QCOMPARE(settings::read(settings::kLegal), QStringLiteral("0"));
  QCOMPARE(settings::read(settings::kTutor), QStringLiteral("1"));

  // The interview, maximised, with the plan commands off; the rest stay on.
  QVERIFY(testkit::showActive(m_frame.get()));
  // While the interview is open, the plan commands are off and the debt page is hidden, but exit,
  // the toolbar option, the calculator and help stay on.
  auto* interview = m_frame->findChild<frmInterview*>();
  QVERIFY(interview && interview->isVisible());
  QVERIFY(interview->parentWidget()->isMaximized());
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt-Free Interview]"));
  QVERIFY(!m_frame->findChild<frmDebt*>()->isVisible());
  QVERIFY(!commandsEnabled());
  QVERIFY(!toolButton("kChart")->isEnabled());
  QVERIFY(!entry("mnuBalanceChart")->isEnabled());
  QVERIFY(!entry("mnuCompareStrategies")->isEnabled());
  QVERIFY(!entry("mnuExportSchedule")->isEnabled());
  // Each entry is checked one by one, so a failure names the entry that is off.
  for (const char* open : {"mnuFile5", "mnuOption0", "mnuOption3", "mnuHelp0", "mnuHelp1"})
    QVERIFY2(entry(open)->isEnabled(), open);
  QVERIFY(toolButton("kCalc")->isEnabled());
  QVERIFY(toolButton("kExit")->isEnabled());

  // One debt listed, then Complete.
  find<QTabWidget>(interview, "tabInter")->setCurrentIndex(3);
  // Tab 3 is the list of debts. The New Debt dialog opened by Add is filled through its four edit
  // boxes and accepted with OK.
  QVERIFY(
      testkit::driveModal([&] { testkit::click(find<QPushButton>(interview, "btnAdd")); },
                          [](QDialog& dialog) {
                            const char* boxes[] = {"blkName", "blkBalance", "blkPay", "blkRate"};
                            const char* texts[] = {"Car loan", "5000", "200", "6"};
                            for (int i = 0; i < 4; ++i)
                              find<controls::EditBox>(&dialog, boxes[i])->setText(texts[i]);
                            testkit::click(find<QPushButton>(&dialog, "OKButton"));
                          }));
  // Tab 4 holds the Complete button.
  find<QTabWidget>(interview, "tabInter")->setCurrentIndex(4);
  testkit::click(find<QPushButton>(interview, "btnComplete"));

  // The check polls, so it also passes when the interview is removed only after the click has
  // returned.
  QTRY_VERIFY(m_frame->findChild<frmInterview*>() == nullptr);
  auto* page = m_frame->findChild<frmDebt*>();
  QVERIFY(page->isVisible());
  QVERIFY(page->parentWidget()->isMaximized());
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt]"));
  QVERIFY(commandsEnabled());
  QVERIFY(entry("mnuCompareStrategies")->isEnabled());
  // Complete leaves the changed mark clear, and the file reads back with -1, the code every good
  // read gives in these tests. The file holds the one new debt.
  QVERIFY(!m_frame->info().IsUpdated());

  Cinfo reread;
  QCOMPARE(LoadInfo(reread, m_places.planFile), int16_t(-1));
  QCOMPARE(reread.GetDebtCount(), int16_t(1));
  QCOMPARE(reread.GetDebt(0, Cinfo::kDebtName).text(), std::string("Car loan"));
}

// Every check the first start makes after the interview holds here at once, and no box is shown.
void MainWindowTest::nextStartGoesStraightToThePage() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(m_frame->findChild<frmInterview*>() == nullptr);
  auto* page = m_frame->findChild<frmDebt*>();
  QVERIFY(page->isVisible());
  QVERIFY(page->parentWidget()->isMaximized());
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt]"));
  QVERIFY(commandsEnabled());
}

// The prompt is the password dialog with its second box hidden. Each handler types into the first
// box and presses Enter.
void MainWindowTest::startupPasswordGuardsThePlan() {
  writePlan(m_places.planFile, "Secret12");
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  const auto typeAndOk = [](const char* text) {
    return [text](QDialog& prompt) {
      QCOMPARE(prompt.windowTitle(), QStringLiteral("Password"));
      QVERIFY(!find<controls::EditBox>(&prompt, "blkVerify")->isVisible());
      QTest::keyClicks(find<controls::EditBox>(&prompt, "blkPW"), text);
      testkit::pressEnter();
    };
  };

  // Wrong case once, then right.
  m_frame = makeFrame();
  bool opened = false;
  QVERIFY(testkit::driveModals([&] { opened = m_frame->Load(); },
                               {typeAndOk("secret12"), typeAndOk("Secret12")}));
  QVERIFY(opened);
  QCOMPARE(m_boxes.shown(),
           QList<Message>{{.text = QStringLiteral("Incorrect password\n1 of 3 tries")}});
  QVERIFY(m_frame->findChild<frmDebt*>()->isVisibleTo(m_frame.get()));

  // Cancel ends at once, without asking to save.
  m_boxes.clear();
  // A new frame on the same file. Cancel at the prompt makes Load() return false with no box at
  // all, and the debt page is never shown.
  m_frame = makeFrame();
  QVERIFY(testkit::driveModal(
      [&] { opened = m_frame->Load(); },
      [](QDialog& prompt) { testkit::click(find<QPushButton>(&prompt, "CancelButton")); }));
  QVERIFY(!opened);
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(!m_frame->findChild<frmDebt*>()->isVisibleTo(m_frame.get()));
}

// A file that is not a plan fails at its first line's seal. The error names the file and the line,
// and Load() returns false before any setting is written.
void MainWindowTest::damagedPlanEndsWithoutTouchingSettings() {
  std::ofstream(m_places.planFile, std::ios::binary) << "not a plan\r\nat all\r\n";
  m_frame = makeFrame();
  QVERIFY(!m_frame->Load());
  // The reason follows on a second line.
  const QString file = QString::fromStdString(m_places.planFile.string());
  QCOMPARE(m_boxes.shown(), QList<Message>{errorBox(QStringLiteral("Error loading data file.\n") +
                                                    file + QStringLiteral(": line 1 fails its seal"))});
  // Opens the native user settings store, which init() pointed into the test folder, and expects
  // it to hold no key.
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Marlowen", "Marlowen");
  QVERIFY(store.allKeys().isEmpty());
  QVERIFY(!m_frame->isVisible());
}

// Three kinds of damage to a two-debt plan, each loaded as far as it can be read. The plan is
// shown with an error box, and saving then asks before it replaces the file, keeping the old file
// beside it as .damaged.
void MainWindowTest::planNotReadWholeIsSaidAndReplacedOnlyWhenAsked() {
  const QString file = QString::fromStdString(m_places.planFile.string());
  const QString tail = QStringLiteral(
      "\n\nThe plan is shown as far as it could be read.  Saving will ask before it replaces the "
      "file.");
  // debtsShown is how many debts survive the damage. It also decides whether a second box, about a
  // plan left without any debt, follows the first.
  const struct {
    const char* what;
    std::function<void()> damage;  // on a saved plan with Visa and Car
    QString said;
    int debtsShown;
  } cases[] = {
      {"cut at a line end",
       [&] {
         QFile plan(file);
         QVERIFY(plan.open(QIODevice::ReadOnly));
         QByteArray bytes = plan.readAll();
         plan.close();
         // Without its closing line.
         bytes.chop(bytes.size() - bytes.lastIndexOf("\r\n", bytes.size() - 3) - 2);
         QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
         plan.write(bytes);
       },
       QStringLiteral("The plan file was cut short: debts or settings may be missing.\n") + file +
           QStringLiteral(": damaged: the file ends after line 12, without the closing line "
                          "every save writes") +
           tail,
       2},
      {"a debt that cannot be converted",
       [&] { replaceLine(m_places.planFile, 11, "D1=Car,abc,-300,0.06"); },
       QStringLiteral("The plan file could not be read to its end: debts or settings may be "
                      "missing.\n") +
           file + QStringLiteral(": line 12 (D1=) cannot be converted: \"abc\" is not a number") +
           tail,
       1},
      {"sealed with another key",
       [&] { qputenv("TORVANE_SEAL_KEY", "00112233445566778899AABBCCDDEEFF"); },
       QStringLiteral("The plan file could not be read to its end: debts or settings may be "
                      "missing.\n") +
           file + QStringLiteral(": line 1 cannot be converted: the line has no \"=\"") + tail,
       0},
  };
  // The question every save of a plan not read whole asks first.
  const Message replace{
      .text = QStringLiteral("The plan file was not read whole when it was loaded.  Saving "
                             "replaces it with the plan as shown; the file as it was is kept "
                             "beside it as tvpl.ifo.damaged.\n\nReplace the plan file?"),
      .title = QStringLiteral("Replace Plan File?"),
      .buttons = Message::Buttons::YesNo};
  const auto bytesOf = [](const QString& name) {
    QFile now(name);
    return now.open(QIODevice::ReadOnly) ? now.readAll() : QByteArray();
  };
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  // Removes the key override however the loop ends, including a failed check that returns early
  // from the test.
  struct OwnKeyAgain {
    ~OwnKeyAgain() { qunsetenv("TORVANE_SEAL_KEY"); }
  } ownKeyAgain;
  for (const auto& c : cases) {
    const QByteArray row(c.what);
    // Each case starts from a fresh plan of Visa and Car, saved while the default key is in force,
    // because the override is removed at the end of every pass.
    writePlan(m_places.planFile);
    Cinfo two;
    QCOMPARE(LoadInfo(two, m_places.planFile), int16_t(-1));
    two.AddDebt("Car", 9000, -300, 0.06);
    QVERIFY(SaveInfo(two, m_places.planFile));
    c.damage();
    // The damaged bytes are kept, to prove later that a No, or an exit without edits, leaves the
    // file untouched.
    const QByteArray original = bytesOf(file);

    m_boxes.clear();
    m_frame = makeFrame();
    QVERIFY2(m_frame->Load(), row);
    QVERIFY(testkit::showActive(m_frame.get()));
    QVERIFY2(!m_boxes.shown().isEmpty(), row);
    QCOMPARE(m_boxes.shown().front(), errorBox(c.said));
    // Nothing more, but that a plan left without a debt cannot be computed.
    QCOMPARE(m_boxes.shown().size(), c.debtsShown > 0 ? 1 : 2);
    QCOMPARE(m_frame->info().GetDebtCount(), c.debtsShown);
    QVERIFY2(!m_frame->info().IsUpdated(), row);

    // Save asks; No leaves the file as it was.
    m_boxes.clear();
    m_boxes.answerNext(Answer::No);
    // File > Save with No to the replace question: the file is neither written nor copied to
    // .damaged.
    entry("mnuFile0")->trigger();
    QCOMPARE(m_boxes.shown(), QList<Message>{replace});
    QVERIFY2(bytesOf(file) == original, row);
    QVERIFY(!QFile::exists(file + ".damaged"));

    // Leaving without an edit asks nothing and writes nothing.
    m_boxes.clear();
    // Closing without an edit shows no save prompt, since a damaged load leaves the changed mark
    // clear.
    m_frame->close();
    QVERIFY2(m_boxes.shown().isEmpty(), row);
    QVERIFY2(bytesOf(file) == original, row);

    // After an edit the exit prompt asks too, and Yes keeps the original beside the new plan.
    m_frame = makeFrame();
    QVERIFY(m_frame->Load());
    m_frame->info().SetIncome(4321);
    m_boxes.clear();
    // Two Yes answers: one for Save Changes? and one for Replace Plan File?, in the order the
    // comparison below checks.
    m_boxes.answerNext(Answer::Yes);
    m_boxes.answerNext(Answer::Yes);
    m_frame->close();
    QCOMPARE(m_boxes.shown(), (QList<Message>{kSavePrompt, replace}));
    QVERIFY2(bytesOf(file + ".damaged") == original, row);
    Cinfo reread;
    // The key override is still in force here, so in the third case the new file must read back
    // whole under the key it was saved with.
    const PlanFileReading r = PlanFile::read(reread, m_places.planFile);
    QVERIFY2(!r.cut && r.result != 0 && r.result != -10, row);
    QCOMPARE(reread.GetIncome(), 4321.0);
    // With no debt read, the saved debt count is not compared.
    if (c.debtsShown > 0) QCOMPARE(reread.GetDebtCount(), c.debtsShown);
    qunsetenv("TORVANE_SEAL_KEY");
    QFile::remove(file + ".damaged");
  }
}

void MainWindowTest::handMadePlanWithoutAVersionIsAPlan() {
  // Nine header lines and one debt, no version line: written by hand, whole.
  Cencrypt seal(defaultSealKey());
  const char* lines[] = {"PASS=", "SD=1/2027", "NET=4200", "FMB1=150", "FMG1=0", "FMT1=",
                         "FMB2=0", "FMG2=0", "FMT2=", "D0=Visa,3000,-90,0.18"};
  std::ofstream out(m_places.planFile, std::ios::binary);
  // Each line is sealed with its position plus 10 and ended with CRLF, as the program's own files
  // are.
  for (int n = 0; n < 10; ++n) out << seal.EncryptCRC(lines[n], int16_t(n + 10)) << "\r\n";
  out.close();
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  m_frame = makeFrame();
  QVERIFY(m_frame->Load());
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(m_frame->findChild<frmDebt*>()->isVisibleTo(m_frame.get()));
  QCOMPARE(m_frame->info().GetDebtCount(), 1);
  // Save shows only the ordinary Saved box. A file without a version line counts as read whole, so
  // no replace question comes.
  entry("mnuFile0")->trigger();
  QCOMPARE(m_boxes.shown(), QList<Message>{kSaved});
}

// A plan in which two debts share a name still loads with all three debts and one notice. Loading
// alone leaves the changed mark clear.
void MainWindowTest::planWithADebtNameTwiceLoadsAndSaysSo() {
  writePlan(m_places.planFile);
  Cinfo twice;
  QCOMPARE(LoadInfo(twice, m_places.planFile), int16_t(-1));
  twice.AddDebt("Car", 9000, -300, 0.06);
  twice.AddDebt("Visa", 500, -25, 0.2);
  QVERIFY(SaveInfo(twice, m_places.planFile));
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  m_frame = makeFrame();
  QVERIFY(m_frame->Load());
  const Message said{.text = QStringLiteral(
                         "Two debts of this plan are named \"Visa\".  Payments are recorded by a "
                         "debt's name, so none can be recorded for them until one of them is "
                         "renamed on the debt page."),
                     .title = QStringLiteral("Debt Names")};
  QCOMPARE(m_boxes.shown(), QList<Message>{said});
  QVERIFY(m_frame->findChild<frmDebt*>()->isVisibleTo(m_frame.get()));
  QCOMPARE(m_frame->info().GetDebtCount(), 3);
  QVERIFY(!m_frame->info().IsUpdated());
}

// The file is deleted before each save, so finding it again proves that a save with nothing
// changed still writes. Both Ctrl+S and the toolbar button are tried.
void MainWindowTest::saveWritesEvenWithoutChanges() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  QVERIFY(!m_frame->info().IsUpdated());
  for (const bool fromToolbar : {false, true}) {
    QVERIFY(QFile::remove(QString::fromStdString(m_places.planFile.string())));
    m_boxes.clear();
    if (fromToolbar)
      testkit::click(toolButton("kSave"));
    else
      QTest::keySequence(m_frame.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(m_boxes.shown(), QList<Message>{kSaved});
    QVERIFY(std::filesystem::exists(m_places.planFile));
  }
}

// A folder in the file's place makes the save fail. Exactly one box appears, the error, with no
// Saved box after it.
void MainWindowTest::failedSaveSaysWhyAndNeverClaimsSuccess() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  // The plan file's place turns into a folder: nothing can replace it.
  std::filesystem::remove(m_places.planFile);
  std::filesystem::create_directory(m_places.planFile);
  entry("mnuFile0")->trigger();
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("ERROR"));
  QVERIFY(m_boxes.shown()[0].text.startsWith(QStringLiteral("The plan could not be saved.\n")));
  // The fixed first line with its newline is 29 characters, so more than 30 means some text of a
  // reason follows it.
  QVERIFY(m_boxes.shown()[0].text.size() > 30);  // the reason follows
}

// An exit without a change closes at once, with no box.
void MainWindowTest::exitAsksToSaveChanges() {
  // No change: no question.
  m_frame = openPlan();
  QVERIFY(m_frame);
  entry("mnuFile5")->trigger();
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(!m_frame->isVisible());

  // A change answered No is not written; answered Yes, it is.
  for (const Answer answer : {Answer::No, Answer::Yes}) {
    m_boxes.clear();
    m_frame = openPlan();
    QVERIFY(m_frame);
    m_frame->info().SetIncome(4321);
    m_boxes.answerNext(answer);
    testkit::click(toolButton("kExit"));
    QCOMPARE(m_boxes.shown(), QList<Message>{kSavePrompt});
    QVERIFY(!m_frame->isVisible());
    Cinfo reread;
    LoadInfo(reread, m_places.planFile);
    QCOMPARE(reread.GetIncome(), answer == Answer::Yes ? 4321.0 : 3000.0);
  }
}

// With the file's place a folder, every save fails. The queued answers are Yes to save, Yes to try
// again, then No to leave, so exactly three boxes appear: the prompt, then two failure boxes that
// each offer another try.
void MainWindowTest::exitRetriesAFailedSave() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  m_frame->info().SetIncome(4321);
  std::filesystem::remove(m_places.planFile);
  std::filesystem::create_directory(m_places.planFile);
  m_boxes.answerNext(Answer::Yes);  // save
  m_boxes.answerNext(Answer::Yes);  // try again: still failing
  m_boxes.answerNext(Answer::No);   // close without saving
  m_frame->close();
  const QList<Message>& shown = m_boxes.shown();
  QCOMPARE(shown.size(), 3);
  QCOMPARE(shown[0], kSavePrompt);
  for (int i : {1, 2}) {
    QCOMPARE(shown[i].title, QStringLiteral("ERROR"));
    QCOMPARE(shown[i].buttons, Message::Buttons::YesNo);
    QVERIFY(shown[i].text.contains(QStringLiteral("Try again?")));
  }
  QVERIFY(!m_frame->isVisible());
}

// First without the print engine loaded: each of the four commands fails with the same box, and
// the frame stays open.
void MainWindowTest::printCommandsReachTheReports() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  const std::function<void()> commands[] = {[this] { entry("mnuFile2")->trigger(); },
                                            [this] { entry("mnuFile3")->trigger(); },
                                            [this] { testkit::click(toolButton("kReport")); },
                                            [this] { testkit::click(toolButton("kSum")); }};
  // The engine is neither beside the tests nor on the library path: each report says so and
  // the frame goes on.
  const Message noEngine{
      .text = QStringLiteral("Unable to initialize the print/preview engine. Error: -10")};
  for (const auto& command : commands) {
    m_boxes.clear();
    command();
    QCOMPARE(m_boxes.shown(), QList<Message>{noEngine});
  }
  QVERIFY(m_frame->isVisible());

  // Once the engine is loaded it is found by its name, and every command hands a job file to
  // the viewer, here a stand-in that lists its arguments.
  const QString tmp = m_folder.filePath("tmp");
  const QString records = m_folder.filePath("records");
  QDir(m_folder.path()).mkpath("tmp");
  QDir(m_folder.path()).mkpath("records");
  QDir(m_folder.path()).mkpath("xdg/vemo");
  std::ofstream(m_folder.filePath("xdg/vemo/win.ini").toStdString())
      << "[windows]\nDevice=Print to PDF,vemo,PDF:\n";
  const QString viewer = m_folder.filePath("viewer.sh");
  // The script writes its arguments to a .tmp file named after its process id, then renames it to
  // .args. The test therefore never reads a half-written .args file.
  std::ofstream(viewer.toStdString())
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << records.toStdString() << "/$$.tmp\" && mv \""
      << records.toStdString() << "/$$.tmp\" \"" << records.toStdString() << "/$$.args\"\n";
  QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldTmp = qgetenv("TMPDIR"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("TMPDIR", tmp.toUtf8());
  qputenv("XDG_CONFIG_HOME", m_folder.filePath("xdg").toUtf8());
  qputenv("VEMO_VIEWER", viewer.toUtf8());
  // The library is loaded into the process and its handle kept open, so it stays loaded for the
  // rest of the run.
  QVERIFY(::dlopen(VEMO32_LIBRARY, RTLD_NOW | RTLD_LOCAL));
  for (const auto& command : commands) {
    m_boxes.clear();
    command();
    QCOMPARE(m_boxes.shown(), QList<Message>{});
  }
  // The viewer runs as separate processes, so the count is polled until all four jobs are
  // recorded.
  QTRY_COMPARE(QDir(records).entryList({"*.args"}).size(), 4);
  QStringList handed;
  for (const QString& name : QDir(records).entryList({"*.args"})) {
    QFile args(QDir(records).filePath(name));
    QVERIFY(args.open(QIODevice::ReadOnly));
    handed << QString::fromUtf8(args.readAll()).trimmed();
  }
  // Sorting by path puts the job files, numbered in the order they were made, in the order of the
  // commands. That order is Print Summary, Print Schedule, then the Payment Schedule and Summary
  // toolbar buttons.
  handed.sort();
  QStringList titles;
  for (const QString& job : handed) {
    QFile file(job);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads bytes 10 to 109, 100 bytes, and trims the whitespace around them.
    titles << QString::fromUtf8(file.read(110).mid(10)).trimmed();  // the header's title field
  }
  QCOMPARE(handed, (QStringList{tmp + "/vmc00001.vmc", tmp + "/vmc00002.vmc", tmp + "/vmc00003.vmc",
                                tmp + "/vmc00004.vmc"}));
  QCOMPARE(titles, (QStringList{"Summary Report", "Payment Schedule", "Payment Schedule",
                                "Summary Report"}));
  qputenv("TMPDIR", oldTmp);
  qputenv("XDG_CONFIG_HOME", oldConfig);
  qunsetenv("VEMO_VIEWER");
}

// The calculator exists with the frame and is only hidden and shown. The menu entry and the
// toolbar button both show that same window.
void MainWindowTest::calculatorFromMenuAndToolbar() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  auto* calc = m_frame->findChild<frmCalc*>();
  QVERIFY(calc && !calc->isVisible());
  entry("mnuOption3")->trigger();
  QVERIFY(calc->isVisible());
  calc->hide();
  testkit::click(toolButton("kCalc"));
  QVERIFY(calc->isVisible());
}

// Help > Tutorial looks for torvane-tutorial in the program folder. When it is missing an error
// box is shown. When it is present and executable it is started, and the script marks this by
// touching a file beside itself.
void MainWindowTest::tutorialStartsFromTheProgramFolder() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  entry("mnuHelp0")->trigger();
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(QStringLiteral("The tutorial could not be found."))});

  m_boxes.clear();
  const QString tutorial = m_places.programFolder + "/torvane-tutorial";
  QFile script(tutorial);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\ntouch \"$0.started\"\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  entry("mnuHelp0")->trigger();
  QVERIFY(m_boxes.shown().isEmpty());
  // Polled, since the script runs as a separate process.
  QTRY_VERIFY(QFile::exists(tutorial + ".started"));
}

// Help gives an error box while the help folder is missing. Then each window's page is written as
// a small HTML file, titled with its own name and linking back to home.htm.
void MainWindowTest::helpOpensThePageOfTheWindow() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  entry("mnuHelp1")->trigger();
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(QStringLiteral("The help file could not be found."))});

  m_boxes.clear();
  QDir(m_folder.path()).mkpath("help");
  for (const char* name : {"home.htm", "calculator.htm", "debt-page.htm", "payments.htm",
                           "strategies.htm", "chart.htm", "new-debt.htm"}) {
    QFile page(m_folder.filePath(QStringLiteral("help/") + QLatin1String(name)));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><head><title>%1</title></head><body><a "
                              "href=\"home.htm\">Home</a></body></html>")
                   .arg(QLatin1String(name))
                   .toUtf8());
  }
  auto* page = m_frame->findChild<frmDebt*>();
  // The file name of the page in a visible help window, or an empty string when none is showing,
  // so a hidden window never counts as showing the right page.
  const auto shownPage = [this] {
    auto* help = m_frame->findChild<HelpWindow*>();
    return help && help->isVisible()
               ? find<QTextBrowser>(help, "helpBrowser")->source().fileName()
               : QString();
  };
  // F1 goes to the control that would hold the focus: the one the window keeps, or else the first
  // visible, enabled control that takes Tab focus, in child order.
  const auto pressF1In = [](QWidget* window) {
    QVERIFY(testkit::showActive(window));
    // The focus where the window keeps it, or in its first control.
    QWidget* target = window->focusWidget();
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (target) break;
      if (control->isVisible() && control->isEnabled() && control->focusPolicy() & Qt::TabFocus)
        target = control;
    }
    QVERIFY(target && testkit::focusOn(target));
    QTest::keyClick(target, Qt::Key_F1);
  };
  // F1 pressed in each window, as the user finds it.
  const struct {
    const char* opens;  // the menu entry that opens the window
    const char* window;
    const char* page;
  } windows[] = {
      {nullptr, "frmDebt", "debt-page.htm"},
      {"mnuOption3", "frmCalc", "calculator.htm"},
      {"mnuPayments", "frmPayments", "payments.htm"},
      {"mnuCompareStrategies", "frmStrategies", "strategies.htm"},
      {"mnuBalanceChart", "frmBalanceChart", "chart.htm"},
  };
  // Windows opened from a menu are found among the frame's top-level children by their class in
  // the torvane namespace. The QVERIFY2 fails when an entry opened nothing that could be found.
  for (const auto& w : windows) {
    QWidget* window = m_frame.get();
    if (w.opens) {
      entry(w.opens)->trigger();
      for (QWidget* child : m_frame->findChildren<QWidget*>())
        if (child->isWindow() && child->inherits(QByteArray("torvane::") + w.window)) window = child;
    }
    QVERIFY2(window != m_frame.get() || !w.opens, w.window);
    pressF1In(window);
    QCOMPARE(shownPage(), QLatin1String(w.page));
    // Escape closes the help window. (Offscreen the window stays the active one, and its own
    // Escape would answer first.)
    if (w.opens) window->close();
    // The same help window is reused for every page, as the count after the loop checks.
    auto* help = m_frame->findChild<HelpWindow*>();
    QTest::keyClick(find<QTextBrowser>(help, "helpBrowser"), Qt::Key_Escape);
    QVERIFY2(!help->isVisible(), w.window);
  }
  // One help window in all, however many times F1 was pressed.
  QCOMPARE(m_frame->findChildren<HelpWindow*>().size(), 1);

  // In the modal New Debt window, whose page can be read before the window is left.
  QString fromDialog;
  QVERIFY(testkit::showActive(m_frame.get()));
  // F1 inside the modal New Debt dialog opens help as a child of the dialog, so it can be used
  // while the dialog blocks the rest of the program.
  QVERIFY(testkit::driveModal(
      [&] { testkit::click(find<QPushButton>(page, "btnNew")); },
      [&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Debt"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        fromDialog = shownPage();
        auto* help = m_frame->findChild<HelpWindow*>();
        QVERIFY(help && help->isVisible());
        // A window of the dialog's, which the dialog does not block.
        QCOMPARE(help->parentWidget(), &dialog);
        // Home moves the help to home.htm before the dialog is cancelled, which is why fromDialog
        // is read before the click.
        QTest::mouseClick(find<QToolButton>(help, "helpHome"), Qt::LeftButton);
        QCOMPARE(shownPage(), QStringLiteral("home.htm"));
        help->close();
        QVERIFY(testkit::showActive(&dialog));
        testkit::click(find<QPushButton>(&dialog, "CancelButton"));
      }));
  QCOMPARE(fromDialog, QStringLiteral("new-debt.htm"));

  // Back and Forward, with the mouse, in a help window opened again from the frame.
  pressF1In(m_frame.get());
  auto* help = m_frame->findChild<HelpWindow*>();
  QVERIFY(help);
  auto* browser = find<QTextBrowser>(help, "helpBrowser");
  QCOMPARE(browser->source(), QUrl::fromLocalFile(m_folder.filePath("help/debt-page.htm")));
  QCOMPARE(help->windowTitle(), QStringLiteral("Marlowen Help - debt-page.htm"));
  QTest::mouseClick(find<QToolButton>(help, "helpHome"), Qt::LeftButton);
  auto* back = find<QToolButton>(help, "helpBack");
  auto* forward = find<QToolButton>(help, "helpForward");
  QVERIFY(!forward->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  QCOMPARE(browser->source().fileName(), QStringLiteral("debt-page.htm"));
  QTest::mouseClick(forward, Qt::LeftButton);
  QCOMPARE(browser->source().fileName(), QStringLiteral("home.htm"));
  // No browser was needed, and nothing went wrong.
  QVERIFY(m_opened.isEmpty());
  QVERIFY(m_boxes.shown().isEmpty());
}

// Each menu's entries are checked on their own, so a letter may repeat between different menus but
// not within one.
void MainWindowTest::everyMenuHasUniqueMnemonics() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  // Alt and a letter must reach one entry only, in the menu bar and in each menu.
  const std::function<void(const QList<QAction*>&, const QString&)> walk =
      [&](const QList<QAction*>& entries, const QString& where) {
        QHash<QChar, QString> taken;
        for (QAction* entry : entries) {
          if (entry->isSeparator() || !entry->isVisible()) continue;
          const QString text = entry->text();
          // The key is the character after the first '&' that is followed by something other than
          // '&', compared without case. Hidden entries and separators take no key.
          const qsizetype amp = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
          if (amp >= 0) {
            const QChar key = text.at(amp + 1).toLower();
            QVERIFY2(!taken.contains(key),
                     qPrintable(where + ": " + taken.value(key) + " and " + text + " share " + key));
            taken.insert(key, text);
          }
          // Recursion carries the path so far, so a clash names the menu where it was found.
          if (entry->menu()) walk(entry->menu()->actions(), where + " > " + text);
        }
      };
  walk(m_frame->menuBar()->actions(), QStringLiteral("menu bar"));
  QVERIFY(!m_frame->menuBar()->actions().isEmpty());
}

// About, from the Help menu, shows the card modally with its OK button visible and the version
// that programVersion builds.
void MainWindowTest::aboutShowsTheCardWithItsButton() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  QVERIFY(testkit::driveModal([&] { entry("mnuHelp2")->trigger(); },
                              [](QDialog& about) {
                                auto* version = find<QLabel>(&about, "lblVersion");
                                QCOMPARE(version->text(), QStringLiteral("Version: 2.0.123"));
                                auto* ok = find<QPushButton>(&about, "OKButton");
                                QVERIFY(ok->isVisible());
                                testkit::click(ok);
                              }));
}

// The width is fixed at 9105 twips, and the height may not fall below 7575 plus 300 twips. A
// resize below both snaps back to those sizes, and a taller one keeps its height but not its
// width.
void MainWindowTest::sizingKeepsWidthAndMinimumHeight() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  const int width = controls::twipsToPixels(9105);
  const int least = controls::twipsToPixels(7575 + 300);
  QCOMPARE(m_frame->minHeightTwips(), 7575 + 300);
  QCOMPARE(m_frame->width(), width);
  QCOMPARE(m_frame->height(), least);
  m_frame->resize(300, 100);
  QCOMPARE(m_frame->size(), QSize(width, least));
  m_frame->resize(900, least + 40);
  QCOMPARE(m_frame->size(), QSize(width, least + 40));
}

// Maximising is turned into a column as tall as the screen's available area, at its top left, with
// the fixed width, and the window does not stay maximised. The checks poll because the window is
// moved after showMaximized returns.
void MainWindowTest::maximiseBecomesAFullHeightColumn() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  m_frame->showMaximized();
  const QRect screen = m_frame->screen()->availableGeometry();
  QTRY_VERIFY(!m_frame->isMaximized());
  QTRY_COMPARE(m_frame->frameGeometry().top(), screen.top());
  QCOMPARE(m_frame->frameGeometry().left(), screen.left());
  QCOMPARE(m_frame->frameGeometry().height(), screen.height());
  QCOMPARE(m_frame->width(), controls::twipsToPixels(9105));
}

// Hiding the toolbar band lowers the minimum height by 870 twips, and the window shrinks to the
// new minimum. Showing the band again restores both.
void MainWindowTest::hideToolbarMovesTheMinimumHeight() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  auto* coolBar = find<QWidget>(m_frame.get(), "CoolBar1");
  const int least = m_frame->minHeightTwips();
  QAction* hide = entry("mnuOption0");
  hide->trigger();
  QVERIFY(hide->isChecked());
  QVERIFY(!coolBar->isVisible());
  QCOMPARE(m_frame->minHeightTwips(), least - 870);
  QCOMPARE(m_frame->height(), controls::twipsToPixels(least - 870));
  hide->trigger();
  QVERIFY(!hide->isChecked());
  QVERIFY(coolBar->isVisible());
  QCOMPARE(m_frame->minHeightTwips(), least);
  QCOMPARE(m_frame->height(), controls::twipsToPixels(least));
}

// Checks the captions with their mnemonic markers and the shortcuts of the classic entries, then
// where the newer entries sit, counted from the end of the File and Options menus.
void MainWindowTest::menusCarryTheirCaptionsAndShortcuts() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  const struct {
    const char* name;
    const char* caption;
  } entries[] = {{"mnuFile0", "&Save"},
                 {"mnuFile2", "Print S&ummary"},
                 {"mnuFile3", "&Print Schedule"},
                 {"mnuFile5", "E&xit"},
                 {"mnuOption0", "&Hide Toolbar"},
                 {"mnuOption2", "&Password"},
                 {"mnuOption3", "&Financial Calculator"},
                 {"mnuHelp0", "&Tutorial..."},
                 {"mnuHelp1", "&Help..."},
                 {"mnuHelp2", "&About Marlowen..."}};
  for (const auto& e : entries) QCOMPARE(entry(e.name)->text(), QLatin1String(e.caption));
  QCOMPARE(entry("mnuFile0")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  QCOMPARE(entry("mnuHelp1")->shortcut(), QKeySequence(Qt::Key_F1));
  // The newer commands come after the classic ones.
  const QList<QAction*> file = find<QMenu>(m_frame.get(), "mnuMain0")->actions();
  // Restore from Backup is last in File, Payments second to last and Export Schedule third to
  // last. Exit comes fifth from the end.
  QCOMPARE(file.back(), entry("mnuRestoreBackup"));
  QCOMPARE(file.indexOf(entry("mnuPayments")), file.size() - 2);
  QCOMPARE(file.indexOf(entry("mnuExportSchedule")), file.size() - 3);
  QCOMPARE(file.indexOf(entry("mnuFile5")), file.size() - 5);
  QCOMPARE(entry("mnuRestoreBackup")->text(), QStringLiteral("&Restore from Backup..."));
  QCOMPARE(entry("mnuPayments")->text(), QStringLiteral("P&ayments..."));
  QCOMPARE(entry("mnuExportSchedule")->text(), QStringLiteral("&Export Schedule..."));
  const QList<QAction*> options = find<QMenu>(m_frame.get(), "mnuMain1")->actions();
  QCOMPARE(options.back(), entry("mnuCompareStrategies"));
  QCOMPARE(options.indexOf(entry("mnuBalanceChart")), options.size() - 2);
  QCOMPARE(options.indexOf(entry("mnuOption3")), options.size() - 4);
  QCOMPARE(entry("mnuBalanceChart")->text(), QStringLiteral("&Balance Chart"));
  QCOMPARE(entry("mnuCompareStrategies")->text(), QStringLiteral("Compare &Strategies"));
  const char* keys[] = {"kCalc", "kReport", "kSum", "kSave", "kExit", "kChart", "kPayments"};
  const char* texts[] = {"Financial Calculator", "Payment Schedule", "Summary", "Save",
                         "Exit Program",         "Balance Chart",    "Payments"};
  for (int i = 0; i < 7; ++i) {
    QToolButton* button = toolButton(keys[i]);
    QCOMPARE(button->text(), QLatin1String(texts[i]));
    QVERIFY2(!button->icon().isNull(), keys[i]);
    QVERIFY2(button->isVisible(), keys[i]);  // not pushed into the overflow menu
    // For a 200 % screen the picture is drawn at twice the size, not a small bitmap enlarged.
    const QImage sharp = button->icon().pixmap(QSize(32, 32), 2.0).toImage();
    // The pixmap is asked for at 32 by 32 with a device pixel ratio of 2, so its image must be 64
    // by 64 pixels.
    QCOMPARE(sharp.size(), QSize(64, 64));
    int drawn = 0;
    for (int y = 0; y < sharp.height(); ++y)
      for (int x = 0; x < sharp.width(); ++x) drawn += qAlpha(sharp.pixel(x, y)) > 0 ? 1 : 0;
    // More than a tenth of the 4096 pixels, that is over 409, must be drawn, so an icon that is
    // blank or nearly so fails.
    QVERIFY2(drawn > 64 * 64 / 10, keys[i]);
  }
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt]"));
}

// screenTooSmall takes a screen height in pixels: 576 is too small and 600 passes.
void MainWindowTest::screenHeightBelow600IsTooSmall() {
  QVERIFY(screenTooSmall(576));   // 1024 x 576
  QVERIFY(!screenTooSmall(600));  // 640 x 600
}

// The chart's Plan 1 series must equal a fresh BuildBalanceSeries of the frame's plan, both before
// and after an edit.
void MainWindowTest::balanceChartFollowsTheDebtPage() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  auto* chart = m_frame->findChild<frmBalanceChart*>();
  QVERIFY(chart && !chart->isVisible());
  entry("mnuBalanceChart")->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(chart));
  QVERIFY(chart->isWindow());
  QCOMPARE(chart->series().plan1, BuildBalanceSeries(m_frame->info()).plan1);
  const size_t before = chart->series().plan1.size();

  // More Attack Money on the debt page: the chart follows at once.
  auto* page = m_frame->findChild<frmDebt*>();
  QVERIFY(testkit::showActive(m_frame.get()));
  // Typing 200 into Plan 1's Attack Money and moving the focus to the next box applies the amount.
  // The payoff comes sooner, so the series gets shorter.
  QVERIFY(testkit::typeInto(find<controls::EditBox>(page, "blkBase1"), QStringLiteral("200")));
  QVERIFY(testkit::focusOn(find<controls::EditBox>(page, "blkGrowth1")));
  QCOMPARE(m_frame->info().GetFM(0, Cinfo::kFMBase, true).number(), 200.0);
  QCOMPARE(chart->series().plan1, BuildBalanceSeries(m_frame->info()).plan1);
  QVERIFY(chart->series().plan1.size() < before);

  // The toolbar button opens the same window.
  chart->close();
  testkit::click(toolButton("kChart"));
  QVERIFY(chart->isVisible());
}

// The start month is set before the window opens, so the comparison has a known date. Its first
// row must match CompareOrder run with the plan's own order.
void MainWindowTest::strategiesFollowThePageAndSetItsAttackMoney() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  auto* strategies = m_frame->findChild<frmStrategies*>();
  QVERIFY(strategies && !strategies->isVisible());
  m_frame->info().SetStartDate(std::chrono::year{2027} / 9 / 1);
  entry("mnuCompareStrategies")->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(strategies));
  QVERIFY(strategies->isWindow());
  const Cinfo& info = m_frame->info();
  QCOMPARE(strategies->results().front().months,
           CompareOrder(info, true, RuleOrder(info, PayoffRule::Plan)).months);

  // An edit on the debt page reaches the comparison at once.
  auto* page = m_frame->findChild<frmDebt*>();
  const int before = strategies->results().front().months;
  QVERIFY(testkit::showActive(m_frame.get()));
  QVERIFY(testkit::typeInto(find<controls::EditBox>(page, "blkBase1"), QStringLiteral("100")));
  QVERIFY(testkit::focusOn(find<controls::EditBox>(page, "blkGrowth1")));
  QCOMPARE(info.GetFM(0, Cinfo::kFMBase, true).number(), 100.0);
  QVERIFY(strategies->results().front().months < before);

  // A new start month on the page moves the window's months too.
  auto* strategyTable = find<controls::Grid>(strategies, "grdStrategies");
  const int months = strategies->results().front().months;
  // Moving the start month to January 2028 shifts the first strategy's payoff month, shown in row
  // 1, column 2, to that month plus its count of months.
  find<controls::MonthPicker>(page, "sDate")->setDate(QDate(2028, 1, 1));
  QCOMPARE(strategyTable->cellText(1, 2),
           QString::fromStdString(m_regional.monthText(std::chrono::year{2028} /
                                                       std::chrono::January +
                                                       std::chrono::months{months})));

  // Its goal becomes the plan's Attack Money, once the user says yes; the page shows it.
  QVERIFY(testkit::showActive(strategies));
  const AttackMoneyGoal goal = strategies->goal();
  QCOMPARE(goal.outcome, AttackMoneyGoal::Outcome::Reached);
  QVERIFY(goal.attackMoney > 100);
  // Yes answers the question that btnUseGoal asks. The goal's Attack Money then goes into Plan 1
  // and into the page's box, in currency form.
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(strategies, "btnUseGoal"));
  QCOMPARE(info.GetFM(0, Cinfo::kFMBase, true).number(), goal.attackMoney);
  QCOMPARE(find<controls::EditBox>(page, "blkBase1")->text(),
           QString::fromStdString(m_regional.currencyText(goal.attackMoney, 2)));
  // A snowball run on the changed plan must finish in the goal's count of months. Afterwards the
  // button is off.
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  QCOMPARE(int(dyn.GetMaxTime()), goal.months);
  QCOMPARE(strategies->goal().attackMoney, goal.attackMoney);  // followed the rebuild
  QVERIFY(!find<QPushButton>(strategies, "btnUseGoal")->isEnabled());
}

// Export writes the schedule of the plan on view and leaves the plan file untouched.
void MainWindowTest::exportScheduleWritesThePlanOnView() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  QFile plan(QString::fromStdString(m_places.planFile.string()));
  QVERIFY(plan.open(QIODevice::ReadOnly));
  const QByteArray planBefore = plan.readAll();
  plan.close();

  const QString target = m_folder.filePath("schedule.csv");
  QVERIFY(testkit::driveModal([&] { entry("mnuExportSchedule")->trigger(); },
                              [&](QDialog& dialog) {
                                auto* save = qobject_cast<QFileDialog*>(&dialog);
                                QVERIFY(save);
                                save->selectFile(target);
                                dialog.accept();
                              }));
  // One box, which names the chosen file.
  QCOMPARE(m_boxes.shown(), QList<Message>({{.text = QStringLiteral("The schedule was written to %1.")
                                                         .arg(target),
                                             .title = QStringLiteral("Export Schedule")}}));
  QFile written(target);
  QVERIFY(written.open(QIODevice::ReadOnly));
  Cdyninfo dyn;
  Ccalc().SnowBall(m_frame->info(), dyn, true);
  std::ostringstream expected;
  WriteScheduleCsv(expected, m_frame->info(), dyn);
  // The file must match, byte for byte, WriteScheduleCsv on a fresh snowball run of the same plan.
  QCOMPARE(written.readAll().toStdString(), expected.str());
  QVERIFY(plan.open(QIODevice::ReadOnly));
  QCOMPARE(plan.readAll(), planBefore);

  // A FIFO chosen as the file is never replaced, and the failure is said. The dialog's own
  // "replace?" question is switched off: the refusal under test comes after it.
  m_boxes.clear();
  const QString fifo = m_folder.filePath("fifo.csv");
  // mkfifo must succeed, or the failing case below would test nothing.
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QVERIFY(testkit::driveModal([&] { entry("mnuExportSchedule")->trigger(); },
                              [&](QDialog& dialog) {
                                auto* save = qobject_cast<QFileDialog*>(&dialog);
                                QVERIFY(save);
                                save->setOption(QFileDialog::DontConfirmOverwrite);
                                // The dialog lists no FIFO, so selectFile() would not take
                                // it: the name is typed as a person would.
                                auto* name = save->findChild<QLineEdit*>("fileNameEdit");
                                QVERIFY(name);
                                name->setText(fifo);
                                dialog.accept();
                              }));
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(QStringLiteral("The schedule could not be exported.\n") +
                                   fifo + QStringLiteral(": not a regular file"))});
  // The path is still a FIFO afterwards, so the export neither replaced it nor wrote to it.
  struct stat st {};
  QCOMPARE(stat(QFile::encodeName(fifo).constData(), &st), 0);
  QVERIFY(S_ISFIFO(st.st_mode));
}

// The start month is fixed at September 2027, so the months of the payments grid are known.
void MainWindowTest::paymentsWindowReplansAndKeepsTheOldPlan() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  using namespace std::chrono;
  m_frame->info().SetStartDate(2027y / September / 1);
  const auto start = m_frame->info().GetStartDate();
  auto* payments = m_frame->findChild<frmPayments*>();
  QVERIFY(payments && !payments->isVisible());
  QVERIFY(entry("mnuPayments")->isEnabled());
  entry("mnuPayments")->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(payments));
  QVERIFY(payments->isWindow());

  // Visa's first month paid as planned, the second not at all; then plan again from the third.
  QAbstractItemModel* grid = payments->grid()->model();
  payments->grid()->setCurrentIndex(grid->index(0, 0));
  testkit::click(find<QPushButton>(payments, "btnMarkMonth"));
  QVERIFY(QFile::exists(m_folder.filePath("payments.sqlite")));
  // The month's interest is 1000 times 0.18 over 12, that is 1.5 %.
  const double afterFirst = payments->progress().debts[0].balance;
  QCOMPARE(afterFirst, 965.0);  // 1000 + 15 interest - 50
  // Row 2 is the third month. Re-planning from it with Yes keeps the old plan as the newest
  // backup, with its one recorded payment, and saves a plan that starts two months later.
  payments->grid()->setCurrentIndex(grid->index(2, 0));
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(payments, "btnReplan"));

  // The plan re-planned from is the newest backup, with the payments beside it.
  const auto backups = Backups(m_places.planFile).list();
  QVERIFY(!backups.empty());
  // The backup records the one payment marked before the re-plan.
  QCOMPARE(backups[0].payments, 1);
  Cinfo kept;
  QCOMPARE(LoadInfo(kept, Backups(m_places.planFile).folder() / backups[0].id / "tvpl.ifo"),
           int16_t(-1));
  QCOMPARE(kept.GetStartDate(), start);
  // The question, and no error after it.
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Re-plan"));
  QCOMPARE(kept.GetDebt(0, Cinfo::kDebtBalance).number(), 1000.0);
  Cinfo saved;
  QCOMPARE(LoadInfo(saved, m_places.planFile), int16_t(-1));
  // The saved plan's start month is two months after the old one.
  QCOMPARE(year_month(saved.GetStartDate().year(), saved.GetStartDate().month()),
           year_month(start.year(), start.month()) + months{2});
  // The unpaid second month adds its interest at 1.5 %.
  const double expected = roundCents(afterFirst + roundCents(afterFirst * 0.015));
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtBalance).number(), expected);
  QCOMPARE(m_frame->info().GetDebt(0, Cinfo::kDebtBalance).number(), expected);
  // The new plan is saved as part of the re-plan, so nothing is left unsaved.
  QVERIFY(!m_frame->info().IsUpdated());
  // The window follows the new plan.
  QCOMPARE(payments->plan().GetStartDate(), saved.GetStartDate());

  // The toolbar button shows the same window again after it has been closed.
  payments->close();
  testkit::click(toolButton("kPayments"));
  QVERIFY(payments->isVisible());
}

void MainWindowTest::replanThatCannotKeepTheOldPlanSaysSoTranslated() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  using namespace std::chrono;
  m_frame->info().SetStartDate(2027y / September / 1);
  // The backups' place is a file: the old plan cannot be kept, so nothing changes.
  std::ofstream(Backups(m_places.planFile).folder()) << "not a folder";
  // A translation of the window's texts, filed under its class as lupdate files them.
  class Bracketing final : public QTranslator {
   public:
    bool isEmpty() const override { return false; }
    // Answers only for the main window's class and wraps each text in brackets. A bracketed title
    // and text prove that both passed through tr() under that class.
    QString translate(const char* context, const char* text, const char*, int) const override {
      if (qstrcmp(context, MDImain::staticMetaObject.className()) != 0) return {};
      return QLatin1Char('[') + QString::fromUtf8(text) + QLatin1Char(']');
    }
  } translator;
  QCoreApplication::installTranslator(&translator);
  frmPayments* payments = paymentsReadyToReplan();
  QVERIFY(payments);
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(payments, "btnReplan"));
  // Removed right after the click, so later texts come untranslated, while the boxes recorded
  // during the click keep their bracketed text.
  QCoreApplication::removeTranslator(&translator);
  // Two boxes: the question, then why nothing changed.
  QCOMPARE(m_boxes.shown().size(), 2);  // the question, then why nothing changed
  QCOMPARE(m_boxes.shown()[1].title, QStringLiteral("[ERROR]"));
  QVERIFY(m_boxes.shown()[1].text.startsWith(QStringLiteral("[The plan was not changed")));
  payments->close();
}

// The first plan's bytes are kept to compare with the file after the restore.
void MainWindowTest::savesKeepBackupsThatRestoreTogether() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  const std::string firstPlan = [&] {
    std::ifstream in(m_places.planFile, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  // A save keeps the file it replaces.
  m_frame->info().UpdateDebt(0, "Visa", 2500, -50, 0.18);
  entry("mnuFile0")->trigger();
  QCOMPARE(m_boxes.shown(), QList<Message>{kSaved});
  const auto listed = Backups(m_places.planFile).list();
  // The first save keeps the file it replaced, in which Visa owed 1000, as the only backup.
  QCOMPARE(listed.size(), size_t(1));
  QCOMPARE(listed[0].owed, 1000.0);

  // An unsaved change, then File > Restore from Backup...: the dialog lists the backup.
  m_frame->info().UpdateDebt(0, "Visa", 7777, -50, 0.18);
  m_boxes.clear();
  frmRestore* dialog = nullptr;
  // The restore dialog is modal, so handling it is queued on the event loop before the menu entry
  // opens it. The one backup is listed with "1" and "$1,000.00" in columns 1 and 2. Restore turns
  // on once the row is clicked, and the queued Yes answers the warning about unsaved changes.
  QTimer::singleShot(0, this, [&] {
    dialog = qobject_cast<frmRestore*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QTreeWidget* list = dialog->list();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("1"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("$1,000.00"));
    auto* restore = find<QPushButton>(dialog, "cmdRestore");
    QVERIFY(!restore->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    QVERIFY(restore->isEnabled());
    m_boxes.answerNext(Answer::Yes);
    testkit::click(restore);
  });
  entry("mnuRestoreBackup")->trigger();
  // One box only: the warning answered inside the queued handler.
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Restore from Backup"));
  QVERIFY(m_boxes.shown()[0].text.contains(QStringLiteral("unsaved changes")));
  // The plan on view is the backup's, saved as it was.
  QCOMPARE(m_frame->info().GetDebt(0, Cinfo::kDebtBalance).number(), 1000.0);
  QVERIFY(!m_frame->info().IsUpdated());
  std::ifstream in(m_places.planFile, std::ios::binary);
  std::ostringstream now;
  now << in.rdbuf();
  QCOMPARE(now.str(), firstPlan);
  // Both the saved plan and the unsaved one it replaced are backups now.
  std::vector<double> owed;
  for (const BackupSummary& b : Backups(m_places.planFile).list()) owed.push_back(b.owed);
  std::sort(owed.begin(), owed.end());
  // Sorted, so the order of the backup list does not matter: the first plan, the saved 2500 and
  // the unsaved 7777.
  QCOMPARE(owed, (std::vector<double>{1000, 2500, 7777}));
}

// Each edit changes the plan record, then the page is rebuilt, as the windows do. The Undo entry
// must name the edit, Ctrl+Z must bring back every field that planFields lists, and Ctrl+Shift+Z
// the changed fields.
void MainWindowTest::everyChangeIsUndoneAndRedoneByName() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  Cinfo& plan = m_frame->info();
  auto* page = m_frame->findChild<frmDebt*>();
  using namespace std::chrono;
  // Each change as a window makes it: the record changed, then the page built again.
  struct Edit {
    const char* name;
    std::function<void()> change;
  };
  // The edits run in order on one plan, so later ones depend on earlier ones. After Car and Store
  // are added and Car (debt 1) is deleted, Store is debt 1 for its terms. After "Change the plan"
  // deletes debt 0, Store is debt 0.
  const std::vector<Edit> edits = {
      {"Change Visa's balance", [&] { plan.UpdateDebt(0, "Visa", 1500, -50, 0.18); }},
      {"Change Visa's minimum payment", [&] { plan.UpdateDebt(0, "Visa", 1500, -75, 0.18); }},
      {"Change Visa's rate", [&] { plan.UpdateDebt(0, "Visa", 1500, -75, 0.2); }},
      {"Rename Visa to Card", [&] { plan.UpdateDebt(0, "Card", 1500, -75, 0.2); }},
      {"Add Car", [&] { plan.AddDebt("Car", 9000, -250, 0.05); }},
      {"Add Store", [&] { plan.AddDebt("Store", 400, -25, 0.24); }},
      {"Delete Car", [&] { plan.DeleteDebt(1); }},
      {"Change take-home pay", [&] { plan.SetIncome(3500); }},
      {"Change the start month", [&] { plan.SetStartDate(2028y / March / 1); }},
      {"Change Plan 1's Attack Money", [&] { plan.SetFMbase(300, true); }},
      {"Change Plan 2's growth", [&] { plan.SetFMgrowth(5, false); }},
      {"Change Plan 1's monthly Attack Money", [&] { plan.AddFM(3, 900, true, true); }},
      {"Change Store's terms", [&] {
         DebtTerms terms;
         terms.dueDay = 15;
         plan.SetDebtTerms(1, terms);
       }},
      {"Change the one-off payments", [&] {
         // June of the start year, 500.
         plan.SetOneOff({{plan.GetStartDate().year() / std::chrono::month(6), 500}});
       }},
      {"Change the plan", [&] {
         plan.SetIncome(2000);
         plan.DeleteDebt(0);
       }},
  };
  for (const Edit& e : edits) {
    const QStringList before = planFields(plan);
    e.change();
    QVERIFY(page->BuildDebtPage());
    const QStringList after = planFields(plan);
    // Each edit must change some field, or the undo check would prove nothing.
    QVERIFY2(before != after, e.name);
    QCOMPARE(entry("mnuUndo")->text(), QStringLiteral("&Undo ") + QLatin1String(e.name));
    QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(planFields(plan), before);
    QCOMPARE(entry("mnuRedo")->text(), QStringLiteral("&Redo ") + QLatin1String(e.name));
    QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(planFields(plan), after);
  }
  // Attack Money taken from Compare Strategies is a change like any other.
  const QStringList beforeGoal = planFields(plan);
  // The signal Compare Strategies sends when its goal is taken. The frame records it like an edit,
  // named as a change to Plan 1's Attack Money.
  emit m_frame->findChild<frmStrategies*>()->attackMoneyChosen(1234, true);
  QCOMPARE(entry("mnuUndo")->text(), QStringLiteral("&Undo Change Plan 1's Attack Money"));
  entry("mnuUndo")->trigger();
  QCOMPARE(planFields(plan), beforeGoal);

  // A change typed on the page, named after what was typed; the page shows the undone plan.
  find<controls::TabControl>(page, "SSTab3")->setCurrentIndex(1);
  auto* balance = find<controls::EditBox>(page, "blkBalance");
  QTest::mouseClick(balance, Qt::LeftButton, {}, balance->rect().center());
  QTest::keyClicks(balance, "900");
  testkit::click(find<QPushButton>(page, "btnChange"));
  QCOMPARE(plan.GetDebt(0, Cinfo::kDebtBalance).number(), 900.0);
  QCOMPARE(entry("mnuUndo")->text(), QStringLiteral("&Undo Change Store's balance"));
  QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(plan.GetDebt(0, Cinfo::kDebtBalance).number(), 400.0);
  // The undone balance is shown in the box again, in currency form.
  QCOMPARE(balance->text(), QStringLiteral("$400.00"));
  // The take-home pay box applies what was typed on Enter; Ctrl+Z straight after undoes it.
  auto* income = find<controls::EditBox>(page, "blkIncome");
  income->setFocus();
  income->selectAll();
  QTest::keyClicks(income, "2750");
  QTest::keyClick(income, Qt::Key_Return);
  QCOMPARE(plan.GetIncome(), 2750.0);
  m_frame->setFocus();  // the box keeps Ctrl+Z for its own text while it has the focus
  QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier);
  // Back to the 2000 that "Change the plan" left.
  QCOMPARE(plan.GetIncome(), 2000.0);
}

// The changed mark follows whether the plan equals the one last saved: undoing back to the saved
// state clears it, undoing past that state sets it again, and redo clears it once more.
void MainWindowTest::undoBackToTheSavedPlanClearsTheChangedMark() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  Cinfo& plan = m_frame->info();
  auto* page = m_frame->findChild<frmDebt*>();
  // The history starts empty, so Undo is off after loading.
  QVERIFY(!entry("mnuUndo")->isEnabled());
  plan.SetIncome(3100);
  page->BuildDebtPage();
  QVERIFY(plan.IsUpdated());
  QTest::keyClick(m_frame.get(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(m_boxes.shown(), QList<Message>{kSaved});
  QVERIFY(!plan.IsUpdated());
  // Saving keeps the history.
  QVERIFY(entry("mnuUndo")->isEnabled());
  plan.SetIncome(3200);
  page->BuildDebtPage();
  QVERIFY(plan.IsUpdated());
  QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(plan.GetIncome(), 3100.0);
  QVERIFY(!plan.IsUpdated());  // the saved plan again
  QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(plan.GetIncome(), 3000.0);
  QVERIFY(plan.IsUpdated());  // before the save: it differs from the file
  QTest::keyClick(m_frame.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(!plan.IsUpdated());
  // The password is never undone: set after a change, it stays when the change is undone.
  plan.SetIncome(3300);
  page->BuildDebtPage();
  SetPW(plan, "secret");
  entry("mnuUndo")->trigger();
  QCOMPARE(plan.GetIncome(), 3100.0);
  QVERIFY(plan.ReqPW());
}

// The Payments window opened from the menu, its first month marked paid as planned and its
// third month picked, where a re-plan starts from; null when the window does not show.
frmPayments* MainWindowTest::paymentsReadyToReplan() {
  entry("mnuPayments")->trigger();
  auto* payments = m_frame->findChild<frmPayments*>();
  if (!payments || !QTest::qWaitForWindowExposed(payments)) return nullptr;
  payments->grid()->setCurrentIndex(payments->grid()->model()->index(0, 0));
  testkit::click(find<QPushButton>(payments, "btnMarkMonth"));
  payments->grid()->setCurrentIndex(payments->grid()->model()->index(2, 0));
  return payments;
}

// A plan dated September 2027 whose second debt's line no longer converts, so it loads as far as
// it can be read. Re-planning from the third month then asks to replace the file.
void MainWindowTest::replanOverAPlanNotReadWholeAsksFirst() {
  using namespace std::chrono;
  writePlan(m_places.planFile);
  Cinfo dated;
  QCOMPARE(LoadInfo(dated, m_places.planFile), int16_t(-1));
  dated.SetStartDate(2027y / September / 1);
  dated.AddDebt("Car", 9000, -300, 0.06);
  QVERIFY(SaveInfo(dated, m_places.planFile));
  replaceLine(m_places.planFile, 11, "D1=Car,abc,-300,0.06");
  const QString file = QString::fromStdString(m_places.planFile.string());
  QFile plan(file);
  QVERIFY(plan.open(QIODevice::ReadOnly));
  const QByteArray original = plan.readAll();
  plan.close();
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  m_frame = makeFrame();
  QVERIFY(m_frame->Load());
  QVERIFY(testkit::showActive(m_frame.get()));
  frmPayments* payments = paymentsReadyToReplan();
  QVERIFY(payments);

  // Re-plan, then No to replacing the file: nothing is written, the plan stays.
  m_boxes.clear();
  m_boxes.answerNext(Answer::Yes);
  m_boxes.answerNext(Answer::No);
  testkit::click(find<QPushButton>(payments, "btnReplan"));
  QCOMPARE(m_boxes.shown().size(), 2);
  // The second box is the replace question, answered No. The file, the .bak name and the plan's
  // start month are all unchanged.
  QCOMPARE(m_boxes.shown()[1].title, QStringLiteral("Replace Plan File?"));
  QVERIFY(plan.open(QIODevice::ReadOnly));
  QCOMPARE(plan.readAll(), original);
  plan.close();
  QVERIFY(!QFile::exists(file + ".bak"));
  QCOMPARE(m_frame->info().GetStartDate(), 2027y / September / 1);

  // Yes keeps the file as it was beside the new plan.
  m_boxes.clear();
  // Yes to the re-plan and Yes to replacing: the old bytes are kept as .damaged, and the plan
  // saved starts in November 2027, two months on.
  m_boxes.answerNext(Answer::Yes);
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(payments, "btnReplan"));
  QCOMPARE(m_boxes.shown().size(), 2);
  QFile kept(file + ".damaged");
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), original);
  Cinfo saved;
  QCOMPARE(LoadInfo(saved, m_places.planFile), int16_t(-1));
  QCOMPARE(saved.GetStartDate(), 2027y / November / 1);
  payments->close();
}

QTEST_MAIN(MainWindowTest)
void MainWindowTest::aDebtsPaymentsKeepTheNameThePlanIsSavedWith() {
  const std::filesystem::path log = m_folder.filePath("payments.sqlite").toStdString();
  // Answered No at exit the plan keeps "Visa", and so do its payments; answered Yes, both take
  // the new name.
  for (const Answer save : {Answer::No, Answer::Yes}) {
    m_boxes.clear();
    std::filesystem::remove(log);
    m_frame = openPlan();
    QVERIFY(m_frame);
    PaymentLog(log).addAll({{"Visa", "2027-01", 50'00, {}, {}}, {"Visa", "2027-02", 50'00, {}, {}}});
    find<controls::TabControl>(m_frame.get(), "SSTab3")->setCurrentIndex(1);
    find<controls::EditBox>(m_frame.get(), "blkName")->setText(QStringLiteral("Visa Card"));
    m_boxes.answerNext(Answer::Yes);  // rename the payments too
    testkit::click(find<QPushButton>(m_frame.get(), "btnChange"));
    QCOMPARE(m_frame->info().GetDebt(0, Cinfo::kDebtName).text(), std::string("Visa Card"));
    // Both logged payments carry the new name before the plan is saved.
    QCOMPARE(PaymentLog(log).countFor("Visa Card"), 2);

    m_boxes.answerNext(save);
    testkit::click(toolButton("kExit"));
    QVERIFY(!m_frame->isVisible());
    Cinfo reread;
    LoadInfo(reread, m_places.planFile);
    const std::string name = save == Answer::Yes ? "Visa Card" : "Visa";
    QCOMPARE(reread.GetDebt(0, Cinfo::kDebtName).text(), name);
    QCOMPARE(PaymentLog(log).countFor(name), 2);
    QCOMPARE(m_boxes.shown().size(), 2);  // the rename, then Save Changes?
  }
}

#include "main_window_test.moc"
