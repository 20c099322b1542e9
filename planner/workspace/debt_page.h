#pragma once

#include <QDate>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "planner/controls/form.h"
#include "planner/regional/regional.h"

class QLabel;
class QPushButton;

namespace torvane {

class AttackMoneyPanel;
class Cinfo;
class Cdyninfo;
class DebtEditRules;
class DebtTimeline;

namespace controls {
class EditBox;
class Frame;
class Grid;
class MessageBoxService;
class TabControl;
}  // namespace controls

// The debt page: the plan's payoff for the Attack Money plan on view, month by month, and the
// place where the plan is edited. It lives inside the main window, which owns the plan record
// and the timeline and hands both over with SetInfo before the first BuildDebtPage.
//
// The page shows the debt list and the Debt tabs itself and wires its parts: the Timeline
// (DebtTimeline), one Extra Money page per plan (AttackMoneyPanel) and the editing rules
// (DebtEditRules), whose accepted changes come back here to be computed and shown.
class frmDebt : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmDebt(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);

  void SetInfo(Cinfo& CurB, Cdyninfo& CurD);
  // The payment log beside the plan, whose payments follow a debt that is renamed.
  void SetPaymentLog(const std::filesystem::path& file);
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
  // A renamed debt's payments took its new name in the payment log.
  void paymentsRenamed(const QString& from, const QString& to);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Creation and wiring (debt_page.cpp).
  void createDebtList();
  void createExtraMoney();
  void createDebtTabs();
  void createSummaryPage(QWidget* page);
  void createDebtInfoPage(QWidget* page);
  void createAmortizationPage(QWidget* page);
  void connectParts();
  void connectPlanPanel(AttackMoneyPanel& panel);
  // Makes a change of the plan record the editing rules accepted, and shows the new plan; a
  // plan the engine refuses is put back as it was. False then.
  bool applyEdit(const std::function<void()>& edit);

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
  void startDateChanged(const QDate& date);
  void planTabChanged(int index);
  QString monthText(int monthsFromStart) const;
  QString payoffDate(int16_t debt) const;
  QString debtFreeDate() const;
  QString amount(double value, int decimals) const;
  AttackMoneyPanel& activePanel() const { return *m_plans[m_isOption1 ? 0 : 1]; }

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  Cinfo* m_info = nullptr;
  Cdyninfo* m_dyn = nullptr;

  bool m_isOption1 = true;
  int16_t m_selectedDebt = -1;
  int16_t m_lastDebt = -1;
  bool m_hasFigures = false;
  bool m_building = false;

  controls::Frame* m_timelineFrame;
  controls::Frame* m_payoffFrame;
  controls::Frame* m_extraFrame;
  controls::Frame* m_debtFrame;
  DebtTimeline* m_timeline;
  controls::Grid* m_debts;
  controls::Grid* m_totals;
  QPushButton* m_new;
  controls::TabControl* m_planTabs;
  std::array<AttackMoneyPanel*, 2> m_plans{};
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
  DebtEditRules* m_rules;
};

}  // namespace torvane
