/*
 * Tests frmPayments, which shows a debt plan's planned payments next to the ones recorded in an
 * SQLite payment log and writes the user's entries back to that log. The grid is laid out with one
 * row per month and one column per debt. SetPayment, planned and StatusCell take the debt index
 * first and the month index second. init builds a two-debt plan and records $120.00 for B in
 * September; open then gives the window the log before the plan and shows it. Tests act through
 * mouse and key events or SetPayment, then check the log read straight from the file, the grid's
 * text and colours, and the scripted message boxes.
 */
#include "planner/workspace/payments_window.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLineEdit>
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
  void typingThePlannedAmountRecordsIt();
  void deleteOrBackspaceClearsARecordedCell();
  void aNoteIsShownAndEdited();
  void theWindowFollowsTheLogAndNeverWritesOverWhatItDidNotShow();
  void anAmountAboveTheBalanceOrTooLargeIsAskedOrRefused();
  void aNameTwoDebtsShareIsNotRecorded();

 private:
  QAbstractItemModel* model() const { return m_window->grid()->model(); }
  // Each call reads the file again, so it sees what the window wrote or what another writer added,
  // not what the window holds.
  std::vector<PaymentEntry> logged() const { return ReadPaymentLog(log()); }
  std::filesystem::path log() const { return m_dir.filePath(QStringLiteral("payments.sqlite")).toStdString(); }
  void open() {
    m_window = std::make_unique<frmPayments>(m_regional, m_boxes);
    m_window->SetLog(log());
    // true selects Plan 1, whose Attack Money init sets to 100.
    m_window->SetPlan(m_info, true);
    QVERIFY(testkit::showActive(m_window.get()));
  }

  // The en_US regional settings give the "$1,010.00" and "Oct 2027" forms the tests compare
  // against.
  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  QTemporaryDir m_dir;
  Cinfo m_info;
  std::unique_ptr<frmPayments> m_window;
};

