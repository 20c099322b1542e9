/*
 * Runs a Qt Test suite against frmBalanceChart. Each test starts from a fresh plan of two
 * interest-free debts, A 1000 and B 3000, starting in September 2027, with 100 extra in Plan 1,
 * set on a chart that is shown and active. The tests read the chart's series by index: 0 to 2 are
 * the Plan 1, Plan 2 and minimums lines, 3 the debt-free markers, 4 the shown-month mark and 5 the
 * paid line. x converts a month to the UTC milliseconds on the date axis, so points compare
 * exactly. Tooltips, the accessible table, image saving and the payment log are checked against
 * the same figures.
 */
#include "planner/workspace/balance_chart.h"

#include <QAccessible>
#include <sys/stat.h>

#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>
#include <chrono>
#include <memory>

#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/plan_record.h"
#include "planner/storage/payment_log.h"

using namespace torvane;

using namespace std::chrono;

class BalanceChartTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void threeLinesFromTheEngine();
  void markersAtTheDebtFreeAndShownMonths();
  void followsAnEdit();
  void refusedPlanEmptiesTheChart();
  void tooltipNamesTheMonthAndTheAmounts();
  void savesAPicture();
  void aWindowWithItsFiguresAsATable();
  void paidLineFollowsTheLog();

 private:
  // The static cast holds only for line series; index 3 is a scatter series and is cast
  // separately.
  QLineSeries* line(int i) const {
    return static_cast<QLineSeries*>(m_chart->chart()->series().at(i));
  }
  QList<QPointF> points(int i) const { return line(i)->points(); }
  static qreal x(int year, int month) {
    // The first of the month at midnight UTC, so each month has exactly one x value.
    return QDateTime(QDate(year, month, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
  }

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  Cinfo m_info;
  std::unique_ptr<frmBalanceChart> m_chart;
};

// Two debts without interest; Plan 1 pays 100 extra, Plan 2 nothing.
void BalanceChartTest::init() {
  // Reset so that edits made by an earlier test do not carry over.
  m_info = Cinfo();
  m_info.SetStartDate(2027y / September / 1);
  m_info.AddDebt("A", 1000, -100, 0);
  m_info.AddDebt("B", 3000, -150, 0);
  m_info.SetFMbase(100, true);
  m_chart = std::make_unique<frmBalanceChart>(m_regional, m_boxes);
  m_chart->SetPlan(m_info);
  QVERIFY(testkit::showActive(m_chart.get()));
}

void BalanceChartTest::cleanup() {
  m_chart.reset();
  m_boxes.clear();
}

void BalanceChartTest::threeLinesFromTheEngine() {
  QCOMPARE(m_chart->windowTitle(), QStringLiteral("Balance Chart"));
  const BalanceSeries& s = m_chart->series();
  QCOMPARE(line(0)->name(), QStringLiteral("Plan 1 (saves $0.00 interest)"));
  QCOMPARE(line(2)->name(), QStringLiteral("Minimums only"));
  const std::vector<double>* expected[] = {&s.plan1, &s.plan2, &s.minimums};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(points(i).size(), qsizetype(expected[i]->size()));
    for (size_t k = 0; k < expected[i]->size(); ++k) {
      QCOMPARE(points(i)[k].y(), (*expected[i])[k]);
    }
  }
  // Entry k sits on the k-th month after the start month.
  QCOMPARE(points(0).front(), QPointF(x(2027, 9), 4000));
  // Twelve months after September 2027, Plan 1 reaches 0 in September 2028.
  QCOMPARE(points(0).back(), QPointF(x(2028, 9), 0));
  QCOMPARE(points(2).back(), QPointF(x(2029, 5), 0));
}

void BalanceChartTest::markersAtTheDebtFreeAndShownMonths() {
  auto* debtFree = static_cast<QScatterSeries*>(m_chart->chart()->series().at(3));
  // Plan 1 is paid off with the 12th payment, Plan 2 with the 16th.
  QCOMPARE(debtFree->points(), (QList<QPointF>{{x(2028, 9), 0}, {x(2029, 1), 0}}));
  QStringList labels;
  for (QGraphicsItem* item : m_chart->chart()->childItems()) {
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) labels << text->text();
  }
  QVERIFY2(labels.contains(QStringLiteral("Plan 1 debt-free: Sep 2028")),
           qPrintable(labels.join('|')));
  QVERIFY2(labels.contains(QStringLiteral("Plan 2 debt-free: Jan 2029")),
           qPrintable(labels.join('|')));

  // Month 5 counted from September 2027 is February 2028. The mark is two points at that x, which
  // draws a vertical line.
  m_chart->ShowMonth(5);
  const QList<QPointF> mark = points(4);
  QCOMPARE(mark.size(), 2);
  QCOMPARE(mark[0].x(), x(2028, 2));
  QCOMPARE(mark[1].x(), x(2028, 2));
}

void BalanceChartTest::followsAnEdit() {
  m_chart->ShowMonth(3);
  m_info.SetFMbase(450, true);
  m_info.SetStartDate(2028y / January / 1);
  m_chart->SetPlan(m_info);
  // A goes in two months at 550; B then gets 700 a month.
  QCOMPARE(points(0).front(), QPointF(x(2028, 1), 4000));
  QCOMPARE(points(0).size(), qsizetype(m_chart->series().plan1.size()));
  // With 450 extra the plan ends sooner than the 13 points of the first plan.
  QVERIFY(points(0).size() < 13);
  QCOMPARE(points(0).back().y(), 0.0);
  // The shown month moves with the start month.
  QCOMPARE(points(4)[0].x(), x(2028, 4));
}

