// Every window as a screen reader and a keyboard user meet it: each control a user can work has
// a name, and Tab walks the controls in reading order. A new window is one more row below.
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "planner/controls/testkit/accessibility.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/plan_record.h"
#include "planner/shell/main_window.h"
#include "planner/shell/settings.h"
#include "planner/shell/splash.h"
#include "planner/shell/warning.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/balance_chart.h"
#include "planner/workspace/financial_calculator.h"
#include "planner/workspace/interview.h"
#include "planner/workspace/new_debt_dialog.h"
#include "planner/workspace/password_dialog.h"
#include "planner/workspace/payments_window.h"
#include "planner/workspace/strategy_comparison.h"

using namespace torvane;

namespace {

// Everything one window needs to open on its own: a temporary folder that also holds the user
// settings, US regional formats, scripted message boxes so that no box waits for a person, and a
// small plan.
struct Surroundings {
  QTemporaryDir folder;
  Regional regional{"en_US"};
  testkit::ScriptedMessageBoxes boxes;
  Cinfo plan;

  // Settings are pointed into the temporary folder before anything reads them. The legal notice
  // and the tutorial question are marked as seen, so the main window opens without either of them.
  // The start date is fixed, so the plan's months do not depend on the day the test runs.
  Surroundings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath("config"));
    settings::write(settings::kLegal, QStringLiteral("1"));
    settings::write(settings::kTutor, QStringLiteral("1"));
    plan.SetStartDate(std::chrono::year{2027} / std::chrono::September / 1);
    plan.AddDebt("Visa", 1000, -50, 0.18);
    plan.AddDebt("Car", 6000, -250, 0.07);
    plan.DeleteDebt(0);
    plan.SetIncome(3000);
  }

  // The plan is saved first because the main window reads its plan from the file named in
  // ProgramPlaces. Load() runs before the window is returned, so the tests meet the loaded window.
  std::unique_ptr<QWidget> mainWindow() {
    const std::filesystem::path file = folder.filePath("tvpl.ifo").toStdString();
    SaveInfo(plan, file);
    auto frame = std::make_unique<MDImain>(
        ProgramPlaces{folder.filePath("bin"), folder.filePath("help/home.htm"), file}, regional,
        boxes);
    frame->Load();
    return frame;
  }
};

// One row of both tests: a display name, a factory that builds the window against that row's
// Surroundings, and the expected Tab order.
struct Window {
  const char* name;
  std::function<std::unique_ptr<QWidget>(Surroundings&)> open;
  // Where the focus starts, then every stop of one round of Tab.
  QStringList tabOrder;
};

// Factory for windows whose constructor takes the regional formats and the message boxes, followed
// by any extra arguments. The arguments are captured by value, so they outlive the call.
template <class W, class... Args>
std::function<std::unique_ptr<QWidget>(Surroundings&)> plain(Args... args) {
  return [=](Surroundings& s) { return std::make_unique<W>(s.regional, s.boxes, args...); };
}

// The interview opened at one of its tabs.
std::function<std::unique_ptr<QWidget>(Surroundings&)> interviewAt(int tab) {
  // The tab is chosen before the window is shown, so the Tab walk runs on that page.
  return [tab](Surroundings& s) {
    auto interview = std::make_unique<frmInterview>(s.regional, s.boxes);
    interview->findChild<QTabWidget*>(QStringLiteral("tabInter"))->setCurrentIndex(tab);
    return std::unique_ptr<QWidget>(std::move(interview));
  };
}

