#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

#include "planner/controls/form.h"
#include "planner/core/goal_seek.h"
#include "planner/core/plan_record.h"
#include "planner/core/strategy_compare.h"
#include "planner/regional/regional.h"

class QDate;
class QLabel;
class QListWidget;
class QPushButton;

namespace torvane {

namespace controls {
class Grid;
class MessageBoxService;
class MonthPicker;
}  // namespace controls

// The payoff orders of the plan on view side by side (the plan's own, highest rate first,
// smallest balance first and the user's own arrangement), and the Attack Money that makes the
// plan debt-free by a month the user picks.
class frmStrategies : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmStrategies(Regional regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);

  // Computes every order and the goal again for the plan on view. A plan that cannot be
  // computed empties the tables and says why in their place.
  void SetPlan(const Cinfo& CurInfo, bool IsOption1);

  bool hasPlan() const { return m_valid; }
  // The start month of the plan last set.
  std::chrono::year_month startMonth() const { return m_start; }
  // The problem shown in place of the figures, empty while they show.
  QString problem() const;
  // Rows of the strategy table: plan, rate, balance, custom.
  const std::vector<StrategyResult>& results() const { return m_results; }
  const std::vector<int16_t>& customOrder() const { return m_custom; }
  const AttackMoneyGoal& goal() const { return m_goal; }

 signals:
  // The user chose to make `base` the Initial Attack Money of the plan.
  void attackMoneyChosen(double base, bool IsOption1);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void compare();
  void showResults();
  void showProblem(const QString& text);
  void fillCustomList();
  void moveDebt(int step);
  void resetCustom();
  void seekGoal();
  // Said beside a goal whose monthly outlay, minimum payments included, is more than the
  // take-home pay; empty otherwise.
  QString beyondTakeHomePay() const;
  void useGoal();
  int goalMonths() const;
  QString monthText(int monthsFromStart) const;
  QString money(double dollars, int decimals) const;
  QString debtName(int16_t d) const;

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  QLabel* m_heading;
  QLabel* m_problem;
  controls::Grid* m_strategies;
  controls::Grid* m_payoffs;
  QListWidget* m_customList;
  QPushButton* m_up;
  QPushButton* m_down;
  QPushButton* m_reset;
  controls::MonthPicker* m_goalMonth;
  QLabel* m_goalText;
  QPushButton* m_useGoal;

  Cinfo m_info;
  bool m_option1 = true;
  bool m_valid = false;
  std::chrono::year_month m_start{};
  std::vector<int16_t> m_custom;
  std::vector<StrategyResult> m_results;
  AttackMoneyGoal m_goal;
  bool m_goalChosen = false;  // the user picked the month; it stays across edits
};

}  // namespace torvane
