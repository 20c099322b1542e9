#include "planner/shell/main_window.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QAction>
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
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTranslator>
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
#include "planner/storage/password.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/balance_chart.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/financial_calculator.h"
#include "planner/workspace/interview.h"
#include "planner/workspace/strategy_comparison.h"
#include "planner/workspace/payments_window.h"

using namespace torvane;

using controls::Answer;
using controls::Message;
using testkit::find;

namespace {

const Message kSaved{.text = QStringLiteral("Changes have been saved."),
                     .title = QStringLiteral("Saved")};
const Message kSavePrompt{
    .text = QStringLiteral("Changes have been made.\nDo you want to save before closing?"),
    .title = QStringLiteral("Save Changes?"),
    .buttons = Message::Buttons::YesNo};

Message errorBox(const QString& text) {
  return {.text = text, .title = QStringLiteral("ERROR")};
}

// Writes a plan that has been through the interview: one debt, optionally a password.
void writePlan(const std::filesystem::path& file, const std::string& password = {}) {
  std::filesystem::remove(file);
  Cinfo info;
  QCOMPARE(LoadInfo(info, file), int16_t(-2));
  info.AddDebt("Visa", 1000, -50, 0.18);
  info.DeleteDebt(0);
  info.SetIncome(3000);
  if (!password.empty()) SetPW(info, password);
  QVERIFY(SaveInfo(info, file));
}

}  // namespace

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
  void cutPlanIsSaidAndReplacedOnlyWhenAsked();
  void saveWritesEvenWithoutChanges();
  void failedSaveSaysWhyAndNeverClaimsSuccess();
  void exitAsksToSaveChanges();
  void exitRetriesAFailedSave();
  void printCommandsReachTheReports();
  void calculatorFromMenuAndToolbar();
  void tutorialStartsFromTheProgramFolder();
  void helpOpensTheHomePage();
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
  void aDebtsPaymentsKeepTheNameThePlanIsSavedWith();

 private:
  std::unique_ptr<MDImain> makeFrame();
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

void MainWindowTest::cleanup() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  m_frame.reset();
  QDir(m_folder.path()).removeRecursively();
  QDir().mkpath(m_folder.path());
}

std::unique_ptr<MDImain> MainWindowTest::makeFrame() {
  return std::make_unique<MDImain>(m_places, m_regional, m_boxes);
}

std::unique_ptr<MDImain> MainWindowTest::openPlan() {
  writePlan(m_places.planFile);
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));
  auto frame = makeFrame();
  if (!frame->Load() || !testkit::showActive(frame.get())) return nullptr;
  return frame;
}

QToolButton* MainWindowTest::toolButton(const char* key) const {
  auto* band = find<controls::ToolbarBand>(m_frame.get(), "Toolbar1");
  for (auto* button : band->findChildren<QToolButton*>()) {
    if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String(key))
      return button;
  }
  qFatal("no toolbar button %s", key);
}

bool MainWindowTest::commandsEnabled() const {
  auto* band = find<controls::ToolbarBand>(m_frame.get(), "Toolbar1");
  const bool buttons = band->isButtonEnabled("kReport") && band->isButtonEnabled("kSum") &&
                       band->isButtonEnabled("kSave");
  const bool entries = entry("mnuFile0")->isEnabled() && entry("mnuFile2")->isEnabled() &&
                       entry("mnuFile3")->isEnabled() && entry("mnuOption2")->isEnabled();
  if (buttons != entries) qFatal("toolbar and menus disagree");
  return buttons;
}

