#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <vector>

#include "planner/controls/form.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"
#include "planner/shell/program_places.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace torvane {

class frmBalanceChart;
class frmCalc;
class HelpWindow;
class frmDebt;
class frmInterview;
class frmStrategies;
class frmPayments;
struct PrintSettings;

namespace controls {
class MessageBoxService;
class ToolbarBand;
}  // namespace controls

// The frame of the planner: menus, the toolbar band, and the debt page, the interview and the
// calculator inside it. It owns the plan record and the payoff timeline for the whole run.
class MDImain : public QMainWindow {
  Q_OBJECT
 public:
  MDImain(const ProgramPlaces& places, const Regional& regional, controls::MessageBoxService& boxes,
          QWidget* parent = nullptr);
  ~MDImain() override;

  // Everything between creation and the first page: loads the plan, makes the one-time offers,
  // asks for the password and opens the debt page or the interview. False when the program must
  // end at once (a damaged plan file, a refused password); every window is closed then.
  bool Load();

  // Called by name by the interview when the user completes it.
  Q_INVOKABLE void InterviewAction();

  // Closes every window the planner opened inside or beside the frame, the most recently opened
  // first.
  void UnloadAll();

  Cinfo& info() { return m_info; }
  int minHeightTwips() const { return m_minHeightTwips; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void createMenus();
  void createToolbar();
  QAction* addCommand(QMenu* menu, const char* name, const QString& caption,
                      void (MDImain::*command)());
  void loaded(QWidget* window);

  void ShowDebtPage();
  void EnablePlanCommands();
  void DisablePlanCommands();
  void setPlanCommandsEnabled(bool enabled);
  void showInterview();
  // "Marlowen - [caption]" while a child window shows, as an MDI frame names its maximised child.
  void showChildCaption();
  void offerTutorial();

  // Commands.
  void save();
  // The reports' messages go to this window's message boxes.
  PrintSettings printSettings();
  void printSchedule();
  void printSummary();
  void exitProgram();
  void showCalculator();
  void showBalanceChart();
  void showStrategies();
  void useAttackMoney(double base, bool IsOption1);
  void showPayments();
  // Keeps the plan as tvpl.ifo.bak, then puts `next` in its place and saves it.
  void replan(const Cinfo& next);
  void exportSchedule();
  void toggleToolbar();
  void changePassword();
  void startTutorial();
  void showHelp();
  void showAbout();
  void onToolbarButton(const QString& key);

  // The plan is saved, or the user chose to close without saving it.
  void saveBeforeClosing();
  // The plan was saved, its debts' names with it: the log's renames stand.
  void planSaved();
  // The plan is left unsaved: the log's renames since the last save are taken back.
  void undoLogRenames();
  // False when the plan file was found cut short and the user will not have it replaced.
  bool mayReplacePlanFile();
  void applyHeight(int heightTwips);
  void fillScreenHeight();

  ProgramPlaces m_places;
  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  Cinfo m_info;
  Cdyninfo m_dyn;

  QMdiArea* m_mdi;
  QWidget* m_coolBar;
  controls::ToolbarBand* m_toolbar;
  std::array<QAction*, 6> m_mnuFile{};
  std::array<QAction*, 4> m_mnuOption{};
  std::array<QAction*, 3> m_mnuHelp{};
  // Entries beyond the classic menus, after them in their menus.
  QAction* m_exportSchedule = nullptr;
  QAction* m_balanceChart = nullptr;
  QAction* m_compareStrategies = nullptr;
  QAction* m_paymentsEntry = nullptr;

  frmDebt* m_debtPage;
  QMdiSubWindow* m_debtWindow;
  frmCalc* m_calc;
  HelpWindow* m_help = nullptr;
  frmBalanceChart* m_chart;
  frmStrategies* m_strategies;
  frmPayments* m_payments;
  QPointer<frmInterview> m_interview;
  std::vector<QPointer<QWidget>> m_loaded;
  controls::DefaultButton m_keys;

  int m_minHeightTwips = 0;
  // Set when the program ends before a plan was opened: no save prompt then.
  bool m_endingWithoutSave = false;
  // The plan file was cut short when it was loaded: saving over it asks first.
  bool m_planFileCut = false;
  // Debts renamed with their payments since the plan was last saved, oldest first: the log's
  // renames are kept with the plan's save and taken back when the plan is not saved.
  std::vector<std::pair<std::string, std::string>> m_logRenames;
};

// The suggested least screen height in pixels; only the height is tested.
bool screenTooSmall(int heightPixels);

}  // namespace torvane
