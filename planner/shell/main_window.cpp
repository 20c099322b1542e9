/*
 * Builds and runs the planner's main frame: a toolbar band above an MDI area holding the debt
 * page, with the calculator, chart, payments and strategy windows opened beside it. Load reads the
 * plan into m_info and opens the debt page or the interview, and InterviewAction later swaps the
 * interview for the page. Menu entries and toolbar buttons share the same command methods, and
 * plan commands stay disabled while the interview shows. Debt page and payments signals refresh
 * only the visible side windows, and the show methods hand each window the current plan before
 * showing it. Closing asks to save, reverses unsaved log renames, then closes windows newest
 * first.
 */
#include "planner/shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <sstream>

#include "planner/controls/form.h"
#include "planner/controls/message_box.h"
#include "planner/controls/toolbar_band.h"
#include "planner/controls/twips.h"
#include "planner/core/schedule_csv.h"
#include "planner/reports/print_report.h"
#include "planner/shell/help_window.h"
#include "planner/shell/program_icon.h"
#include "planner/shell/settings.h"
#include "planner/shell/splash.h"
#include "planner/shell/warning.h"
#include "planner/storage/output_file.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/balance_chart.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/financial_calculator.h"
#include "planner/workspace/interview.h"
#include "planner/workspace/password_dialog.h"
#include "planner/workspace/strategy_comparison.h"
#include "planner/workspace/payments_window.h"

namespace torvane {

using controls::Answer;
using controls::Message;
using controls::pixelsToTwips;
using controls::twipsToPixels;

namespace {

// Only a translation key: each use passes it through tr(), whose context here matches the one it
// is marked with.
const char* const kError = QT_TRANSLATE_NOOP("torvane::MDImain", "ERROR");

// Shown by offerTutorial, which marks the offer as made whatever the answer.
const char* const kTutorialOffer =
    QT_TRANSLATE_NOOP("torvane::MDImain",
                      "This message will appear only once.  Included in this software \n"
                      "package is a tutorial that explains the method by which \n"
                      "Marlowen operates.  You can access the tutorial at any \n"
                      "time by selecting \"Help\" then \"Tutorial\" from the menu.\n"
                      "\n"
                      "Would you like to view the tutorial now?");

// A toolbar picture from the desktop's icon theme, or our own drawing when the theme has none;
// both are scalable, so the pictures stay sharp at any screen scale.
QIcon themed(const char* name, const char* ownPicture) {
  return QIcon::fromTheme(
      QLatin1String(name),
      QIcon(QStringLiteral(":/torvane/toolbar/%1.svg").arg(QLatin1String(ownPicture))));
}

}  // namespace

// The test is strict: a 600-pixel-high screen passes, and 599 is reported as too small.
bool screenTooSmall(int heightPixels) {
  return heightPixels < 600;
}

MDImain::MDImain(const ProgramPlaces& places, const Regional& regional,
                 controls::MessageBoxService& boxes, QWidget* parent)
    : QMainWindow(parent),
      m_places(places),
      m_regional(regional),
      m_boxes(boxes),
      m_mdi(new QMdiArea),
      m_coolBar(new QWidget),
      m_toolbar(new controls::ToolbarBand) {
  setFont(controls::designFont());
  setWindowTitle(controls::kProgramTitle);
  setWindowIcon(programIcon());

  m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
  // The band's height is fixed, so toggleToolbar can read it back as the amount to take from or
  // give back to the minimum height.
  m_coolBar->setFixedHeight(twipsToPixels(870));
  auto* bands = new QHBoxLayout(m_coolBar);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
  // The second band is empty: the toolbar takes the width so that all five captions show.
  m_toolbar->setMinimumWidth(twipsToPixels(4395));
  // Stretch 1 gives the toolbar all spare width in the band.
  bands->addWidget(m_toolbar, 1);

  m_mdi->setObjectName(QStringLiteral("MDIArea"));
  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_coolBar);
  // Stretch 1 lets the MDI area take all the height below the band.
  column->addWidget(m_mdi, 1);
  setCentralWidget(central);

  createMenus();
  createToolbar();

  // Width is fixed; the height may grow but never below the minimum.
  setFixedWidth(twipsToPixels(9105));
  // Only the height is set here; applyHeight then raises the minimum to 7575 + 300 = 7875 twips
  // and resizes to it, so the frame opens at its minimum height.
  resize(width(), twipsToPixels(7575));
  m_minHeightTwips = 7575 + 300;
  applyHeight(m_minHeightTwips);
  // Centres the frame on the available area of its screen; skipped when no screen is known.
  if (const QScreen* here = screen()) move(here->availableGeometry().center() - rect().center());