void MainWindowTest::firstStartRunsTheInterviewAndOpensThePage() {
  m_frame = makeFrame();
  m_boxes.answerNext(Answer::No);
  bool loadedOk = false;
  QVERIFY(testkit::driveModal([&] { loadedOk = m_frame->Load(); },
                              [](QDialog& warning) {
                                QCOMPARE(warning.windowTitle(), QStringLiteral("Warning"));
                                QVERIFY(!find<QCheckBox>(&warning, "chkDontShow")->isChecked());
                                testkit::click(find<QPushButton>(&warning, "OKButton"));
                              }));
  QVERIFY(loadedOk);
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("View Tutorial?"));
  QCOMPARE(m_boxes.shown()[0].text.split('\n').size(), 6);
  QCOMPARE(settings::read(settings::kLegal), QStringLiteral("0"));
  QCOMPARE(settings::read(settings::kTutor), QStringLiteral("1"));

  // The interview, maximised, with the plan commands off; the rest stay on.
  QVERIFY(testkit::showActive(m_frame.get()));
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
  for (const char* open : {"mnuFile5", "mnuOption0", "mnuOption3", "mnuHelp0", "mnuHelp1"})
    QVERIFY2(entry(open)->isEnabled(), open);
  QVERIFY(toolButton("kCalc")->isEnabled());
  QVERIFY(toolButton("kExit")->isEnabled());

  // One debt listed, then Complete.
  find<QTabWidget>(interview, "tabInter")->setCurrentIndex(3);
  QVERIFY(
      testkit::driveModal([&] { testkit::click(find<QPushButton>(interview, "btnAdd")); },
                          [](QDialog& dialog) {
                            const char* boxes[] = {"blkName", "blkBalance", "blkPay", "blkRate"};
                            const char* texts[] = {"Car loan", "5000", "200", "6"};
                            for (int i = 0; i < 4; ++i)
                              find<controls::EditBox>(&dialog, boxes[i])->setText(texts[i]);
                            testkit::click(find<QPushButton>(&dialog, "OKButton"));
                          }));
  find<QTabWidget>(interview, "tabInter")->setCurrentIndex(4);
  testkit::click(find<QPushButton>(interview, "btnComplete"));

  QTRY_VERIFY(m_frame->findChild<frmInterview*>() == nullptr);
  auto* page = m_frame->findChild<frmDebt*>();
  QVERIFY(page->isVisible());
  QVERIFY(page->parentWidget()->isMaximized());
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt]"));
  QVERIFY(commandsEnabled());
  QVERIFY(entry("mnuCompareStrategies")->isEnabled());
  QVERIFY(!m_frame->info().IsUpdated());

  Cinfo reread;
  QCOMPARE(LoadInfo(reread, m_places.planFile), int16_t(-1));
  QCOMPARE(reread.GetDebtCount(), int16_t(1));
  QCOMPARE(reread.GetDebt(0, Cinfo::kDebtName).text(), std::string("Car loan"));
}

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
  m_frame = makeFrame();
  QVERIFY(testkit::driveModal(
      [&] { opened = m_frame->Load(); },
      [](QDialog& prompt) { testkit::click(find<QPushButton>(&prompt, "CancelButton")); }));
  QVERIFY(!opened);
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(!m_frame->findChild<frmDebt*>()->isVisibleTo(m_frame.get()));
}

void MainWindowTest::damagedPlanEndsWithoutTouchingSettings() {
  std::ofstream(m_places.planFile, std::ios::binary) << "not a plan\r\nat all\r\n";
  m_frame = makeFrame();
  QVERIFY(!m_frame->Load());
  // The reason follows on a second line.
  const QString file = QString::fromStdString(m_places.planFile.string());
  QCOMPARE(m_boxes.shown(), QList<Message>{errorBox(QStringLiteral("Error loading data file.\n") +
                                                    file + QStringLiteral(": line 1 fails its seal"))});
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Marlowen", "Marlowen");
  QVERIFY(store.allKeys().isEmpty());
  QVERIFY(!m_frame->isVisible());
}

