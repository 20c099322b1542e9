/*
 * Draws how the total still owed falls month by month under two payoff plans and under minimums
 * only, plus the balances replayed from a payment log, with a table tab holding the same figures.
 * SetPlan drives everything: it builds the series, fills the lines, replays the log when one is
 * set, names the legend entries, sets both axis ranges, fills the table, then redraws the month
 * marker and the debt-free labels. monthX and monthAt convert between a month index counted from
 * m_start and UTC epoch milliseconds on the x axis. When the engine refuses a plan, m_valid turns
 * false, the lines empty and a problem label replaces the tabs; the tooltip, ShowMonth and
 * placeLabels then draw nothing.
 */
#include "planner/workspace/balance_chart.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QAction>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeZone>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/core/payment_replay.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/storage/output_file.h"
#include "planner/storage/payment_log.h"

namespace torvane {

namespace {

// Each plan line gets a 2-pixel pen in the given colour and style; the chart takes ownership once
// the constructor adds the series.
QLineSeries* line(const QColor& colour, Qt::PenStyle style) {
  auto* series = new QLineSeries;
  QPen pen(colour, 2, style);
  series->setPen(pen);
  return series;
}

// Hides only the legend entries; the series itself still draws.
void hideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

}  // namespace

// The base handler runs first so the view's own mouse handling keeps working. Inside the plot area
// the pointer is reported as chart values (x in epoch milliseconds, y as amount owed) with its
// screen position; outside it, any open tooltip is hidden.
void BalanceChartView::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  const QPointF at = event->position();
  if (chart()->plotArea().contains(at)) {
    emit pointerAt(chart()->mapToValue(at), event->globalPosition().toPoint());
  } else {
    QToolTip::hideText();
  }
}

frmBalanceChart::frmBalanceChart(Regional regional, controls::MessageBoxService& boxes,
                                 QWidget* parent)
    : controls::ChildWindow(parent),
      m_regional(std::move(regional)),
      m_boxes(boxes),
      m_view(new BalanceChartView(new QChart)),
      m_pages(new QTabWidget),
      m_table(new QTableWidget(0, 4)),
      m_problem(new QLabel),
      m_plan1(line(QColor(0x1f, 0x5f, 0xbf), Qt::SolidLine)),
      m_plan2(line(QColor(0x2e, 0x8b, 0x3e), Qt::SolidLine)),
      m_minimums(line(QColor(0xb0, 0x30, 0x30), Qt::DashLine)),
      m_paid(line(Qt::black, Qt::SolidLine)),
      m_debtFree(new QScatterSeries),
      m_monthMark(line(QColor(0x60, 0x60, 0x60), Qt::DotLine)),
      m_months(new QDateTimeAxis),
      m_owed(new QValueAxis),
      m_label1(new QGraphicsSimpleTextItem),
      m_label2(new QGraphicsSimpleTextItem) {
  setWindowTitle(tr("Balance Chart"));
  setObjectName(QStringLiteral("frmBalanceChart"));
  controls::setHelpPage(this, QStringLiteral("chart.htm"));

  QChart* c = m_view->chart();
  c->setTitle(tr("Total still owed"));
  c->legend()->setAlignment(Qt::AlignBottom);
  m_minimums->setName(tr("Minimums only"));
  m_paid->setName(tr("Paid so far"));
  m_debtFree->setMarkerSize(9);
  m_debtFree->setColor(Qt::black);
  // All six series are added before the axes so that the loop over c->series() below attaches both
  // axes to every one.
  for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{
           m_plan1, m_plan2, m_minimums, m_debtFree, m_monthMark, m_paid}) {
    c->addSeries(s);
  }
  m_months->setFormat(QStringLiteral("MMM yyyy"));
  m_months->setTickCount(7);
  m_owed->setLabelFormat(QStringLiteral("%.0f"));
  m_owed->setTitleText(tr("Owed"));
  c->addAxis(m_months, Qt::AlignBottom);
  c->addAxis(m_owed, Qt::AlignLeft);
  // A series shows on the month and amount scales only once it is attached to both axes, which
  // must already be in the chart.
  for (QAbstractSeries* s : c->series()) {
    s->attachAxis(m_months);
    s->attachAxis(m_owed);
  }
  // The debt-free dots and the month marker are helpers with no legend entry; whether the paid
  // line has one is decided by each SetPlan.
  hideFromLegend(c, m_debtFree);
  hideFromLegend(c, m_monthMark);
  // As children of the chart item the labels move with it, and Z value 10 keeps them above the
  // lines.
  for (QGraphicsSimpleTextItem* label : {m_label1, m_label2}) {
    label->setParentItem(c);
    label->setZValue(10);
  }
  // Label positions depend on the plot area, so they are worked out again whenever it changes, for
  // example on resize.
  connect(c, &QChart::plotAreaChanged, this, &frmBalanceChart::placeLabels);

  m_view->setRenderHint(QPainter::Antialiasing);
  m_view->setMouseTracking(true);
  // For a valid plan the pointer's x is turned into the nearest month index, and the tooltip shows
  // that month's figures.
  connect(m_view, &BalanceChartView::pointerAt, this, [this](QPointF value, QPoint global) {
    if (!m_valid) return;
    QToolTip::showText(global, TipText(monthAt(value.x())), m_view);
  });

  m_problem->setObjectName(QStringLiteral("lblProblem"));
  m_problem->setAlignment(Qt::AlignCenter);
  m_problem->setWordWrap(true);
  m_problem->hide();

  m_view->setAccessibleName(tr("Balance chart"));
  m_table->setObjectName(QStringLiteral("tblBalances"));
  m_table->setAccessibleName(tr("Still owed by month"));
  m_table->setHorizontalHeaderLabels(
      {tr("Month"), tr("Plan 1"), tr("Plan 2"), tr("Minimums only")});
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_pages->setObjectName(QStringLiteral("tabPages"));
  m_pages->addTab(m_view, tr("&Chart"));
  m_pages->addTab(m_table, tr("&Table"));

  // Escape closes the window while the focus is anywhere inside it, not only on the window itself.
  auto* close = new QAction(this);
  close->setShortcut(Qt::Key_Escape);
  close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);

  auto* save = new QPushButton(tr("&Save Image..."));
  save->setObjectName(QStringLiteral("btnSaveImage"));
  connect(save, &QPushButton::clicked, this, &frmBalanceChart::saveImageAs);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  // The tabs and the problem label share the same stretch; SetPlan shows exactly one of them.
  layout->addWidget(m_pages, 1);
  layout->addWidget(m_problem, 1);
  layout->addLayout(buttons);
  resize(760, 480);
}