  // The frame is recorded first, so it sits at the bottom of m_loaded; UnloadAll skips it and
  // closes the rest.
  loaded(this);
  m_debtPage = new frmDebt(m_regional, m_boxes);
  // The page lives in a frameless subwindow and stays hidden until ShowDebtPage maximises it, so
  // the interview can take the area first.
  m_debtWindow = m_mdi->addSubWindow(m_debtPage, Qt::SubWindow | Qt::FramelessWindowHint);
  m_debtWindow->hide();
  loaded(m_debtPage);
  m_calc = new frmCalc(m_regional, m_boxes, this);
  loaded(m_calc);
  m_chart = new frmBalanceChart(m_regional, m_boxes, this);
  // Qt::Window makes the chart a separate top-level window while it stays a child of the frame.
  m_chart->setWindowFlag(Qt::Window);
  loaded(m_chart);
  // The chart follows the debt page while it is open.
  const std::filesystem::path log = m_places.planFile.parent_path() / kPaymentLogName;
  m_chart->SetPaymentLog(log);
  m_debtPage->SetPaymentLog(log);
  m_payments = new frmPayments(m_regional, m_boxes, this);
  m_payments->setWindowFlag(Qt::Window);
  m_payments->SetLog(log);
  loaded(m_payments);
  // Hidden windows are not refreshed here; showBalanceChart and showPayments hand them the plan
  // when they next open.
  connect(m_debtPage, &frmDebt::pageBuilt, this, [this] {
    if (m_chart->isVisible()) m_chart->SetPlan(m_info);
    if (m_payments->isVisible()) m_payments->SetPlan(m_info, m_debtPage->GetPlan());
  });
  connect(m_payments, &frmPayments::paymentsChanged, this, [this] {
    if (m_chart->isVisible()) m_chart->SetPlan(m_info);
  });
  connect(m_payments, &frmPayments::replanned, this, &MDImain::replan);
  // Each rename is kept as a (from, to) pair in the order it happened, so undoLogRenames can
  // reverse them newest first if the plan ends unsaved.
  connect(m_debtPage, &frmDebt::paymentsRenamed, this, [this](const QString& from, const QString& to) {
    m_logRenames.emplace_back(from.toStdString(), to.toStdString());
  });
  connect(m_debtPage, &frmDebt::monthShown, m_chart, &frmBalanceChart::ShowMonth);
  m_strategies = new frmStrategies(m_regional, m_boxes, this);
  m_strategies->setWindowFlag(Qt::Window);
  loaded(m_strategies);
  // The comparison follows the plan on view, edits and plan tabs alike.
  connect(m_debtPage, &frmDebt::pageBuilt, this, [this] {
    if (m_strategies->isVisible()) m_strategies->SetPlan(m_info, m_debtPage->GetPlan());
  });
  // A new start month moves only the dates: the page shows its month again without a rebuild.
  connect(m_debtPage, &frmDebt::monthShown, this, [this] {
    const auto start = m_info.GetStartDate();
    // Only a different year or month rebuilds the comparison; a start date moved within the same
    // month leaves it as it is.
    if (m_strategies->isVisible() &&
        m_strategies->startMonth() != std::chrono::year_month{start.year(), start.month()}) {
      m_strategies->SetPlan(m_info, m_debtPage->GetPlan());
    }
  });
  connect(m_strategies, &frmStrategies::attackMoneyChosen, this, &MDImain::useAttackMoney);
}

MDImain::~MDImain() = default;

// Entries are QPointers that turn null when their widget is deleted, so UnloadAll can pass over
// windows already gone.
void MDImain::loaded(QWidget* window) {
  m_loaded.emplace_back(window);
}

QAction* MDImain::addCommand(QMenu* menu, const char* name, const QString& caption,
                             void (MDImain::*command)()) {
  QAction* entry = menu->addAction(caption);
  entry->setObjectName(QLatin1String(name));
  // A null command leaves the entry unconnected; every call in this file passes one.
  if (command) connect(entry, &QAction::triggered, this, command);
  return entry;
}