// The first name of each list is looked up with findChild, so it must be an object name. The later
// names are compared with what testkit::tabOrder reports, and the same label may appear more than
// once.
const Window kWindows[] = {
    {"main window with the debt page",
     [](Surroundings& s) { return s.mainWindow(); },
     {"sDate", "sToday", "btnNew", "gDebt", "QTabBar", "blkBase1", "blkGrowth1", "blkFM1(0)",
      "blkFM1(1)", "blkFM1(2)", "blkFM1(3)", "blkFM1(4)", "QTabBar", "blkIncome", "btnOneOff"}},
    {"interview", plain<frmInterview>(), {"btnNext", "qt_tabwidget_tabbar"}},
    {"interview, extra money", interviewAt(2),
     {"blkIncome", "blkFM", "blkGRate", "btnPrev", "btnNext", "qt_tabwidget_tabbar"}},
    {"interview, list of debts", interviewAt(3),
     {"grdDebts", "btnAdd", "btnDelete", "btnPrev", "btnNext", "qt_tabwidget_tabbar"}},
    {"new debt", plain<frmNewDebt>(),
     {"blkName", "blkBalance", "blkPay", "blkRate", "OKButton", "CancelButton"}},
    {"financial calculator", plain<frmCalc>(),
     {"blkPV", "blkPay", "blkRate", "blkMonths", "blkFV", "Command1", "Command2", "Command3",
      "Command4", "Command5", "btnClose"}},
    {"password",
     [](Surroundings& s) { return std::make_unique<frmPW>(s.boxes); },
     {"blkPW", "blkVerify", "OKButton", "CancelButton"}},
    {"balance chart",
     [](Surroundings& s) {
       // The chart and the comparison are given the plan before they are shown.
       auto chart = std::make_unique<frmBalanceChart>(s.regional, s.boxes);
       chart->SetPlan(s.plan);
       return std::unique_ptr<QWidget>(std::move(chart));
     },
     {"btnSaveImage", "qt_tabwidget_tabbar", "torvane::BalanceChartView"}},
    {"compare strategies",
     [](Surroundings& s) {
       auto strategies = std::make_unique<frmStrategies>(s.regional, s.boxes);
       strategies->SetPlan(s.plan, true);
       return std::unique_ptr<QWidget>(std::move(strategies));
     },
     // Move Up and Move Down wait, disabled, until a debt of the custom order is chosen.
     {"grdStrategies", "grdPayoffs", "lstCustom", "btnReset", "dtGoal", "btnUseGoal", "btnClose"}},
    {"payments",
     [](Surroundings& s) {
       auto payments = std::make_unique<frmPayments>(s.regional, s.boxes);
       // The payment log lives in this row's fresh temporary folder, so no recorded payment exists
       // when the window opens.
       payments->SetLog(s.folder.filePath("payments.sqlite").toStdString());
       payments->SetPlan(s.plan, true);
       return std::unique_ptr<QWidget>(std::move(payments));
     },
     {"grdPayments", "grdStatus", "btnMarkMonth", "btnReplan", "btnClose"}},
    {"about", [](Surroundings&) { return std::make_unique<frmSplash>(); }, {"OKButton"}},
    {"warning", [](Surroundings&) { return std::make_unique<frmWarning>(); },
     {"chkDontShow", "OKButton"}},
};

// Gives both tests the same rows, one per window. Each row is named after its window so that a
// failure names it, and it carries only an index into kWindows.
void addRows() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < int(std::size(kWindows)); ++i) QTest::newRow(kWindows[i].name) << i;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
 private slots:
  void everyControlHasAName_data() { addRows(); }
  void everyControlHasAName();
  void tabWalksInReadingOrder_data() { addRows(); }
  void tabWalksInReadingOrder();
};

// A fresh Surroundings per row keeps one window's settings and scripted boxes away from the next
// row. On failure the message lists every control found without a name.
void AccessibilityTest::everyControlHasAName() {
  QFETCH(int, row);
  Surroundings surroundings;
  const std::unique_ptr<QWidget> window = kWindows[row].open(surroundings);
  QVERIFY(testkit::showActive(window.get()));
  const QStringList unnamed = testkit::unnamedControls(window.get());
  QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

// The walk starts from the first expected name. The whole list of visited stops, starting stop
// included, must match in order. On a mismatch the visited order is printed.
void AccessibilityTest::tabWalksInReadingOrder() {
  QFETCH(int, row);
  Surroundings surroundings;
  const std::unique_ptr<QWidget> window = kWindows[row].open(surroundings);
  QVERIFY(testkit::showActive(window.get()));
  const QStringList& expected = kWindows[row].tabOrder;
  QWidget* first = window->findChild<QWidget*>(expected.value(0));
  QVERIFY2(first, "no first stop");
  const QStringList visited = testkit::tabOrder(first);
  QVERIFY2(visited == expected, qPrintable(visited.join(QStringLiteral(", "))));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
