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
#include "planner/storage/payment_log.h"

class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTimer;
class QTableView;
class QTableWidget;

namespace torvane {

class PaymentGridModel;

namespace controls {
class EditBox;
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

  // What typing `typed` into the cell of `debt` and `month` does: an amount records it (keeping
  // the cell's note), an empty text removes the month's record. A payment above what the debt
  // owes that month is asked about first. False, having said why, when nothing was written,
  // as when the log holds something else for the cell than the window showed.
  bool SetPayment(int16_t debt, int month, const QString& typed);
  // Gives the recorded payment of the cell a new note.
  bool SetNote(int16_t debt, int month, const QString& note);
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

  // Reads the log again, keeping the cell in hand, unless the user is typing in a cell.
  void followLog();

  // Read by the grid.
  std::optional<double> recorded(int16_t debt, int month) const;
  QString note(int16_t debt, int month) const;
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
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reload();
  // reload(), keeping the cell in hand.
  void readLogAgain();
  void watchLog();
  void showNote();
  // The payments in the window for a replay: months 0 to `last`.
  std::vector<RecordedPayment> shownPayments(int last) const;
  // The cell as the window shows it.
  const std::optional<PaymentRecord>& cell(int16_t debt, int month) const;
  // True when another debt of the plan has this debt's name; says so.
  bool ambiguous(int16_t debt);
  void replay();
  void showProblem(const QString& text);
  void updateButtons();
  int currentMonth() const;
  // Applies changes to the log; false, having said why, when it fails. When the log no longer
  // holds what the window showed, nothing is written: the window shows the log as it is and
  // says so.
  bool write(const std::vector<PaymentChange>& changes);

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  std::filesystem::path m_log;
  Cinfo m_plan;
  Cdyninfo m_dyn;
  bool m_isOption1 = true;
  bool m_valid = false;
  int m_lastMonth = -1;
  // What the log holds by debt position and month, as last shown.
  std::vector<std::vector<std::optional<PaymentRecord>>> m_cells;
  PlanProgress m_progress;

  std::unique_ptr<PaymentGridModel> m_model;
  QTableView* m_grid;
  QTableWidget* m_status;
  QLabel* m_problem;
  controls::EditBox* m_note;
  QFileSystemWatcher* m_watcher;
  QTimer* m_follow;
  QPushButton* m_markMonth;
  QPushButton* m_replan;
};

}  // namespace torvane