void MDImain::createMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("mnuMain0"));
  // Separators are members of the array: the commands sit at indices 0, 2, 3 and 5, which
  // setPlanCommandsEnabled relies on.
  m_mnuFile = {
      addCommand(file, "mnuFile0", tr("&Save"), &MDImain::save),
      file->addSeparator(),
      addCommand(file, "mnuFile2", tr("Print S&ummary"), &MDImain::printSummary),
      addCommand(file, "mnuFile3", tr("&Print Schedule"), &MDImain::printSchedule),
      file->addSeparator(),
      addCommand(file, "mnuFile5", tr("E&xit"), &MDImain::exitProgram)};
  m_mnuFile[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addSeparator();
  m_exportSchedule = addCommand(file, "mnuExportSchedule", tr("&Export Schedule..."),
                                &MDImain::exportSchedule);
  m_paymentsEntry = addCommand(file, "mnuPayments", tr("&Payments..."), &MDImain::showPayments);

  QMenu* options = menuBar()->addMenu(tr("&Options"));
  options->setObjectName(QStringLiteral("mnuMain1"));
  // Index 1 is a separator; index 2 is Password, which setPlanCommandsEnabled disables along with
  // the plan commands.
  m_mnuOption = {
      addCommand(options, "mnuOption0", tr("&Hide Toolbar"), &MDImain::toggleToolbar),
      options->addSeparator(),
      addCommand(options, "mnuOption2", tr("&Password"), &MDImain::changePassword),
      addCommand(options, "mnuOption3", tr("&Financial Calculator"),
                 &MDImain::showCalculator)};
  // Checkable so the check mark records whether the band is hidden; toggleToolbar reads it after
  // the flip.
  m_mnuOption[0]->setCheckable(true);
  options->addSeparator();
  m_balanceChart = addCommand(options, "mnuBalanceChart", tr("&Balance Chart"),
                              &MDImain::showBalanceChart);
  m_compareStrategies = addCommand(options, "mnuCompareStrategies",
                                   tr("Compare &Strategies"),
                                   &MDImain::showStrategies);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("mnuMain2"));
  m_mnuHelp = {
      addCommand(help, "mnuHelp0", tr("&Tutorial..."), &MDImain::startTutorial),
      addCommand(help, "mnuHelp1", tr("&Help..."), &MDImain::showHelp),
      addCommand(help, "mnuHelp2", tr("&About Marlowen..."), &MDImain::showAbout)};
  m_mnuHelp[1]->setShortcut(QKeySequence(Qt::Key_F1));
  // F1 works from every window inside the frame, the debt page's boxes included.
  m_mnuHelp[1]->setShortcutContext(Qt::ApplicationShortcut);
}

void MDImain::createToolbar() {
  struct Button {
    const char* key;
    const char* caption;
    const char* themeName;
    const char* ownPicture;
  };
  // The keys are matched by onToolbarButton and setPlanCommandsEnabled; the captions are only
  // marked here and translated in the loop below.
  const Button buttons[] = {
      {"kCalc", QT_TR_NOOP("Financial Calculator"), "accessories-calculator", "calculator"},
      {"kReport", QT_TR_NOOP("Payment Schedule"), "x-office-spreadsheet", "schedule"},
      {"kSum", QT_TR_NOOP("Summary"), "document-print-preview", "summary"},
      {"kSave", QT_TR_NOOP("Save"), "document-save", "save"},
      {"kExit", QT_TR_NOOP("Exit Program"), "application-exit", "exit"},
      {"kChart", QT_TR_NOOP("Balance Chart"), "x-office-presentation", "chart"},
      {"kPayments", QT_TR_NOOP("Payments"), "view-list-details", "payments"},
  };
  for (const Button& b : buttons) {
    const QString caption = tr(b.caption);
    m_toolbar->addButton(QLatin1String(b.key), caption, caption, themed(b.themeName, b.ownPicture));
  }
  connect(m_toolbar, &controls::ToolbarBand::buttonClicked, this, &MDImain::onToolbarButton);
}

void MDImain::onToolbarButton(const QString& key) {
  // The keys are distinct, so at most one branch runs per click, and an unknown key does nothing.
  if (key == QLatin1String("kCalc")) showCalculator();
  if (key == QLatin1String("kReport")) printSchedule();
  if (key == QLatin1String("kSum")) printSummary();
  if (key == QLatin1String("kSave")) save();
  if (key == QLatin1String("kExit")) exitProgram();
  if (key == QLatin1String("kChart")) showBalanceChart();
  if (key == QLatin1String("kPayments")) showPayments();
}

