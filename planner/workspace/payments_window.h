#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "planner/controls/form.h"
#include "planner/core/payment_replay.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"

class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace torvane {

class PaymentGridModel;
class PaymentLog;

namespace controls {
class MessageBoxService;
}

// What was really paid: a grid of months by debts with the plan's payment in grey until the
// user records one in black, each debt's standing against the plan, and a way to plan again from
// a month with the balances the payments left.
class frmPayments : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmPayments(Regional regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);
  ~frmPayments() override;

  // The log the window reads and writes; read again by the next SetPlan.
  void SetLog(const std::filesystem::path& file);
  // The plan on view (Plan 1 or Plan 2). A plan the engine refuses, or a log that cannot be
  // read, empties the window and says why, so no figures of an earlier plan stay on show.
  void SetPlan(const Cinfo& CurInfo, bool IsOption1);

  // What typing `typed` into the cell of `debt` and `month` does: an amount records it, an empty
  // text removes the month's record. False, having said why, when nothing was written.
  bool SetPayment(int16_t debt, int month, const QString& typed);
  // Records the plan's payment for every debt of the month that has none yet.
  bool MarkMonthAsPlanned(int month);
  // Asks, then hands the plan rebuilt from `month` to replanned().
  void ReplanFromMonth(int month);

  const PlanProgress& progress() const { return m_progress; }
  // The text a debt's status cell shows.
  QString StatusCell(int16_t debt) const;
  QTableView* grid() const { return m_grid; }
  QTableWidget* statusTable() const { return m_status; }
  // The problem shown in place of the figures, empty while there is none.
  QString problem() const;

  // Read by the grid.
  std::optional<double> recorded(int16_t debt, int month) const;
  double planned(int16_t debt, int month) const;
  int lastMonth() const { return m_lastMonth; }
  const Cinfo& plan() const { return m_plan; }
  const Regional& regional() const { return m_regional; }

 signals:
  void paymentsChanged();
  // The user agreed to plan again from a month: `next` is the plan to put in place.
  void replanned(const Cinfo& next);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void reload();
  void replay();
  void showProblem(const QString& text);
  void updateButtons();
  int currentMonth() const;
  // Runs a change of the log; false, having said why, when it fails.
  bool write(const std::function<void(PaymentLog&)>& change);

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  std::filesystem::path m_log;
  std::unique_ptr<PaymentLog> m_open;
  Cinfo m_plan;
  Cdyninfo m_dyn;
  bool m_isOption1 = true;
  bool m_valid = false;
  int m_lastMonth = -1;
  // Recorded amounts by debt position and month; NaN where nothing is recorded.
  std::vector<std::vector<double>> m_paid;
  PlanProgress m_progress;

  std::unique_ptr<PaymentGridModel> m_model;
  QTableView* m_grid;
  QTableWidget* m_status;
  QLabel* m_problem;
  QPushButton* m_markMonth;
  QPushButton* m_replan;
};

}  // namespace torvane