QChart* frmBalanceChart::chart() const {
  return m_view->chart();
}

QString frmBalanceChart::problem() const {
  return m_valid ? QString() : m_problem->text();
}

// Month k after the start month, as midnight UTC on the first day of that month in epoch
// milliseconds. With a March start, k = 10 lands on the first of the following January.
qreal frmBalanceChart::monthX(int k) const {
  const QDate first(static_cast<int>(m_start.year()), static_cast<int>(unsigned(m_start.month())),
                    1);
  return QDateTime(first.addMonths(k), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Inverse of monthX, rounded to the nearest month point. It counts whole months from the start
// month, then moves one on past mid-month: with a March start, the 20th of May gives k = 2, and
// because 20 > 31 / 2 = 15 it becomes 3. The result is clamped to the longest series.
int frmBalanceChart::monthAt(qreal x) const {
  const QDate d = QDateTime::fromMSecsSinceEpoch(qint64(x), QTimeZone::utc()).date();
  int k = (d.year() - static_cast<int>(m_start.year())) * 12 + d.month() -
          static_cast<int>(unsigned(m_start.month()));
  if (d.day() > d.daysInMonth() / 2) ++k;  // nearer the next month's point
  const int last = static_cast<int>(std::max(
                       {m_series.plan1.size(), m_series.plan2.size(), m_series.minimums.size()})) -
                   1;
  return std::clamp(k, 0, last);
}

QString frmBalanceChart::amountText(const std::vector<double>& series, int k) const {
  // Past its end a series has nothing left to pay.
  const double owed = k < static_cast<int>(series.size()) ? series[k] : 0;
  return QString::fromStdString(m_regional.currencyText(owed, 2));
}

// The month name comes from m_start plus k, and every amount past a series' end reads as zero.
QString frmBalanceChart::TipText(int k) const {
  const std::chrono::year_month ym = m_start + std::chrono::months{k};
  QString tip = tr("%1\nPlan 1: %2\nPlan 2: %3\nMinimums only: %4")
                    .arg(QString::fromStdString(m_regional.monthText(ym)),
                         amountText(m_series.plan1, k), amountText(m_series.plan2, k),
                         amountText(m_series.minimums, k));
  // The paid line ends with the last recorded month; nothing is said beyond it.
  if (m_replayed.size() > 1 && k < static_cast<int>(m_replayed.size()))
    tip += tr("\nPaid so far: %1").arg(amountText(m_replayed, k));
  return tip;
}

void frmBalanceChart::SetPaymentLog(const std::filesystem::path& file) {
  m_log = file;
}

void frmBalanceChart::SetPlan(const Cinfo& CurInfo) {
  try {
    // On PlanError every line, the replayed balances, the table and the legend data are emptied,
    // so nothing from an earlier plan stays on show.
    m_series = BuildBalanceSeries(CurInfo);
  } catch (const PlanError& e) {
    m_valid = false;
    m_series = {};
    m_replayed.clear();
    for (QLineSeries* s : {m_plan1, m_plan2, m_minimums, m_monthMark, m_paid}) s->clear();
    m_debtFree->clear();
    m_problem->setText(tr("This plan cannot be charted: %1").arg(QString::fromStdString(e.what())));
    m_table->setRowCount(0);
    m_pages->hide();
    m_problem->show();
    return;
  }
  m_valid = true;
  m_problem->hide();
  m_pages->show();
  // Only the year and month of the start date matter: monthX always counts from the first of that
  // month.
  const auto start = CurInfo.GetStartDate();
  m_start = std::chrono::year_month{start.year(), start.month()};

  // top holds the largest amount across every line filled below, the paid line included, and sets
  // the height of the amount axis.
  double top = 0;
  const auto fill = [&](QLineSeries* target, const std::vector<double>& values) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
      points.append({monthX(static_cast<int>(k)), values[k]});
      top = std::max(top, values[k]);
    }
    target->replace(points);  // one change for the whole line
  };
  fill(m_plan1, m_series.plan1);
  fill(m_plan2, m_series.plan2);
  fill(m_minimums, m_series.minimums);
  // Clearing the replay and restoring the plain legend name on each call keeps an earlier log
  // error from lingering.
  m_replayed.clear();
  m_paid->setName(tr("Paid so far"));
  try {
    // The log is read only when a path has been set. If reading, matching or replaying throws,
    // m_replayed stays empty, and the paid line is filled from that empty list.
    if (!m_log.empty()) m_replayed = ReplayedOwed(CurInfo, RecordedFor(CurInfo, ReadPaymentLog(m_log)));
  } catch (const PaymentLogError& e) {
    // The plan's own lines stay; the legend says why the paid line is missing.
    m_paid->setName(tr("Paid so far: the payment log cannot be read (%1)")
                        .arg(QString::fromStdString(e.what())));
  }
  // A single entry is the start balance alone: nothing recorded yet.
  if (m_replayed.size() < 2) m_replayed.clear();
  fill(m_paid, m_replayed);
  // In the legend only when there is a line to name, or a reason it is missing.
  const bool named = !m_replayed.empty() || m_paid->name() != tr("Paid so far");
  for (QLegendMarker* marker : chart()->legend()->markers(m_paid)) marker->setVisible(named);
  // The saved interest is negated before it is formatted into each plan's legend name.
  m_plan1->setName(tr("Plan 1 (saves %1 interest)")
                       .arg(QString::fromStdString(m_regional.currencyText(-m_series.saved1, 2))));
  m_plan2->setName(tr("Plan 2 (saves %1 interest)")
                       .arg(QString::fromStdString(m_regional.currencyText(-m_series.saved2, 2))));

  // A plan's last index is its debt-free month; one dot is placed for each plan at zero owed.
  const int end1 = static_cast<int>(m_series.plan1.size()) - 1;
  const int end2 = static_cast<int>(m_series.plan2.size()) - 1;
  m_debtFree->replace({{monthX(end1), 0}, {monthX(end2), 0}});
  const auto debtFree = [&](int plan, int k) {
    return tr("Plan %1 debt-free: %2")
        .arg(plan)
        .arg(QString::fromStdString(m_regional.monthText(m_start + std::chrono::months{k})));
  };
  m_label1->setText(debtFree(1, end1));
  m_label2->setText(debtFree(2, end2));

  // last is the latest month of the three plan lines. The axis always spans at least months 0 to
  // 1, so a plan paid off at once still has a range of nonzero width.
  const int last = std::max({end1, end2, static_cast<int>(m_series.minimums.size()) - 1});
  m_months->setRange(
      QDateTime::fromMSecsSinceEpoch(qint64(monthX(0)), QTimeZone::utc()),
      QDateTime::fromMSecsSinceEpoch(qint64(monthX(std::max(last, 1))), QTimeZone::utc()));
  // Adds 5% headroom above the highest balance, and uses 0 to 1 when nothing is owed.
  // applyNiceNumbers may raise the maximum further, which is why the month marker is drawn only
  // after this.
  m_owed->setRange(0, top > 0 ? top * 1.05 : 1);
  m_owed->applyNiceNumbers();
  fillTable(last + 1);
  m_view->setAccessibleDescription(m_label1->text() + QStringLiteral("; ") + m_label2->text());
  // Redraws the remembered month now that the axis maximum is known; the labels are placed last
  // because they map points through the new ranges.
  ShowMonth(m_month);
  placeLabels();
}