bool MDImain::Load() {
  const PlanFileReading reading = PlanFile::read(m_info, m_places.planFile);
  const int16_t result = reading.result;
  // A result of -10 ends the program: the message describes the read, the save prompt is
  // suppressed and every other window closes.
  if (result == -10) {
    m_boxes.show(this, {.text = tr("Error loading data file.\n") +
                                QString::fromStdString(describeReading(m_places.planFile, reading)),
                        .title = tr(kError)});
    m_endingWithoutSave = true;
    UnloadAll();
    return false;
  }
  // The warning shows on every start while the stored value is "0", which is also what read
  // returns for a key never written; nothing in this file writes kLegal.
  if (settings::read(settings::kLegal) == QLatin1String("0")) {
    frmWarning warning(this);
    warning.setWindowIcon(windowIcon());
    warning.exec();
  }
  // offerTutorial writes "1", so the offer is made once.
  if (settings::read(settings::kTutor) == QLatin1String("0")) offerTutorial();
  // A refused password ends the program like a failed read, before any page opens, so there is no
  // save prompt.
  if (m_info.ReqPW() && !askStartupPassword(m_info, m_boxes, this)) {
    m_endingWithoutSave = true;
    UnloadAll();
    return false;
  }
  // Recorded only after the password check, so that save and the exit prompt ask through
  // mayReplacePlanFile before overwriting a cut file.
  m_planFileCut = reading.cut;
  if (m_planFileCut) {
    m_boxes.show(
        this,
        {.text = tr("The plan file was cut short: debts or settings may be missing.\n") +
                 QString::fromStdString(describeReading(m_places.planFile, reading)) +
                 tr("\n\nThe plan is shown as far as it could be read.  Saving will "
                                "ask before it replaces the file."),
         .title = tr(kError)});
  }
  // A result of -2 opens the interview instead of the debt page; every other result that got this
  // far shows the page, a cut file included.
  if (result != -2)
    ShowDebtPage();
  else
    showInterview();
  // Checked after the first page opens, against the full screen height rather than the available
  // area.
  if (const QScreen* here = screen(); here && screenTooSmall(here->geometry().height())) {
    m_boxes.show(this, {.text = tr("The suggested minimum screen resolution for the "
                                               "proper operation of this program is 800 X 600.")});
  }
  return true;
}

void MDImain::offerTutorial() {
  const Answer answer = m_boxes.show(this, {.text = tr(kTutorialOffer),
                                            .title = tr("View Tutorial?"),
                                            .buttons = Message::Buttons::YesNo});
  if (answer == Answer::Yes) startTutorial();
  // Written whatever the answer, even when the tutorial fails to start.
  settings::write(settings::kTutor, QStringLiteral("1"));
}

void MDImain::ShowDebtPage() {
  // The plan and timeline are handed over before the page is shown and built, since BuildDebtPage
  // works from them.
  m_debtPage->SetInfo(m_info, m_dyn);
  m_debtWindow->showMaximized();
  m_debtPage->BuildDebtPage();
  // Refreshed after showMaximized, so the page counts as visible when the caption is chosen.
  showChildCaption();
}

void MDImain::showChildCaption() {
  QString caption;
  // StackingOrder lists the bottom subwindow first, so walking backward finds the topmost visible
  // one that holds a widget; with none, the bare program title shows.
  const QList<QMdiSubWindow*> stack = m_mdi->subWindowList(QMdiArea::StackingOrder);
  for (auto top = stack.rbegin(); top != stack.rend(); ++top) {
    if ((*top)->isHidden() || !(*top)->widget()) continue;
    caption = (*top)->widget()->windowTitle();
    break;
  }
  setWindowTitle(caption.isEmpty() ? controls::kProgramTitle
                                   : QStringLiteral("%1 - [%2]").arg(controls::kProgramTitle,
                                                                     caption));
}

void MDImain::showInterview() {
  // Plan commands stay disabled until InterviewAction re-enables them, and the debt page is hidden
  // so the interview fills the area.
  DisablePlanCommands();
  m_debtWindow->hide();
  m_interview = new frmInterview(m_regional, m_boxes);
  QMdiSubWindow* frame = m_mdi->addSubWindow(m_interview, Qt::SubWindow | Qt::FramelessWindowHint);
  // Closing the frame then deletes it and the interview, after which m_interview and its m_loaded
  // entry read null.
  frame->setAttribute(Qt::WA_DeleteOnClose);
  // The interview gets the frame so it can call InterviewAction by name when done.
  m_interview->SetParent(this);
  frame->showMaximized();
  loaded(m_interview);
  showChildCaption();
}