void BalanceChartTest::refusedPlanEmptiesTheChart() {
  m_info.AddDebt("Never", 5000, -10, 0.18);
  m_chart->SetPlan(m_info);
  QVERIFY(!m_chart->hasPlan());
  for (int i = 0; i < 3; ++i) QCOMPARE(points(i).size(), 0);
  // The problem names the refused debt in quotes.
  QVERIFY2(m_chart->problem().contains(QStringLiteral("\"Never\"")),
           qPrintable(m_chart->problem()));

  // Mended, the plan shows again.
  m_info.DeleteDebt(2);
  m_chart->SetPlan(m_info);
  QVERIFY(m_chart->hasPlan());
  // Thirteen points run from September 2027 to September 2028, both included.
  QCOMPARE(points(0).size(), 13);
}

void BalanceChartTest::tooltipNamesTheMonthAndTheAmounts() {
  // Month 6 after September 2027 is March 2028.
  QCOMPARE(
      m_chart->TipText(6),
      QStringLiteral("Mar 2028\nPlan 1: $1,900.00\nPlan 2: $2,500.00\nMinimums only: $2,500.00"));
  // Past its end a plan owes nothing.
  QCOMPARE(m_chart->TipText(20),
           QStringLiteral("May 2029\nPlan 1: $0.00\nPlan 2: $0.00\nMinimums only: $0.00"));

  auto* view = m_chart->findChild<QChartView*>();
  // Maps a data point to pixels and hovers there; QTRY waits for the tooltip to appear.
  const QPoint at = m_chart->chart()->mapToPosition(QPointF(x(2028, 3), 2000)).toPoint();
  QTest::mouseMove(view->viewport(), at);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), m_chart->TipText(6));
}

void BalanceChartTest::savesAPicture() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("chart.png"));
  QVERIFY(m_chart->SaveImage(path));
  QImage image(path);
  QVERIFY(!image.isNull());
  QVERIFY(image.width() > 300);

  QString why;
  // A folder that does not exist makes saving fail with a reason and leaves no file behind.
  QVERIFY(!m_chart->SaveImage(dir.filePath(QStringLiteral("missing/chart.png")), &why));
  QVERIFY(!why.isEmpty());
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/chart.png"))));

  // A FIFO (or device) named as the picture is never replaced.
  const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
  // Creates a real FIFO at the picture's path.
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QVERIFY(!m_chart->SaveImage(fifo, &why));
  QCOMPARE(why, QStringLiteral("not a regular file"));
  struct stat st {};
  QCOMPARE(stat(QFile::encodeName(fifo).constData(), &st), 0);
  // The path is still a FIFO afterwards, so SaveImage did not replace it.
  QVERIFY(S_ISFIFO(st.st_mode));
}

void BalanceChartTest::aWindowWithItsFiguresAsATable() {
  QCOMPARE(QAccessible::queryAccessibleInterface(m_chart.get())->role(), QAccessible::Window);
  auto* table = testkit::find<QTableWidget>(m_chart.get(), "tblBalances");
  QCOMPARE(table->rowCount(), qsizetype(m_chart->series().minimums.size()));
  QStringList row;
  // Row 6 is March 2028, the same month as TipText(6).
  for (int c = 0; c < 4; ++c) row << table->item(6, c)->text();
  // The figures the tooltip gives for that month.
  QCOMPARE(row, QStringList({"Mar 2028", "$1,900.00", "$2,500.00", "$2,500.00"}));

  m_info.AddDebt("Never", 5000, -10, 0.18);
  m_chart->SetPlan(m_info);
  QCOMPARE(table->rowCount(), 0);  // no figures of the plan before

  // Escape in the table closes the whole window.
  QTest::keyClick(table, Qt::Key_Escape);
  QVERIFY(!m_chart->isVisible());
}

void BalanceChartTest::paidLineFollowsTheLog() {
  QTemporaryDir dir;
  const std::filesystem::path log = dir.filePath(QStringLiteral("payments.sqlite")).toStdString();
  m_chart->SetPaymentLog(log);
  m_chart->SetPlan(m_info);
  // No log yet: no fourth line, and none is created by looking.
  QVERIFY(points(5).isEmpty());
  QVERIFY(!std::filesystem::exists(log));

  // Amounts are in cents: 300'00 is 300 dollars.
  PaymentLog(log).addAll({{"A", "2027-09", 300'00, {}, {}}, {"B", "2027-10", 150'00, {}, {}}});
  m_chart->SetPlan(m_info);
  QCOMPARE(line(5)->name(), QStringLiteral("Paid so far"));
  // 4000, then 3700 after September, then 3550 after October, where the records end.
  QCOMPARE(points(5), (QList<QPointF>{{x(2027, 9), 4000}, {x(2027, 10), 3700}, {x(2027, 11), 3550}}));
  // Month 2 is November 2027, the last month the records reach.
  QVERIFY(m_chart->TipText(2).endsWith(QStringLiteral("\nPaid so far: $3,550.00")));
  // December 2027 lies past the records, so the tooltip has no paid figure.
  QVERIFY(!m_chart->TipText(3).contains(QStringLiteral("Paid so far")));

  // A log that cannot be read costs the paid line only, and says so.
  std::filesystem::remove(log);
  QFile text(QString::fromStdString(log.string()));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("not a log");
  text.close();
  m_chart->SetPlan(m_info);
  QVERIFY(points(5).isEmpty());
  QVERIFY(line(5)->name().contains(QStringLiteral("cannot be read")));
  QVERIFY(!points(0).isEmpty());
}

QTEST_MAIN(BalanceChartTest)
#include "balance_chart_test.moc"
