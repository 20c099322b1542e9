#pragma once

#include <QDate>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "planner/controls/form.h"
#include "planner/regional/regional.h"

class QLabel;
class QPushButton;

namespace torvane {

class Cinfo;
class Cdyninfo;

namespace controls {
class EditBox;
class Frame;
class Grid;
class MessageBoxService;
class MonthPicker;
class Slider;
class TabControl;
class UpDown;
class VScrollBar;
}  // namespace controls

// The debt page: the plan's payoff for the Attack Money plan on view, month by month, and the
// place where the plan is edited. It lives inside the main window, which owns the plan record
// and the timeline and hands both over with SetInfo before the first BuildDebtPage.
class frmDebt : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmDebt(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);

  void SetInfo(Cinfo& CurB, Cdyninfo& CurD);
  // The payment log beside the plan, whose payments follow a debt that is renamed.
  void SetPaymentLog(const std::filesystem::path& file) { m_paymentLog = file; }
  // Recomputes the plan on view and refreshes every figure. A plan the engine refuses is
  // reported in a message box and leaves the page without figures; the answer is then false.
  bool BuildDebtPage();
  // True when Plan 1 is on view.
  bool GetPlan() const { return m_isOption1; }

 signals:
  // After every rebuild, whether the engine could compute the plan or not.
  void pageBuilt();
  // The month index whose figures the debt list shows.
  void monthShown(int16_t month);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The Extra Money controls of one Attack Money plan.
  struct PlanPanel {
    controls::EditBox* base = nullptr;
    controls::EditBox* growth = nullptr;
    std::array<QLabel*, 5> pmt{};
    std::array<controls::EditBox*, 5> fm{};
    controls::VScrollBar* scroll = nullptr;
    int firstShown = 0;  // payment number in the top row; 0 until the plan was first built
  };

  // Creation (debt_page.cpp).
  void createTimeline();
  void createDebtList();
  void createExtraMoney();
  void createPlanPage(QWidget* page, PlanPanel& panel, int plan);
  void createDebtTabs();
  void createSummaryPage(QWidget* page);
  void createDebtInfoPage(QWidget* page);
  void createAmortizationPage(QWidget* page);
  void connectView();

  // Display (debt_page_display.cpp).
  void Recalculate();
  void refresh();
  void clearFigures();
  void ShowMonth(int16_t month);
  void selectDebt();
  void ShowAmortization();
  void ShowAttackMoney();
  void ShowDebtRatio();
  void showPayment(int payment);
  void followSlider(int payment);
  void startDateChanged(const QDate& date);
  void planTabChanged(int index);
  QString monthText(int monthsFromStart) const;
  QString payoffDate(int16_t debt) const;
  QString debtFreeDate() const;
  QString amount(double value, int decimals) const;
  PlanPanel& activePanel() { return m_plans[m_isOption1 ? 0 : 1]; }

  // Editing (debt_page_editing.cpp).
  void connectEditing();
  void connectPlanEditing(PlanPanel& panel, bool planOne);
  bool applyEdit(const std::function<void()>& edit);
  void keepEntryTexts();
  void nextDebtBox();
  void changeDebt();
  void deleteDebt();
  void addNewDebt();
  void incomeEntered();
  void baseEntered(PlanPanel& panel, bool planOne);
  void growthEntered(PlanPanel& panel, bool planOne);
  void attackMoneyEntered(PlanPanel& panel, int row, bool planOne);
  void storeAttackMoney(controls::EditBox* fm, QString text, const QString& onEntry, int payment,
                        bool planOne);
  int focusedRow(const PlanPanel& panel) const;
  void leaveMovingRow(PlanPanel& panel, int first);
  std::optional<double> number(const QString& text) const;
  bool neverPaidOff(double balance, double payment, double rate) const;
  // Moves a renamed debt's recorded payments to its new name, asking first. False when the
  // user said no or they could not be moved: the debt keeps its name then.
  bool renamePayments(const std::string& from, const std::string& to);

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  Cinfo* m_info = nullptr;
  Cdyninfo* m_dyn = nullptr;
  std::filesystem::path m_paymentLog;

  bool m_isOption1 = true;
  int16_t m_selectedDebt = -1;
  int16_t m_lastDebt = -1;
  bool m_hasFigures = false;
  bool m_building = false;
  int m_enterStep = -1;
  QString m_baseOnEntry;
  QString m_growthOnEntry;
  QString m_fmOnEntry;
  // The payment whose figure m_fmOnEntry is: the rows may scroll under a box that has the focus.
  int m_fmPayment = 0;

  controls::Frame* m_timelineFrame;
  controls::Frame* m_payoffFrame;
  controls::Frame* m_extraFrame;
  controls::Frame* m_debtFrame;
  controls::MonthPicker* m_startDate;
  QLabel* m_today;
  controls::UpDown* m_leftScroll;
  controls::Slider* m_slider;
  controls::UpDown* m_rightScroll;
  controls::Grid* m_debts;
  controls::Grid* m_totals;
  QPushButton* m_new;
  controls::TabControl* m_planTabs;
  PlanPanel m_plans[2];
  controls::TabControl* m_debtTabs;
  QLabel* m_debtNum;
  QLabel* m_totalSaved;
  QLabel* m_debtFree;
  controls::EditBox* m_income;
  QLabel* m_ratio;
  controls::EditBox* m_name;
  controls::EditBox* m_balance;
  controls::EditBox* m_pay;
  controls::EditBox* m_rate;
  QPushButton* m_change;
  QPushButton* m_nextDebt;
  QPushButton* m_delete;
  QLabel* m_payoff;
  QLabel* m_saved;
  QLabel* m_descrip;
  controls::Grid* m_amor;
};

}  // namespace torvane