void MDImain::InterviewAction() {
  EnablePlanCommands();
  QWidget* frame = m_interview->parentWidget();
  frame->hide();
  std::string why;
  // A cut file that leads here held no plan yet; the interview's plan replaces it.
  if (m_interview->BuildInfo(m_places.planFile, m_info, &why)) {
    // A successful build has written a fresh plan file, so saving no longer needs to ask before
    // replacing it.
    m_planFileCut = false;
  } else {
    // The answers are in the plan record and marked unsaved, so Save and the exit prompt can
    // still keep them.
    m_boxes.show(this, {.text = tr("The plan could not be saved.\n") +
                                QString::fromStdString(why),
                        .title = tr(kError)});
  }
  // Closed only after BuildInfo, because closing deletes the interview whose answers BuildInfo
  // reads.
  frame->close();
  ShowDebtPage();
}

void MDImain::EnablePlanCommands() {
  setPlanCommandsEnabled(true);
}

void MDImain::DisablePlanCommands() {
  setPlanCommandsEnabled(false);
}

void MDImain::setPlanCommandsEnabled(bool enabled) {
  // The Exit and Calculator buttons, Hide Toolbar, Financial Calculator and the Help menu are left
  // alone, so they still work during the interview.
  for (const char* key : {"kReport", "kSum", "kSave", "kChart", "kPayments"})
    m_toolbar->setButtonEnabled(QLatin1String(key), enabled);
  for (QAction* entry :
       {m_mnuFile[0], m_mnuFile[2], m_mnuFile[3], m_mnuOption[2], m_exportSchedule, m_balanceChart,
        m_compareStrategies, m_paymentsEntry})
    entry->setEnabled(enabled);
}

void MDImain::UnloadAll() {
  for (auto window = m_loaded.rbegin(); window != m_loaded.rend(); ++window) {
    // Null entries are windows already deleted; the frame itself is never closed here.
    if (!*window || *window == this) continue;
    // A child inside the frame closes with its frame.
    QWidget* top = qobject_cast<QMdiSubWindow*>((*window)->parentWidget())
                       ? (*window)->parentWidget()
                       : window->data();
    top->close();
  }
}

void MDImain::keyPressEvent(QKeyEvent* event) {
  // The frame has no buttons of its own, but Enter behaves here as in every window.
  if (!m_keys.handleEnter(event, focusWidget())) QMainWindow::keyPressEvent(event);
}

void MDImain::closeEvent(QCloseEvent* event) {
  // No prompt when the program is ending before a plan was opened, or when the plan has no unsaved
  // changes.
  if (!m_endingWithoutSave && m_info.IsUpdated()) saveBeforeClosing();
  // After a successful save, planSaved has emptied the list, so this only reverses renames left
  // unsaved.
  undoLogRenames();
  UnloadAll();
  event->accept();
}

void MDImain::saveBeforeClosing() {
  const Answer answer = m_boxes.show(
      this, {.text = tr("Changes have been made.\nDo you want to save before closing?"),
             .title = tr("Save Changes?"),
             .buttons = Message::Buttons::YesNo});
  // Answering No, or refusing to replace a cut plan file, closes without saving; closeEvent then
  // reverses the log renames.
  if (answer != Answer::Yes || !mayReplacePlanFile()) return;
  std::string why;
  // Loops until a save succeeds or the user answers anything but Yes to retrying.
  while (!SaveInfo(m_info, m_places.planFile, &why)) {
    const Answer retry = m_boxes.show(
        this, {.text = tr("The plan could not be saved.\n%1\n\nTry again?  No closes "
                                      "without saving the changes.")
                           .arg(QString::fromStdString(why)),
               .title = tr(kError),
               .buttons = Message::Buttons::YesNo});
    if (retry != Answer::Yes) return;
  }
  m_planFileCut = false;
  planSaved();
}

void MDImain::planSaved() {
  m_logRenames.clear();
}