void MainWindowTest::cutPlanIsSaidAndReplacedOnlyWhenAsked() {
  writePlan(m_places.planFile);
  QFile plan(QString::fromStdString(m_places.planFile.string()));
  QVERIFY(plan.open(QIODevice::ReadOnly));
  QByteArray bytes = plan.readAll();
  plan.close();
  // Without its closing line: the header and the one debt are all there is.
  bytes.chop(bytes.size() - bytes.lastIndexOf("\r\n", bytes.size() - 3) - 2);
  QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
  plan.write(bytes);
  plan.close();
  settings::write(settings::kLegal, QStringLiteral("1"));
  settings::write(settings::kTutor, QStringLiteral("1"));

  m_frame = makeFrame();
  QVERIFY(m_frame->Load());
  QVERIFY(testkit::showActive(m_frame.get()));
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(
               QStringLiteral("The plan file was cut short: debts or settings may be missing.\n") +
               plan.fileName() +
               QStringLiteral(": damaged: the file ends after line 11, without the closing line "
                              "every save writes\n\nThe plan is shown as far as it could be "
                              "read.  Saving will ask before it replaces the file."))});
  QCOMPARE(m_frame->info().GetDebtCount(), 1);

  const Message replace{.text = QStringLiteral(
                            "The plan file was cut short when it was loaded.  Saving replaces it "
                            "with the plan as shown, and whatever was cut off is lost for "
                            "good.\n\nReplace the plan file?"),
                        .title = QStringLiteral("Replace Plan File?"),
                        .buttons = Message::Buttons::YesNo};
  const auto fileBytes = [&] {
    QFile now(plan.fileName());
    return now.open(QIODevice::ReadOnly) ? now.readAll() : QByteArray();
  };
  m_boxes.clear();
  m_boxes.answerNext(Answer::No);
  entry("mnuFile0")->trigger();
  QCOMPARE(m_boxes.shown(), QList<Message>{replace});
  QCOMPARE(fileBytes(), bytes);

  // At the exit prompt too, and Yes replaces it.
  m_boxes.clear();
  m_frame->info().SetIncome(4321);
  m_boxes.answerNext(Answer::Yes);
  m_boxes.answerNext(Answer::Yes);
  m_frame->close();
  QCOMPARE(m_boxes.shown(), (QList<Message>{kSavePrompt, replace}));
  Cinfo reread;
  const PlanFileReading r = PlanFile::read(reread, m_places.planFile);
  QVERIFY(!r.cut);
  QCOMPARE(reread.GetIncome(), 4321.0);
}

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
  QVERIFY(m_boxes.shown()[0].text.size() > 30);  // the reason follows
}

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
  std::ofstream(viewer.toStdString())
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << records.toStdString() << "/$$.tmp\" && mv \""
      << records.toStdString() << "/$$.tmp\" \"" << records.toStdString() << "/$$.args\"\n";
  QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldTmp = qgetenv("TMPDIR"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("TMPDIR", tmp.toUtf8());
  qputenv("XDG_CONFIG_HOME", m_folder.filePath("xdg").toUtf8());
  qputenv("VEMO_VIEWER", viewer.toUtf8());
  QVERIFY(::dlopen(VEMO32_LIBRARY, RTLD_NOW | RTLD_LOCAL));
  for (const auto& command : commands) {
    m_boxes.clear();
    command();
    QCOMPARE(m_boxes.shown(), QList<Message>{});
  }
  QTRY_COMPARE(QDir(records).entryList({"*.args"}).size(), 4);
  QStringList handed;
  for (const QString& name : QDir(records).entryList({"*.args"})) {
    QFile args(QDir(records).filePath(name));
    QVERIFY(args.open(QIODevice::ReadOnly));
    handed << QString::fromUtf8(args.readAll()).trimmed();
  }
  handed.sort();
  QStringList titles;
  for (const QString& job : handed) {
    QFile file(job);
    QVERIFY(file.open(QIODevice::ReadOnly));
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

void MainWindowTest::tutorialStartsFromTheProgramFolder() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  entry("mnuHelp0")->trigger();
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(QStringLiteral("The tutorial could not be found."))});

  m_boxes.clear();
  const QString tutorial = m_places.programFolder + "/tutorial";
  QFile script(tutorial);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\ntouch \"$0.started\"\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  entry("mnuHelp0")->trigger();
  QVERIFY(m_boxes.shown().isEmpty());
  QTRY_VERIFY(QFile::exists(tutorial + ".started"));
}

