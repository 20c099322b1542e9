#pragma once

#include <QChartView>
#include <QString>
#include <chrono>
#include <filesystem>
#include <vector>

#include "planner/controls/form.h"
#include "planner/core/balance_series.h"
#include "planner/regional/regional.h"

class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTableWidget;
class QTabWidget;
class QDateTimeAxis;
class QValueAxis;

namespace torvane {

class Cinfo;

namespace controls {
class MessageBoxService;
}

// The chart view of the balance chart: tells, under the pointer, the month and what each plan
// still owes then.
class BalanceChartView : public QChartView {
  Q_OBJECT
 public:
  using QChartView::QChartView;

 signals:
  void pointerAt(QPointF value, QPoint globalPos);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

// How fast the total owed falls month by month under Plan 1, Plan 2 and minimum payments only,
// with each plan's debt-free month and the month the debt page shows; the same figures as a
// table on a second tab, for screen readers and for anyone who wants the numbers.
class frmBalanceChart : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmBalanceChart(Regional regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);

  // Computes the three series again. A plan the engine refuses empties the chart and says why
  // in its place, so no line of an earlier plan stays on show.
  void SetPlan(const Cinfo& CurInfo);
  // The payment log whose replayed balances are the fourth line, read again by each SetPlan.
  void SetPaymentLog(const std::filesystem::path& file);
  // Marks the month the debt page's timeline shows (month index from the start month).
  void ShowMonth(int16_t month);

  // Writes the chart as PNG, whole or not at all; false with the reason when it cannot.
  bool SaveImage(const QString& path, QString* why = nullptr) const;
  // What the tooltip says for month index k.
  QString TipText(int k) const;

  const BalanceSeries& series() const { return m_series; }
  // What is still owed as the recorded payments left it, up to the last recorded month.
  const std::vector<double>& paidSeries() const { return m_replayed; }
  bool hasPlan() const { return m_valid; }
  QChart* chart() const;
  // The problem text shown in place of the chart, empty while a plan is shown.
  QString problem() const;

 private:
  void saveImageAs();
  void placeLabels();
  qreal monthX(int k) const;
  int monthAt(qreal x) const;
  QString amountText(const std::vector<double>& series, int k) const;
  void fillTable(int months);

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  BalanceChartView* m_view;
  QTabWidget* m_pages;
  QTableWidget* m_table;
  QLabel* m_problem;
  QLineSeries* m_plan1;
  QLineSeries* m_plan2;
  QLineSeries* m_minimums;
  QLineSeries* m_paid;
  QScatterSeries* m_debtFree;
  QLineSeries* m_monthMark;
  QDateTimeAxis* m_months;
  QValueAxis* m_owed;
  QGraphicsSimpleTextItem* m_label1;
  QGraphicsSimpleTextItem* m_label2;

  BalanceSeries m_series;
  std::filesystem::path m_log;
  std::vector<double> m_replayed;
  std::chrono::year_month m_start{};
  bool m_valid = false;
  int16_t m_month = 0;
};

}  // namespace torvane