void MDImain::undoLogRenames() {
  const std::filesystem::path log = m_places.planFile.parent_path() / kPaymentLogName;
  // Reversed newest first, each from its new name back to its old: renames A→B and then B→C are
  // undone as C→B, then B→A.
  for (auto rename = m_logRenames.rbegin(); rename != m_logRenames.rend(); ++rename) {
    try {
      PaymentLog(log).renameDebt(rename->second, rename->first);
    } catch (const PaymentLogError& e) {
      m_boxes.show(this, {.text = tr("The plan was not saved, but the payments of \"%1\" could "
                                     "not take back the name \"%2\".\n%3")
                                      .arg(QString::fromStdString(rename->second),
                                           QString::fromStdString(rename->first),
                                           QString::fromStdString(e.what())),
                          .title = tr(kError)});
    }
  }
  m_logRenames.clear();
}

bool MDImain::mayReplacePlanFile() {
  if (!m_planFileCut) return true;
  const Answer answer = m_boxes.show(
      this, {.text = tr("The plan file was cut short when it was loaded.  Saving "
                                    "replaces it with the plan as shown, and whatever was cut off "
                                    "is lost for good.\n\nReplace the plan file?"),
             .title = tr("Replace Plan File?"),
             .buttons = Message::Buttons::YesNo});
  return answer == Answer::Yes;
}

void MDImain::save() {
  // Refusing to replace a cut file cancels the save without a message.
  if (!mayReplacePlanFile()) return;
  std::string why;
  if (SaveInfo(m_info, m_places.planFile, &why)) {
    // The file now holds the whole plan as shown, so later saves no longer ask.
    m_planFileCut = false;
    planSaved();
    m_boxes.show(this, {.text = tr("Changes have been saved."),
                        .title = tr("Saved")});
  } else {
    m_boxes.show(this, {.text = tr("The plan could not be saved.\n") +
                                QString::fromStdString(why),
                        .title = tr(kError)});
  }
}

PrintSettings MDImain::printSettings() {
  PrintSettings settings;
  settings.regional = m_regional;
  // Reports raise their messages through this callback, which shows each one in a plain box over
  // the frame.
  settings.showMessage = [this](const std::string& message) {
    m_boxes.show(this, {.text = QString::fromStdString(message)});
  };
  return settings;
}

void MDImain::printSchedule() {
  Cprint(printSettings()).PaymentSch(m_info, m_dyn, false);
}

void MDImain::printSummary() {
  Cprint(printSettings()).SummaryPrint(m_info, m_dyn, m_debtPage->GetPlan(), false);
}

void MDImain::showBalanceChart() {
  // SetPlan comes before show, so a chart that missed refreshes while hidden opens on the current
  // plan.
  m_chart->SetPlan(m_info);
  m_chart->show();
  m_chart->raise();
  m_chart->activateWindow();
}

void MDImain::showStrategies() {
  m_strategies->SetPlan(m_info, m_debtPage->GetPlan());
  m_strategies->show();
  m_strategies->raise();
  m_strategies->activateWindow();
}

void MDImain::useAttackMoney(double base, bool IsOption1) {
  // The chosen amount goes into the plan, and the page is rebuilt at once to show its effect.
  m_info.SetFMbase(base, IsOption1);
  m_debtPage->BuildDebtPage();
}

void MDImain::showPayments() {
  m_payments->SetPlan(m_info, m_debtPage->GetPlan());
  m_payments->show();
  m_payments->raise();
  m_payments->activateWindow();
}

void MDImain::replan(const Cinfo& next) {
  // The plan on view, saved or not, is what the user re-planned from: that is what is kept.
  Cinfo old = m_info;
  std::filesystem::path backup = m_places.planFile;
  backup += ".bak";
  std::string why;
  // If the backup cannot be written, nothing is replaced and the plan on view stays as it was.
  if (!SaveInfo(old, backup, &why)) {
    m_boxes.show(this, {.text = tr("The plan was not changed: it could not be kept as %1.\n%2")
                                    .arg(QString::fromStdString(backup.string()),
                                         QString::fromStdString(why)),
                        .title = tr(kError)});
    return;
  }
  m_info = next;
  if (SaveInfo(m_info, m_places.planFile, &why)) {
    planSaved();
  } else {
    // The new plan stays in the record, marked unsaved, so Save and the exit prompt can keep it.
    m_boxes.show(this, {.text = tr("The plan could not be saved.\n") +
                                QString::fromStdString(why),
                        .title = tr(kError)});
  }
  // The page shows the new plan whether or not the save worked.
  ShowDebtPage();
}

