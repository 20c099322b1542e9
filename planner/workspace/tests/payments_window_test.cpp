#include "planner/workspace/payments_window.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "planner/controls/edit_box.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/storage/payment_log.h"

using namespace torvane;

using namespace std::chrono;

class PaymentsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void plannedInGreyRecordedInBlack();
  void typingACellRecordsItAndLeavingItUntouchedDoesNot();
  void aBadAmountIsRefusedAndNothingWritten();
  void markingAMonthKeepsWhatWasTyped();
  void aLogThatCannotBeReadEmptiesTheWindow();
  void replanAsksFirst();
  void escapeCloses();

 private:
  QAbstractItemModel* model() const { return m_window->grid()->model(); }
  std::vector<PaymentEntry> logged() const { return ReadPaymentLog(log()); }
  std::filesystem::path log() const { return m_dir.filePath(QStringLiteral("payments.sqlite")).toStdString(); }
  void open() {
    m_window = std::make_unique<frmPayments>(m_regional, m_boxes);
    m_window->SetLog(log());
    m_window->SetPlan(m_info, true);
    QVERIFY(testkit::showActive(m_window.get()));
  }

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  QTemporaryDir m_dir;
  Cinfo m_info;
  std::unique_ptr<frmPayments> m_window;
};

// A (1000 at 12 %, minimum 100) with Plan 1's 100 extra; B (3000, minimum 150) without interest.
void PaymentsWindowTest::init() {
  QVERIFY(m_dir.isValid());
  QFile::remove(m_dir.filePath(QStringLiteral("payments.sqlite")));
  m_info = Cinfo();
  m_info.SetStartDate(2027y / September / 1);
  m_info.AddDebt("A", 1000, -100, 0.12);
  m_info.AddDebt("B", 3000, -150, 0);
  m_info.SetFMbase(100, true);
  PaymentLog(log()).add({"B", "2027-09", 120'00, {}, {}});
  open();
}

void PaymentsWindowTest::cleanup() {
  m_window.reset();
  m_boxes.clear();
}

void PaymentsWindowTest::plannedInGreyRecordedInBlack() {
  QCOMPARE(m_window->windowTitle(), QStringLiteral("Payments"));
  QCOMPARE(model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
  QCOMPARE(model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("Oct 2027"));
  const QModelIndex a0 = model()->index(0, 0), b0 = model()->index(0, 1);
  QCOMPARE(a0.data().toString(), QStringLiteral("$200.00"));
  QCOMPARE(a0.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  QCOMPARE(b0.data().toString(), QStringLiteral("$120.00"));
  QCOMPARE(b0.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  // Only September is recorded: A unpaid is behind by its 200, B by 30.
  QCOMPARE(m_window->StatusCell(0), QStringLiteral("behind by $200.00"));
  QCOMPARE(m_window->StatusCell(1), QStringLiteral("behind by $30.00"));
  QCOMPARE(m_window->statusTable()->item(1, 2)->text(), QStringLiteral("$120.00"));
  QCOMPARE(m_window->statusTable()->item(1, 3)->text(), QStringLiteral("$150.00"));
}

void PaymentsWindowTest::typingACellRecordsItAndLeavingItUntouchedDoesNot() {
  QTableView* grid = m_window->grid();
  QSignalSpy changed(m_window.get(), &frmPayments::paymentsChanged);
  // A double click opens the cell's entry box, holding the plain amount.
  const auto editCell = [&](int row, int column) -> QWidget* {
    const QPoint at = grid->visualRect(model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    return qobject_cast<controls::EditBox*>(QApplication::focusWidget());
  };
  // Into A's September and out again without typing: nothing recorded.
  QWidget* untouched = editCell(0, 0);
  QVERIFY(untouched != nullptr);
  QCOMPARE(static_cast<controls::EditBox*>(untouched)->text(), QStringLiteral("200"));
  QTest::keyClick(untouched, Qt::Key_Tab);
  QTest::qWait(50);
  QCOMPARE(logged().size(), size_t(1));
  QCOMPARE(changed.count(), 0);

  QWidget* box = editCell(0, 0);
  QVERIFY(box != nullptr);
  QTest::keyClicks(box, QStringLiteral("$250.50"));
  QTest::keyClick(box, Qt::Key_Return);
  // The grid commits the entry box once the key's event is done.
  QTRY_COMPARE(changed.count(), 1);
  const auto all = logged();
  QCOMPARE(all.size(), size_t(2));
  QCOMPARE(all[0].debt, std::string("A"));
  QCOMPARE(all[0].cents, int64_t(250'50));
  QCOMPARE(model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  // 1000 + 10 - 250.50 = 759.50 against the plan's 810.
  QCOMPARE(m_window->StatusCell(0), QStringLiteral("ahead by $50.50"));

  // Emptying the cell takes the payment out again.
  QVERIFY(m_window->SetPayment(0, 0, QString()));
  QCOMPARE(logged().size(), size_t(1));
}

void PaymentsWindowTest::aBadAmountIsRefusedAndNothingWritten() {
  for (const QString& typed : {QStringLiteral("ten"), QStringLiteral("-5"), QStringLiteral("5%")}) {
    QVERIFY(!m_window->SetPayment(0, 1, typed));
    QCOMPARE(m_boxes.shown().size(), qsizetype(1));
    QCOMPARE(m_boxes.shown().front().title, QStringLiteral("Error"));
    m_boxes.clear();
  }
  QCOMPARE(logged().size(), size_t(1));
}

void PaymentsWindowTest::markingAMonthKeepsWhatWasTyped() {
  m_window->grid()->setCurrentIndex(model()->index(0, 0));
  auto* mark = testkit::find<QPushButton>(m_window.get(), "btnMarkMonth");
  QVERIFY(mark->isEnabled());
  testkit::click(mark);
  const auto all = logged();
  QCOMPARE(all.size(), size_t(2));
  QCOMPARE(all[0].cents, int64_t(200'00));  // A as planned
  QCOMPARE(all[1].cents, int64_t(120'00));  // B as typed before
  // Months paid exactly as planned from here on come out on track to the cent.
  QVERIFY(m_window->SetPayment(1, 0, QStringLiteral("150")));
  for (int month = 1; month < 6; ++month) {
    m_window->grid()->setCurrentIndex(model()->index(month, 0));
    testkit::click(mark);
  }
  for (const DebtProgress& p : m_window->progress().debts) {
    QCOMPARE(p.balance, p.plannedBalance);
    QCOMPARE(m_window->StatusCell(p.position), QStringLiteral("on track"));
  }
}

void PaymentsWindowTest::aLogThatCannotBeReadEmptiesTheWindow() {
  QFile::remove(QString::fromStdString(log().string()));
  QFile text(QString::fromStdString(log().string()));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("not a log");
  text.close();
  m_window->SetPlan(m_info, true);
  QVERIFY(m_window->problem().contains(QStringLiteral("not an SQLite database")));
  QCOMPARE(model()->rowCount(), 0);
  QCOMPARE(m_window->statusTable()->rowCount(), 0);
  QVERIFY(!testkit::find<QPushButton>(m_window.get(), "btnReplan")->isEnabled());

  // A plan the engine refuses says so too.
  QFile::remove(QString::fromStdString(log().string()));
  Cinfo never;
  never.SetStartDate(2027y / September / 1);
  never.AddDebt("C", 1000, -5, 0.12);
  m_window->SetPlan(never, true);
  QVERIFY(m_window->problem().startsWith(QStringLiteral("This plan cannot be computed")));
  QCOMPARE(model()->rowCount(), 0);
}

void PaymentsWindowTest::replanAsksFirst() {
  std::vector<Cinfo> replanned;
  connect(m_window.get(), &frmPayments::replanned, this,
          [&](const Cinfo& next) { replanned.push_back(next); });
  m_window->grid()->setCurrentIndex(model()->index(1, 0));
  auto* replan = testkit::find<QPushButton>(m_window.get(), "btnReplan");
  m_boxes.answerNext(controls::Answer::No);
  testkit::click(replan);
  QCOMPARE(replanned.size(), size_t(0));
  QVERIFY(m_boxes.shown().front().text.startsWith(QStringLiteral("Plan again from Oct 2027?")));

  m_boxes.answerNext(controls::Answer::Yes);
  testkit::click(replan);
  QCOMPARE(replanned.size(), size_t(1));
  const Cinfo& next = replanned.front();
  QCOMPARE(next.GetStartDate(), 2027y / October / 1);
  // A was not paid in September: 1000 + 10 interest; B 3000 - 120.
  QCOMPARE(next.GetDebt(0, Cinfo::kDebtBalance).number(), 1010.0);
  QCOMPARE(next.GetDebt(1, Cinfo::kDebtBalance).number(), 2880.0);
}

void PaymentsWindowTest::escapeCloses() {
  m_window->grid()->setFocus();
  QTest::keyClick(m_window->grid(), Qt::Key_Escape);
  QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(PaymentsWindowTest)
#include "payments_window_test.moc"