// A (1000 at 12 %, minimum 100) with Plan 1's 100 extra; B (3000, minimum 150) without interest.
void PaymentsWindowTest::init() {
  QVERIFY(m_dir.isValid());
  // The temporary folder lives as long as the test object, so the log from the previous test is
  // removed here.
  QFile::remove(m_dir.filePath(QStringLiteral("payments.sqlite")));
  m_info = Cinfo();
  m_info.SetStartDate(2027y / September / 1);
  // A accrues 1000 × 0.12 / 12 = 10 a month, which is where the 1010 balances in later tests come
  // from.
  m_info.AddDebt("A", 1000, -100, 0.12);
  m_info.AddDebt("B", 3000, -150, 0);
  m_info.SetFMbase(100, true);
  // The amount is in cents: 120'00 is $120.00, which is $30.00 under B's minimum of 150.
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
  // Row 0 is September 2027. A's planned 200 is its minimum of 100 plus Plan 1's extra 100; it is
  // grey because nothing is recorded for it.
  QCOMPARE(a0.data().toString(), QStringLiteral("$200.00"));
  QCOMPARE(a0.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  QCOMPARE(b0.data().toString(), QStringLiteral("$120.00"));
  QCOMPARE(b0.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  // Only September is recorded: A unpaid is behind by its 200, B by 30.
  QCOMPARE(m_window->StatusCell(0), QStringLiteral("behind by $200.00"));
  QCOMPARE(m_window->StatusCell(1), QStringLiteral("behind by $30.00"));
  // B's row in the status table shows the $120.00 recorded beside the $150.00 planned.
  QCOMPARE(m_window->statusTable()->item(1, 2)->text(), QStringLiteral("$120.00"));
  QCOMPARE(m_window->statusTable()->item(1, 3)->text(), QStringLiteral("$150.00"));
}

void PaymentsWindowTest::typingACellRecordsItAndLeavingItUntouchedDoesNot() {
  QTableView* grid = m_window->grid();
  QSignalSpy changed(m_window.get(), &frmPayments::paymentsChanged);
  // A double click opens the cell's entry box, holding the plain amount.
  const auto editCell = [&](int row, int column) -> QWidget* {
    const QPoint at = grid->visualRect(model()->index(row, column)).center();
    // The single click makes the cell current before the double click opens its entry box, which
    // then holds the focus.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    return qobject_cast<controls::EditBox*>(QApplication::focusWidget());
  };
  // Into A's September and out again without typing: nothing recorded.
  QWidget* untouched = editCell(0, 0);
  QVERIFY(untouched != nullptr);
  QCOMPARE(static_cast<controls::EditBox*>(untouched)->text(), QStringLiteral("200"));
  QTest::keyClick(untouched, Qt::Key_Tab);
  // The short wait lets any deferred commit run, so the checks below would see a write if one
  // happened.
  QTest::qWait(50);
  QCOMPARE(logged().size(), size_t(1));
  QCOMPARE(changed.count(), 0);

  QWidget* box = editCell(0, 0);
  QVERIFY(box != nullptr);
  // The currency sign is accepted and $250.50 is stored as 25050 cents.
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
  // The three inputs are not a number, a negative amount and a percentage. Each must give exactly
  // one "Error" box, which is why the boxes are cleared after each one.
  for (const QString& typed : {QStringLiteral("ten"), QStringLiteral("-5"), QStringLiteral("5%")}) {
    QVERIFY(!m_window->SetPayment(0, 1, typed));
    QCOMPARE(m_boxes.shown().size(), qsizetype(1));
    QCOMPARE(m_boxes.shown().front().title, QStringLiteral("Error"));
    m_boxes.clear();
  }
  QCOMPARE(logged().size(), size_t(1));
}

void PaymentsWindowTest::markingAMonthKeepsWhatWasTyped() {
  // Marking applies to the month of the current cell's row, here September.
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
  // Each DebtProgress carries its own position, which is the index StatusCell takes.
  for (const DebtProgress& p : m_window->progress().debts) {
    QCOMPARE(p.balance, p.plannedBalance);
    QCOMPARE(m_window->StatusCell(p.position), QStringLiteral("on track"));
  }
}

void PaymentsWindowTest::aLogThatCannotBeReadEmptiesTheWindow() {
  QFile::remove(QString::fromStdString(log().string()));
  QFile text(QString::fromStdString(log().string()));
  QVERIFY(text.open(QIODevice::WriteOnly));
  // Plain text at the log's path makes the next SetPlan fail to read the log. The window must then
  // report the problem, empty both tables and disable re-planning.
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
  // C accrues 1000 × 0.12 / 12 = 10 a month against a minimum of 5, and this plan sets no Attack
  // Money.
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
  // answerNext queues the reply for the next question box, so No here declines the re-plan and no
  // replanned signal may follow.
  m_boxes.answerNext(controls::Answer::No);
  testkit::click(replan);
  QCOMPARE(replanned.size(), size_t(0));
  // The question names the month of the current row, Oct 2027, as the month the new plan starts
  // from.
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

void PaymentsWindowTest::typingThePlannedAmountRecordsIt() {
  QTableView* grid = m_window->grid();
  // A's September shows the plan's $200.00 in grey; typing 200 over it is a payment all the same.
  QCOMPARE(model()->index(0, 0).data().toString(), QStringLiteral("$200.00"));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(model()->index(0, 0)).center());
  // Typed as a person types: the first key opens the cell's entry box, the rest go to it.
  for (const QChar key : QStringLiteral("200"))
    QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The entry box is committed after the Return key's event, so the test waits for the second
  // entry to appear.
  QTRY_COMPARE(logged().size(), size_t(2));
  QCOMPARE(logged()[0].debt, std::string("A"));
  QCOMPARE(logged()[0].cents, int64_t(200'00));
  QCOMPARE(model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  QCOMPARE(m_window->StatusCell(0), QStringLiteral("on track"));
  // Amounts typed are read as decimals, halves to the even cent.
  QVERIFY(m_window->SetPayment(0, 1, QStringLiteral("0.025")));
  QCOMPARE(logged()[2].cents, int64_t(2));
}

void PaymentsWindowTest::deleteOrBackspaceClearsARecordedCell() {
  QTableView* grid = m_window->grid();
  // This records A's October at 75, so the log holds B's September and A's October.
  QVERIFY(m_window->SetPayment(0, 1, QStringLiteral("75")));
  QCOMPARE(logged().size(), size_t(2));
  // These are grid cells as (row, column): B's September cleared with Delete, then A's October
  // with Backspace. The log shrinks from 2 to 1 and then to 0 entries, and each cell turns grey
  // again.
  const std::pair<int, int> cells[] = {{0, 1}, {1, 0}};
  const Qt::Key keys[] = {Qt::Key_Delete, Qt::Key_Backspace};
  for (int i = 0; i < 2; ++i) {
    const QModelIndex at = model()->index(cells[i].first, cells[i].second);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    QTest::keyClick(grid, keys[i]);
    QCOMPARE(logged().size(), size_t(1 - i));
    QCOMPARE(at.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  }
  QCOMPARE(m_boxes.shown().size(), qsizetype(0));
}

void PaymentsWindowTest::aNoteIsShownAndEdited() {
  PaymentLog(log()).add({"B", "2027-10", 150'00, "paid by phone", {}});
  // SetPlan is called again so the window reads the note added to the log behind its back.
  m_window->SetPlan(m_info, true);
  QTableView* grid = m_window->grid();
  auto* note = testkit::find<QLineEdit>(m_window.get(), "txtNote");
  // A cell with nothing recorded has no note to edit.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(model()->index(1, 0)).center());
  QVERIFY(!note->isEnabled());
  const QModelIndex b1 = model()->index(1, 1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(b1).center());
  QVERIFY(note->isEnabled());
  QCOMPARE(note->text(), QStringLiteral("paid by phone"));
  // The note also appears as the tooltip of the cell that holds it.
  QCOMPARE(b1.data(Qt::ToolTipRole).toString(), QStringLiteral("paid by phone"));

  QTest::mouseClick(note, Qt::LeftButton);
  QTest::keyClick(note, Qt::Key_End);
  QTest::keyClicks(note, QStringLiteral(", late"));
  // Return saves the edited note to the log while the recorded 150'00 stays as it was.
  QTest::keyClick(note, Qt::Key_Return);
  QCOMPARE(logged()[1].note, std::string("paid by phone, late"));
  QCOMPARE(logged()[1].cents, int64_t(150'00));
  // A new amount keeps the note.
  QVERIFY(m_window->SetPayment(1, 1, QStringLiteral("160")));
  QCOMPARE(logged()[1].note, std::string("paid by phone, late"));
}

void PaymentsWindowTest::theWindowFollowsTheLogAndNeverWritesOverWhatItDidNotShow() {
  // Recorded elsewhere while the window is open, as torvane-cli does.
  PaymentLog(log()).addAll(
      {{"A", "2027-09", 500'00, "paid by phone", {}}, {"B", "2027-09", 130'00, {}, {}}});
  // Typed over the B of $120.00 the window showed: refused, and the log keeps what it holds.
  QVERIFY(!m_window->SetPayment(1, 0, QStringLiteral("140")));
  QCOMPARE(m_boxes.shown().size(), qsizetype(1));
  QCOMPARE(m_boxes.shown().front().title, QStringLiteral("Payments Changed"));
  QCOMPARE(logged()[1].cents, int64_t(130'00));
  QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("$130.00"));
  m_boxes.clear();

  // Without a click the window shows what is recorded elsewhere.
  PaymentLog(log()).add({"B", "2027-10", 10'00, {}, {}});
  QTRY_COMPARE(model()->index(1, 1).data().toString(), QStringLiteral("$10.00"));

  // Marking October fills A, the month's one empty cell, and leaves B's $10.00 alone;
  // September's A as recorded elsewhere stays, note and all.
  m_window->grid()->setCurrentIndex(model()->index(1, 1));
  testkit::click(testkit::find<QPushButton>(m_window.get(), "btnMarkMonth"));
  const auto all = logged();
  // After the mark, the log holds four entries: A and B for September from the other writer, then
  // A for October as planned and B for October at $10.00.
  QCOMPARE(all.size(), size_t(4));
  QCOMPARE(all[0].cents, int64_t(500'00));
  QCOMPARE(all[0].note, std::string("paid by phone"));
  QCOMPARE(all[2].debt, std::string("A"));
  // The marked amount is the plan's figure for A in October, converted to whole cents.
  QCOMPARE(all[2].cents, std::llround(m_window->planned(0, 1) * 100));
  QCOMPARE(all[3].cents, int64_t(10'00));

  // Re-plan made from a log that changed since it was shown says so and asks nothing.
  PaymentLog(log()).remove("B", "2027-10");
  std::vector<Cinfo> replanned;
  connect(m_window.get(), &frmPayments::replanned, this,
          [&](const Cinfo& next) { replanned.push_back(next); });
  // ReplanFromMonth is called directly, so no question is asked. The test expects only the
  // "Payments Changed" box, no replanned signal, and the cell back in grey.
  m_window->ReplanFromMonth(2);
  QCOMPARE(replanned.size(), size_t(0));
  QCOMPARE(m_boxes.shown().size(), qsizetype(1));
  QCOMPARE(m_boxes.shown().front().title, QStringLiteral("Payments Changed"));
  QCOMPARE(model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

void PaymentsWindowTest::anAmountAboveTheBalanceOrTooLargeIsAskedOrRefused() {
  // Twenty digits is refused as too large before any question is asked.
  QVERIFY(!m_window->SetPayment(0, 1, QStringLiteral("12345678901234567890")));
  QVERIFY(m_boxes.shown().front().text.contains(QStringLiteral("too large")));
  m_boxes.clear();
  // A owes 1000 + 10 in September: a cent more is asked about.
  m_boxes.answerNext(controls::Answer::No);
  QVERIFY(!m_window->SetPayment(0, 0, QStringLiteral("1010.01")));
  QVERIFY(m_boxes.shown().front().text.contains(QStringLiteral("more than \"A\" owes in Sep 2027 ($1,010.00)")));
  QCOMPARE(logged().size(), size_t(1));
  m_boxes.clear();
  m_boxes.answerNext(controls::Answer::Yes);
  QVERIFY(m_window->SetPayment(0, 0, QStringLiteral("1010.01")));
  QCOMPARE(logged().size(), size_t(2));
  m_boxes.clear();
  // Exactly 1010, A's September balance, replaces the entry without a question.
  QVERIFY(m_window->SetPayment(0, 0, QStringLiteral("1010")));
  QCOMPARE(m_boxes.shown().size(), qsizetype(0));
}

void PaymentsWindowTest::aNameTwoDebtsShareIsNotRecorded() {
  // The log names a debt only by its name, as remove("B", "2027-10") shows. A second "B" at index
  // 2 makes B's entries ambiguous.
  m_info.AddDebt("B", 500, -50, 0);
  m_window->SetPlan(m_info, true);
  QVERIFY(!m_window->SetPayment(2, 1, QStringLiteral("50")));
  QVERIFY(m_boxes.shown().front().text.contains(QStringLiteral("Two debts are named \"B\"")));
  m_boxes.clear();
  m_window->grid()->setCurrentIndex(model()->index(1, 0));
  testkit::click(testkit::find<QPushButton>(m_window.get(), "btnMarkMonth"));
  // A is marked; neither B is.
  const auto all = logged();
  QCOMPARE(all.size(), size_t(2));
  // The log is read back with B's September first and A's new October entry second.
  QCOMPARE(all[1].debt, std::string("A"));
  QCOMPARE(all[1].month, std::string("2027-10"));
  QVERIFY(m_boxes.shown().front().text.contains(QStringLiteral("Not marked: B")));
}

QTEST_MAIN(PaymentsWindowTest)
#include "payments_window_test.moc"