void MDImain::exportSchedule() {
  // The timeline is empty when the engine refused the plan on view.
  if (m_dyn.GetMaxTime() == 0) {
    m_boxes.show(this, {.text = tr("There is no schedule to export: the plan on view "
                                               "cannot be computed."),
                        .title = tr(kError)});
    return;
  }
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export Schedule"),
      QDir::home().filePath(QStringLiteral("schedule.csv")), tr("CSV files (*.csv)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  const auto failed = [&](const QString& why) {
    m_boxes.show(this, {.text = tr("The schedule could not be exported.\n") + why,
                        .title = tr(kError)});
  };
  // Checked before anything is written, so a refused path is reported with its reason after the
  // path.
  if (std::string why; !mayWriteOutput(path.toStdString(), why)) {
    failed(path + QStringLiteral(": ") + QString::fromStdString(why));
    return;
  }
  std::ostringstream csv;
  WriteScheduleCsv(csv, m_info, m_dyn);
  const std::string text = csv.str();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
  // export leaves any earlier file untouched.
  QSaveFile file(path);
  // A short write counts as a failure; && stops at the first failed step, and an uncommitted
  // QSaveFile discards its temporary file.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
                       file.commit();
  if (!written) {
    failed(file.errorString());
    return;
  }
  m_boxes.show(this, {.text = tr("The schedule was written to %1.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                      .title = tr("Export Schedule")});
}

void MDImain::exitProgram() {
  close();
}

void MDImain::showCalculator() {
  m_calc->show();
  m_calc->raise();
  m_calc->activateWindow();
}

void MDImain::toggleToolbar() {
  // The action has already flipped its check mark: checked now means hidden.
  const bool hide = m_mnuOption[0]->isChecked();
  // Read before hiding, while the band still has its height.
  const int band = pixelsToTwips(m_coolBar->height());
  m_coolBar->setVisible(!hide);
  // Example: with the band read back as 870 twips, the minimum drops from 7875 to 7005 when hidden
  // and returns to 7875 when shown.
  m_minHeightTwips += hide ? -band : band;
  applyHeight(m_minHeightTwips);
}

void MDImain::applyHeight(int heightTwips) {
  // The minimum always follows m_minHeightTwips; only the resize uses the argument.
  setMinimumHeight(twipsToPixels(m_minHeightTwips));
  resize(width(), twipsToPixels(heightTwips));
}

void MDImain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A maximised frame becomes a full-height column at the screen's top left instead.
  if (event->type() == QEvent::WindowStateChange && isMaximized())
    QTimer::singleShot(0, this, &MDImain::fillScreenHeight);
}

void MDImain::fillScreenHeight() {
  // Checked again because the state may have changed before the deferred call ran.
  if (!isMaximized()) return;
  setWindowState(windowState() & ~Qt::WindowMaximized);
  const QScreen* here = screen();
  if (!here) return;
  const QRect area = here->availableGeometry();
  // frameGeometry includes the window decorations: with a 1040-pixel available area and 30 pixels
  // of decorations the window becomes 1010 high, but never less than its minimum height.
  const int frame = frameGeometry().height() - height();
  move(area.topLeft());
  resize(width(), std::max(area.height() - frame, minimumHeight()));
}

void MDImain::changePassword() {
  changePlanPassword(m_info, m_boxes, this);
}

void MDImain::startTutorial() {
  // The tutorial is a separate program in the program folder; it is started detached, so it runs
  // on its own.
  if (!QProcess::startDetached(m_places.programFolder + QStringLiteral("/tutorial")))
    m_boxes.show(this,
                 {.text = tr("The tutorial could not be found."), .title = tr(kError)});
}

void MDImain::showHelp() {
  if (!QFileInfo(m_places.helpFile).isFile()) {
    m_boxes.show(this,
                 {.text = tr("The help file could not be found."), .title = tr(kError)});
    return;
  }
  // The page about the window the user is in; the help's own window works without a browser.
  const QString page = helpPageFor(QApplication::focusWidget());
  // Created on first use, then reused for every later request.
  if (!m_help) m_help = new HelpWindow(m_places.helpFile, this);
  m_help->showPage(page);
  m_help->show();
  m_help->raise();
  m_help->activateWindow();
}

void MDImain::showAbout() {
  frmSplash about(this);
  about.ShowAsSplash(false);
  about.exec();
}

}  // namespace torvane