// One row for each month from the start. amountText shows zero once a series has ended, and the
// amount columns are right-aligned.
void frmBalanceChart::fillTable(int months) {
  m_table->setRowCount(months);
  for (int k = 0; k < months; ++k) {
    const QString cells[] = {
        QString::fromStdString(m_regional.monthText(m_start + std::chrono::months{k})),
        amountText(m_series.plan1, k), amountText(m_series.plan2, k),
        amountText(m_series.minimums, k)};
    for (int c = 0; c < 4; ++c) {
      auto* cell = new QTableWidgetItem(cells[c]);
      if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_table->setItem(k, c, cell);
    }
  }
}

// The month is stored even while no plan is shown, so the next successful SetPlan draws it. The
// marker is a vertical line from zero to the top of the amount axis.
void frmBalanceChart::ShowMonth(int16_t month) {
  m_month = month;
  if (!m_valid) return;
  const qreal x = monthX(month);
  m_monthMark->replace({{x, 0}, {x, m_owed->max()}});
}

// Relies on m_debtFree holding exactly two points, in plan order, as SetPlan leaves it.
void frmBalanceChart::placeLabels() {
  if (!m_valid) return;
  const QList<QPointF> points = m_debtFree->points();
  QGraphicsSimpleTextItem* labels[] = {m_label1, m_label2};
  for (int i = 0; i < 2; ++i) {
    const QPointF at = chart()->mapToPosition(points[i], m_debtFree);
    const QRectF box = labels[i]->boundingRect();
    // Above the marker; the second plan's label one line higher so the two never overlap. A
    // label that would run off the plot ends at its marker instead.
    const qreal left = at.x() + 6 + box.width() > chart()->plotArea().right()
                           ? at.x() - 6 - box.width()
                           : at.x() + 6;
    // Label i sits i + 1 label heights, plus 2 px for each, plus 4 px above its marker. With 14-px
    // labels, the first is 20 px above and the second 36 px above.
    labels[i]->setPos(left, at.y() - (i + 1) * (box.height() + 2) - 4);
  }
}

// The output check comes first. QSaveFile replaces the target only on commit, so a failure while
// opening, grabbing or encoding leaves any existing file as it was. The && chain stops at the
// first failing step.
bool frmBalanceChart::SaveImage(const QString& path, QString* why) const {
  if (std::string reason; !mayWriteOutput(path.toStdString(), reason)) {
    if (why) *why = QString::fromStdString(reason);
    return false;
  }
  QSaveFile file(path);
  const bool saved =
      file.open(QIODevice::WriteOnly) && m_view->grab().save(&file, "PNG") && file.commit();
  if (!saved && why) *why = file.errorString();
  return saved;
}

// A cancelled dialog returns an empty path. ".png" is added only when the name lacks it, ignoring
// case, so "chart.PNG" is kept as typed.
void frmBalanceChart::saveImageAs() {
  QString path = QFileDialog::getSaveFileName(
      this, tr("Save Image"), QDir::home().filePath(QStringLiteral("balance-chart.png")),
      tr("PNG images (*.png)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
  QString why;
  if (!SaveImage(path, &why)) {
    m_boxes.show(this, {tr("The image could not be saved to %1: %2").arg(path, why), tr("Error")});
  }
}

}  // namespace torvane