void MainWindowTest::helpOpensTheHomePage() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  entry("mnuHelp1")->trigger();
  QCOMPARE(m_boxes.shown(),
           QList<Message>{errorBox(QStringLiteral("The help file could not be found."))});

  m_boxes.clear();
  QDir(m_folder.path()).mkpath("help");
  const auto writePage = [this](const char* name, const char* title) {
    QFile page(m_folder.filePath(QStringLiteral("help/") + QLatin1String(name)));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><head><title>%1</title></head><body><a "
                              "href=\"calculator.htm\">Calculator</a></body></html>")
                   .arg(QLatin1String(title))
                   .toUtf8());
  };
  writePage("home.htm", "Home");
  writePage("calculator.htm", "The calculator");
  // F1 from a box deep inside the frame: the debt page has no page of its own here.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_frame.get(),
                  Qt::Key_F1);
  auto* help = m_frame->findChild<HelpWindow*>();
  QVERIFY(help && help->isVisible());
  auto* browser = find<QTextBrowser>(help, "helpBrowser");
  QCOMPARE(browser->source(), QUrl::fromLocalFile(m_places.helpFile));
  QCOMPARE(help->windowTitle(), QStringLiteral("Marlowen Help - Home"));

  // F1 in the calculator shows the calculator's page, in the same window.
  toolButton("kCalc")->click();
  auto* calc = m_frame->findChild<frmCalc*>();
  QVERIFY(QTest::qWaitForWindowActive(calc));
  QVERIFY(testkit::focusOn(find<controls::EditBox>(calc, "blkPV")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  QCOMPARE(browser->source().fileName(), QStringLiteral("calculator.htm"));
  QCOMPARE(m_frame->findChildren<HelpWindow*>().size(), 1);

  // Back and Forward, with the mouse.
  auto* back = find<QToolButton>(help, "helpBack");
  auto* forward = find<QToolButton>(help, "helpForward");
  QVERIFY(!forward->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  QCOMPARE(browser->source().fileName(), QStringLiteral("home.htm"));
  QTest::mouseClick(forward, Qt::LeftButton);
  QCOMPARE(browser->source().fileName(), QStringLiteral("calculator.htm"));
  // No browser was needed, and nothing went wrong.
  QVERIFY(m_opened.isEmpty());
  QVERIFY(m_boxes.shown().isEmpty());
}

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
  QCOMPARE(file.back(), entry("mnuPayments"));
  QCOMPARE(file.indexOf(entry("mnuExportSchedule")), file.size() - 2);
  QCOMPARE(file.indexOf(entry("mnuFile5")), file.size() - 4);
  QCOMPARE(entry("mnuPayments")->text(), QStringLiteral("&Payments..."));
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
    QCOMPARE(sharp.size(), QSize(64, 64));
    int drawn = 0;
    for (int y = 0; y < sharp.height(); ++y)
      for (int x = 0; x < sharp.width(); ++x) drawn += qAlpha(sharp.pixel(x, y)) > 0 ? 1 : 0;
    QVERIFY2(drawn > 64 * 64 / 10, keys[i]);
  }
  QCOMPARE(m_frame->windowTitle(), QStringLiteral("Marlowen - [Debt]"));
}

void MainWindowTest::screenHeightBelow600IsTooSmall() {
  QVERIFY(screenTooSmall(576));   // 1024 x 576
  QVERIFY(!screenTooSmall(600));  // 640 x 600
}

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
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(strategies, "btnUseGoal"));
  QCOMPARE(info.GetFM(0, Cinfo::kFMBase, true).number(), goal.attackMoney);
  QCOMPARE(find<controls::EditBox>(page, "blkBase1")->text(),
           QString::fromStdString(m_regional.currencyText(goal.attackMoney, 2)));
  Cdyninfo dyn;
  Ccalc().SnowBall(info, dyn, true);
  QCOMPARE(int(dyn.GetMaxTime()), goal.months);
  QCOMPARE(strategies->goal().attackMoney, goal.attackMoney);  // followed the rebuild
  QVERIFY(!find<QPushButton>(strategies, "btnUseGoal")->isEnabled());
}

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
  QCOMPARE(m_boxes.shown(), QList<Message>({{.text = QStringLiteral("The schedule was written to %1.")
                                                         .arg(target),
                                             .title = QStringLiteral("Export Schedule")}}));
  QFile written(target);
  QVERIFY(written.open(QIODevice::ReadOnly));
  Cdyninfo dyn;
  Ccalc().SnowBall(m_frame->info(), dyn, true);
  std::ostringstream expected;
  WriteScheduleCsv(expected, m_frame->info(), dyn);
  QCOMPARE(written.readAll().toStdString(), expected.str());
  QVERIFY(plan.open(QIODevice::ReadOnly));
  QCOMPARE(plan.readAll(), planBefore);

  // A FIFO chosen as the file is never replaced, and the failure is said. The dialog's own
  // "replace?" question is switched off: the refusal under test comes after it.
  m_boxes.clear();
  const QString fifo = m_folder.filePath("fifo.csv");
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
  struct stat st {};
  QCOMPARE(stat(QFile::encodeName(fifo).constData(), &st), 0);
  QVERIFY(S_ISFIFO(st.st_mode));
}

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
  const double afterFirst = payments->progress().debts[0].balance;
  QCOMPARE(afterFirst, 965.0);  // 1000 + 15 interest - 50
  payments->grid()->setCurrentIndex(grid->index(2, 0));
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(payments, "btnReplan"));

  Cinfo kept;
  QCOMPARE(LoadInfo(kept, m_places.planFile.string() + ".bak"), int16_t(-1));
  QCOMPARE(kept.GetStartDate(), start);
  // The question, and no error after it.
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Re-plan"));
  QCOMPARE(kept.GetDebt(0, Cinfo::kDebtBalance).number(), 1000.0);
  Cinfo saved;
  QCOMPARE(LoadInfo(saved, m_places.planFile), int16_t(-1));
  QCOMPARE(year_month(saved.GetStartDate().year(), saved.GetStartDate().month()),
           year_month(start.year(), start.month()) + months{2});
  // The unpaid second month adds its interest at 1.5 %.
  const double expected = roundCents(afterFirst + roundCents(afterFirst * 0.015));
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtBalance).number(), expected);
  QCOMPARE(m_frame->info().GetDebt(0, Cinfo::kDebtBalance).number(), expected);
  QVERIFY(!m_frame->info().IsUpdated());
  // The window follows the new plan.
  QCOMPARE(payments->plan().GetStartDate(), saved.GetStartDate());

  payments->close();
  testkit::click(toolButton("kPayments"));
  QVERIFY(payments->isVisible());
}

void MainWindowTest::replanThatCannotKeepTheOldPlanSaysSoTranslated() {
  m_frame = openPlan();
  QVERIFY(m_frame);
  using namespace std::chrono;
  m_frame->info().SetStartDate(2027y / September / 1);
  // The backup's place is a folder: the old plan cannot be kept, so nothing changes.
  std::filesystem::create_directory(m_places.planFile.string() + ".bak");
  // A translation of the window's texts, filed under its class as lupdate files them.
  class Bracketing final : public QTranslator {
   public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override {
      if (qstrcmp(context, MDImain::staticMetaObject.className()) != 0) return {};
      return QLatin1Char('[') + QString::fromUtf8(text) + QLatin1Char(']');
    }
  } translator;
  QCoreApplication::installTranslator(&translator);
  entry("mnuPayments")->trigger();
  auto* payments = m_frame->findChild<frmPayments*>();
  QVERIFY(QTest::qWaitForWindowExposed(payments));
  payments->grid()->setCurrentIndex(payments->grid()->model()->index(0, 0));
  testkit::click(find<QPushButton>(payments, "btnMarkMonth"));
  payments->grid()->setCurrentIndex(payments->grid()->model()->index(2, 0));
  m_boxes.answerNext(Answer::Yes);
  testkit::click(find<QPushButton>(payments, "btnReplan"));
  QCoreApplication::removeTranslator(&translator);
  QCOMPARE(m_boxes.shown().size(), 2);  // the question, then why nothing changed
  QCOMPARE(m_boxes.shown()[1].title, QStringLiteral("[ERROR]"));
  QVERIFY(m_boxes.shown()[1].text.startsWith(QStringLiteral("[The plan was not changed")));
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
