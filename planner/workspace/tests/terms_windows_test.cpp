// The windows for debt terms and one-off payments, worked with real keys and clicks: what they
// take reaches the plan record and the debt page's figures; what is wrong is refused by name.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "planner/controls/edit_box.h"
#include "planner/controls/grid.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/testkit/accessibility.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/plan_record.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/new_debt_dialog.h"
#include "planner/workspace/one_off_dialog.h"
#include "planner/workspace/terms_dialog.h"

using namespace torvane;
using namespace std::chrono;

using controls::EditBox;
using controls::Grid;
using testkit::find;

namespace {

// A card at 24 % and a loan at 6 %, starting January 2027.
Cinfo twoDebts() {
  Cinfo info;
  info.SetStartDate(2027y / January / 1d);
  info.SetIncome(3000);
  info.AddDebt("Card", 3000, -90, 0.24);
  info.AddDebt("Loan", 5000, -150, 0.06);
  // Plan 1 gets 50 a month on top of the minimums and plan 2 gets nothing;
  // monthsShortOfTheMinimumAreFlagged lowers plan 2 to -30 to starve it.
  info.SetFMbase(50, true);
  info.SetFMbase(0, false);
  return info;
}

// Types into the table cell as a user does: the arrow keys to the cell, then typing opens its
// editor, Enter closes it.
void typeCell(QTableWidget* table, int row, int col, const QString& text) {
  QVERIFY(testkit::focusOn(table));
  // The cell is reached from column 0 with Right presses, so col Right presses must land on col;
  // the QCOMPARE catches a skipped or read-only column.
  table->setCurrentCell(row, 0);
  for (int c = 0; c < col; ++c) QTest::keyClick(table, Qt::Key_Right);
  QCOMPARE(table->currentColumn(), col);
  // F2 opens the editor as its own focused widget, which the next check requires before typing.
  QTest::keyClick(table, Qt::Key_F2);
  QWidget* editor = QApplication::focusWidget();
  QVERIFY(editor && editor != table);
  // Ctrl+A selects any text already in the editor, so the typed text replaces it instead of being
  // appended.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over once the event loop runs.
  QTRY_COMPARE(table->item(row, col)->text(), text);
}

// Types the month of the row Add has just opened for typing, and closes its editor with Enter.
void typeNewMonth(QTableWidget* table, int row, const QString& text) {
  // Relies on Add having left the keyboard focus in the new row's month editor; if it did not, the
  // check below fails because the focus is still on the table.
  QWidget* editor = QApplication::focusWidget();
  QVERIFY(editor && editor != table);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(table->item(row, 0)->text(), text);
}

// Ticks a check box or a checkable group with the space bar, as the keyboard does.
void tick(QWidget* control) {
  QVERIFY(testkit::focusOn(control));
  QTest::keyClick(control, Qt::Key_Space);
}

// The payoff month of each debt, as a plan's own figures say.
std::vector<int> payoffRows(const Cinfo& info, bool planOne) {
  Cdyninfo dyn;
  // planOne picks plan 1 (true) or plan 2 (false); the figures land in the local dyn, so the
  // page's own figures are untouched.
  ComputePlan(info, dyn, planOne);
  std::vector<int> rows;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d)
    rows.push_back(static_cast<int>(dyn.GetInfo(d, 0, Cdyninfo::kRowCount).number()));
  return rows;
}

}  // namespace

class TermsWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void termsEnteredReachThePlanAndItsFigures();
  void badTermsAreRefusedByName_data();
  void badTermsAreRefusedByName();
  void newDebtWithAPercentageMinimum();
  void oneOffTableReachesThePlan();
  void badOneOffRowsAreRefusedByName();
  void monthsShortOfTheMinimumAreFlagged();
  void dialogsAreNamedForScreenReaders();

 private:
  template <class T>
  T* child(const char* name) const {
    // Looks the control up by object name under the page, so every lookup fails if a control is
    // renamed.
    return find<T>(m_page.get(), name);
  }
  Grid* debts() const { return child<Grid>("gDebt"); }
  int rowOf(const QString& prefix) const;
  void build(const Cinfo& info);

  // The en_US locale fixes the formats the assertions expect, such as "$90.00" and "$2,500.00".
  Regional m_regional{"en_US"};
  // Records every message box instead of showing it, so a test can count the boxes and read their
  // text and title.
  testkit::ScriptedMessageBoxes m_boxes;
  Cinfo m_info;
  Cdyninfo m_dyn;
  std::unique_ptr<frmDebt> m_page;
};

void TermsWindowsTest::init() {
  // Emptied first so each test sees only the boxes its own steps raised.
  m_boxes.clear();
  m_page = std::make_unique<frmDebt>(m_regional, m_boxes);
  build(twoDebts());
  QVERIFY(testkit::showActive(m_page.get()));
}

void TermsWindowsTest::cleanup() {
  // Destroys the page before the next init builds a new one, so no window or focus state carries
  // over between tests.
  m_page.reset();
}

void TermsWindowsTest::build(const Cinfo& info) {
  // The page is handed the member copies, and the tests read m_info back afterwards to see what
  // the dialogs stored.
  m_info = info;
  m_page->SetInfo(m_info, m_dyn);
  m_page->BuildDebtPage();
}

int TermsWindowsTest::rowOf(const QString& prefix) const {
  // Starts at row 1 and matches column 1 by prefix, so "Card" also finds "Card *" once the debt
  // has terms; returns -1 when no row matches.
  for (int r = 1; r < debts()->rows(); ++r)
    if (debts()->cellText(r, 1).startsWith(prefix)) return r;
  return -1;
}

void TermsWindowsTest::termsEnteredReachThePlanAndItsFigures() {
  const int card = rowOf(QStringLiteral("Card"));
  QVERIFY(card > 0);
  const QString payoffBefore = debts()->cellText(card, 7);
  QVERIFY(child<QLabel>("txtTermsNote")->text().isEmpty());
  // Clears the changed flag so that IsUpdated below can show that the terms dialog set it.
  m_info.MarkSaved();

  child<controls::TabControl>("SSTab3")->setCurrentIndex(1);
  debts()->setCurrentRow(card);
  // Setting the current row alone is not relied on to load the debt; the signal is emitted so the
  // page reads the picked row before Terms is pressed.
  emit debts()->rowPicked();
  // driveModal clicks Terms, then runs the second lambda against the dialog that opens, and fails
  // if no modal dialog appears.
  QVERIFY(testkit::driveModal(
      [&] { testkit::click(child<QPushButton>("btnTerms")); },
      [&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Debt Terms - Card"));
        // 0 % until June 2027, deferred; 29.99 % from 2028-01 and 19.99 % from 2027-07, typed
        // out of order; a 3 % minimum of at least $40; due on the 15th.
        tick(find<QGroupBox>(&dialog, "grpPromo"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPromoUntil"), "2027-06"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPromoRate"), "0"));
        tick(find<QCheckBox>(&dialog, "chkDeferred"));
        auto* rates = find<QTableWidget>(&dialog, "gRates");
        for (int i = 0; i < 2; ++i) {
          // Add opens the new row's month for typing.
          testkit::click(find<QPushButton>(&dialog, "btnAddRate"));
          // The second month is typed as "7/2027" to show that this form is also read as a month.
          typeNewMonth(rates, i, i == 0 ? QStringLiteral("2028-01") : QStringLiteral("7/2027"));
          typeCell(rates, i, 1, i == 0 ? QStringLiteral("29.99") : QStringLiteral("19.99%"));
        }
        tick(find<QGroupBox>(&dialog, "grpMinimum"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPercent"), "3"));
        // The floor accepts a currency sign.
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkFloor"), "$40"));
        // The dialog says what the stored minimum becomes: 3 % of 3,000.
        QVERIFY(find<QLabel>(&dialog, "txtMinimumNote")->text().contains(QStringLiteral("$90.00")));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkDueDay"), "15"));
        testkit::click(find<QPushButton>(&dialog, "OKButton"));
      }));
  QVERIFY(m_boxes.shown().isEmpty());

  // The rates come back sorted by month although they were typed 2028-01 first; the promotion's
  // third field is the ticked Deferred box and the minimum's third is the unticked plus-interest
  // box.
  const DebtTerms expected{.rates = {{2027y / July, 0.1999}, {2028y / January, 0.2999}},
                           .promo = Promotion{2027y / June, 0, true},
                           .minimum = PercentMinimum{0.03, 40, false},
                           .dueDay = 15};
  QCOMPARE(m_info.GetDebtTerms(0), expected);
  QVERIFY(m_info.GetDebtTerms(1).empty());
  QVERIFY(m_info.IsUpdated());
  // The stored payment is the negated start-month minimum: 3 % of 3,000 is 90, above the floor of
  // 40, so -90.
  QCOMPARE(m_info.GetDebt(0, Cinfo::kDebtPayment).number(), -StartMinimum(m_info, 0));
  QCOMPARE(m_info.GetDebt(0, Cinfo::kDebtPayment).number(), -90.0);

  // The page shows the model's figures for the new terms, and says so.
  const std::vector<int> rows = payoffRows(m_info, true);
  const int card2 = rowOf(QStringLiteral("Card"));
  // The star marks a debt that has terms; the loan, which has none, keeps its plain name.
  QCOMPARE(debts()->cellText(card2, 1), QStringLiteral("Card *"));
  QVERIFY(debts()->item(card2 - 1, 1)->toolTip().contains(QStringLiteral("2027-06")));
  QCOMPARE(debts()->cellText(rowOf(QStringLiteral("Loan")), 1), QStringLiteral("Loan"));
  QVERIFY(!child<QLabel>("txtTermsNote")->text().isEmpty());
  // The payoff cell must change and must match the model's own count: for example, a count of 18
  // from a January 2027 start gives "Jun 2028".
  QVERIFY(debts()->cellText(card2, 7) != payoffBefore);
  const QDate start(2027, 1, 1);
  QCOMPARE(debts()->cellText(card2, 7),
           start.addMonths(rows[0] - 1).toString(QStringLiteral("MMM yyyy")));
  QVERIFY(child<QLabel>("txtDebtTerms")->text().contains(QStringLiteral("due on day 15")));
  QVERIFY(child<EditBox>("blkPay")->isReadOnly());  // the minimum follows the percentage

  // Change with a new balance keeps the stored minimum at the start month's.
  QVERIFY(testkit::showActive(m_page.get()));
  QVERIFY(testkit::typeInto(child<EditBox>("blkBalance"), "2000"));
  testkit::click(child<QPushButton>("btnChange"));
  QCOMPARE(m_info.GetDebt(0, Cinfo::kDebtBalance).number(), 2000.0);
  // With the balance at 2,000, 3 % gives 60, still above the floor of 40, so the stored payment
  // becomes -60.
  QCOMPARE(m_info.GetDebt(0, Cinfo::kDebtPayment).number(), -60.0);
}

void TermsWindowsTest::badTermsAreRefusedByName_data() {
  QTest::addColumn<QString>("promoUntil");  // empty: no promotion
  QTest::addColumn<QString>("rateFrom");    // empty: no rate change
  QTest::addColumn<QString>("percent");     // empty: no percentage minimum
  QTest::addColumn<QString>("floor");
  QTest::addColumn<QString>("dueDay");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focused");

  // Each row sets only the controls its non-empty columns name and expects exactly one error box
  // with this text, and the focus on the named control.
  QTest::newRow("promotion before the start")
      << "2026-12" << "" << "" << "" << ""
      << "Promotional rate, Until: the promotion ends in 2026-12, before the plan's start "
         "month 2027-01."
      << "blkPromoUntil";
  QTest::newRow("promotion month unreadable") << "June" << "" << "" << "" << ""
                                             << "Promotional rate, Until: type the month as YYYY-MM."
                                             << "blkPromoUntil";
  QTest::newRow("rate change before the start")
      << "" << "2026-06" << "" << "" << ""
      << "Rate change 1, From: 2026-06 is before the plan's start month 2027-01." << "gRates";
  QTest::newRow("percent over 100") << "" << "" << "150" << "25" << ""
                                    << "Percentage minimum, Share of balance must be from 0% to "
                                       "100%."
                                    << "blkPercent";
  QTest::newRow("floor below 0") << "" << "" << "2" << "-5" << ""
                                 << "Percentage minimum, Floor must be an amount of 0 or more."
                                 << "blkFloor";
  // 31 is refused because the dialog allows only days 1 to 28.
  QTest::newRow("due day 31")
      << "" << "" << "" << "" << "31"
      << "Due day: 31 is not a due day: 1 to 28, so that every month has it." << "blkDueDay";
  QTest::newRow("due day not a number") << "" << "" << "" << "" << "1x"
                                        << "Due day must be a whole number from 1 to 28."
                                        << "blkDueDay";
}

void TermsWindowsTest::badTermsAreRefusedByName() {
  QFETCH(QString, promoUntil);
  QFETCH(QString, rateFrom);
  QFETCH(QString, percent);
  QFETCH(QString, floor);
  QFETCH(QString, dueDay);
  QFETCH(QString, message);
  QFETCH(QString, focused);

  // The dialog is built directly with a 2027-01 start month and no terms, so each data row starts
  // from an empty dialog.
  TermsDialog dialog(m_regional, m_boxes, QStringLiteral("Card"), 2027y / January, {}, {});
  QVERIFY(testkit::showActive(&dialog));
  if (!promoUntil.isEmpty()) {
    tick(find<QGroupBox>(&dialog, "grpPromo"));
    QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPromoUntil"), promoUntil));
  }
  if (!rateFrom.isEmpty()) {
    testkit::click(find<QPushButton>(&dialog, "btnAddRate"));
    // A rate row needs both a month and a rate; 20 is a valid rate, so only the month can raise
    // the error.
    typeNewMonth(find<QTableWidget>(&dialog, "gRates"), 0, rateFrom);
    typeCell(find<QTableWidget>(&dialog, "gRates"), 0, 1, QStringLiteral("20"));
  }
  if (!percent.isEmpty()) {
    tick(find<QGroupBox>(&dialog, "grpMinimum"));
    QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPercent"), percent));
    QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkFloor"), floor));
  }
  if (!dueDay.isEmpty()) QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkDueDay"), dueDay));
  testkit::click(find<QPushButton>(&dialog, "OKButton"));

  // Exactly one box: OK must stop at the first bad value and not report any later one.
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown().front().text, message);
  QCOMPARE(m_boxes.shown().front().title, QStringLiteral("Error"));
  QVERIFY(dialog.isVisible());  // still open, on the value to put right
  QVERIFY(!dialog.IsOK());
  // Focus returns to the offending control; for a bad rate-change month that is the gRates table
  // itself.
  QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TermsWindowsTest::newDebtWithAPercentageMinimum() {
  QVERIFY(testkit::driveModal(
      [&] { testkit::click(child<QPushButton>("btnNew")); },
      [&](QDialog& dialog) {
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkName"), "Store"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkBalance"), "2000"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkPay"), "10"));
        QVERIFY(testkit::typeInto(find<EditBox>(&dialog, "blkRate"), "27"));
        // The terms dialog opens modally from inside the new-debt dialog, so a second driveModal
        // runs inside the first.
        QVERIFY(testkit::driveModal(
            [&] { testkit::click(find<QPushButton>(&dialog, "btnTerms")); },
            [&](QDialog& terms) {
              tick(find<QGroupBox>(&terms, "grpMinimum"));
              QVERIFY(testkit::typeInto(find<EditBox>(&terms, "blkPercent"), "1"));
              QVERIFY(testkit::typeInto(find<EditBox>(&terms, "blkFloor"), "25"));
              tick(find<QCheckBox>(&terms, "chkPlusInterest"));
              // The floor of 25 (above 1 % of 2,000) plus the month's interest of 45.
              QVERIFY(find<QLabel>(&terms, "txtMinimumNote")->text().contains("$70.00"));
              testkit::click(find<QPushButton>(&terms, "OKButton"));
            }));
        // The payment box follows the terms and cannot be typed in.
        QCOMPARE(find<EditBox>(&dialog, "blkPay")->text(), QStringLiteral("$70.00"));
        QVERIFY(find<EditBox>(&dialog, "blkPay")->isReadOnly());
        testkit::click(find<QPushButton>(&dialog, "OKButton"));
      }));
  QVERIFY(m_boxes.shown().isEmpty());
  // The new debt is appended after the two from twoDebts, so it is at index 2.
  QCOMPARE(m_info.GetDebtCount(), 3);
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), "Store");
  // Only the minimum is set, so every other part of the expected terms keeps its default.
  DebtTerms expected;
  expected.minimum = PercentMinimum{0.01, 25, true};
  QCOMPARE(m_info.GetDebtTerms(2), expected);
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtPayment).number(), -70.0);
  QVERIFY(rowOf(QStringLiteral("Store *")) > 0);
}

void TermsWindowsTest::oneOffTableReachesThePlan() {
  // Plan 1's payoff months and the debt-free date are taken before the change, so the removal
  // below can be checked for an exact return to them.
  const std::vector<int> before = payoffRows(m_info, true);
  const QString freeBefore = child<QLabel>("txtDFdate")->text();
  m_info.MarkSaved();
  QVERIFY(testkit::driveModal(
      [&] { testkit::click(child<QPushButton>("btnOneOff")); },
      [&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("One-Off Payments"));
        auto* table = find<QTableWidget>(&dialog, "gOneOff");
        testkit::click(find<QPushButton>(&dialog, "btnAdd"));
        typeNewMonth(table, 0, QStringLiteral("2027-04"));
        // The amount is typed with a currency sign and a thousands separator; the reopened table
        // shows it as "$2,500.00".
        typeCell(table, 0, 1, QStringLiteral("$2,500"));
        // Enter outside a cell's editor presses OK.
        QTest::keyClick(table, Qt::Key_Return);
      }));
  QVERIFY(m_boxes.shown().isEmpty());
  QCOMPARE(m_info.GetOneOff(), (std::vector<OneOffPayment>{{2027y / April, 2500}}));
  QVERIFY(m_info.IsUpdated());
  // std::vector's < compares element by element, so this holds when the first debt whose payoff
  // month differs is paid off sooner.
  QVERIFY(payoffRows(m_info, true) < before);
  QVERIFY(child<QLabel>("txtDFdate")->text() != freeBefore);
  // The button's caption counts the stored payments.
  QCOMPARE(child<QPushButton>("btnOneOff")->text(), QStringLiteral("&One-Off Payments (1)..."));
  QVERIFY(!child<QLabel>("txtTermsNote")->text().isEmpty());

  // Removing the row through the table takes the payment away again.
  QVERIFY(testkit::driveModal(
      [&] { testkit::click(child<QPushButton>("btnOneOff")); },
      [&](QDialog& dialog) {
        auto* table = find<QTableWidget>(&dialog, "gOneOff");
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("$2,500.00"));
        table->setCurrentCell(0, 0);
        testkit::click(find<QPushButton>(&dialog, "btnRemove"));
        testkit::click(find<QPushButton>(&dialog, "OKButton"));
      }));
  QVERIFY(m_info.GetOneOff().empty());
  // With the only payment removed, plan 1's payoff months must match the figures taken before it
  // was added.
  QCOMPARE(payoffRows(m_info, true), before);
  QCOMPARE(child<QLabel>("txtDFdate")->text(), freeBefore);
}

void TermsWindowsTest::badOneOffRowsAreRefusedByName() {
  const struct {
    QString month, amount, message;
    int column;
  } cases[] = {
      {"2026-11", "100", "Payment 2, Month: 2026-11 is before the plan's start month 2027-01.", 0},
      {"2027-05", "-100", "Payment 2, Amount must be an amount of 0 or more.", 1},
      {"May", "100", "Payment 2, Month: type the month as YYYY-MM.", 0},
      {"2027-05", "lots", "Payment 2, Amount must contain a number.", 1},
  };
  for (const auto& c : cases) {
    m_boxes.clear();
    // The dialog starts with one valid March payment, so the added row is row 1 and each message
    // names "Payment 2".
    OneOffDialog dialog(m_regional, m_boxes, 2027y / January, {{2027y / March, 100}});
    QVERIFY(testkit::showActive(&dialog));
    auto* table = find<QTableWidget>(&dialog, "gOneOff");
    testkit::click(find<QPushButton>(&dialog, "btnAdd"));
    typeNewMonth(table, 1, c.month);
    typeCell(table, 1, 1, c.amount);
    testkit::click(find<QPushButton>(&dialog, "OKButton"));
    QCOMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().front().text, c.message);
    QVERIFY(dialog.isVisible());
    // On refusal the table's current cell moves to the bad row and to the column of the bad value:
    // 0 for the month, 1 for the amount.
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), c.column);
  }
}

void TermsWindowsTest::monthsShortOfTheMinimumAreFlagged() {
  // Plan 2 takes 30 a month away: the budget cannot cover both minimums.
  Cinfo info = twoDebts();
  info.SetFMbase(-30, false);
  DebtTerms dueFirst;
  dueFirst.dueDay = 1;
  info.SetDebtTerms(1, dueFirst);
  build(info);
  // Plan 1 adds 50 a month, so its budget covers both minimums and the note stays empty.
  QVERIFY(child<QLabel>("txtShortMonths")->text().isEmpty());  // Plan 1 covers them
  child<controls::TabControl>("SSTab1")->setCurrentIndex(1);
  QVERIFY(m_boxes.shown().isEmpty());

  Cdyninfo dyn;
  // The same plan-2 figures the page shows are computed here independently, and the test checks
  // the note against the first short month.
  const PlanFigures figures = ComputePlan(m_info, dyn, false);
  QVERIFY(!figures.shortMonths.empty());
  const ShortMonth& first = figures.shortMonths.front();
  const QString note = child<QLabel>("txtShortMonths")->text();
  QVERIFY2(note.contains(QString::fromStdString(m_info.GetDebt(first.debt, Cinfo::kDebtName).text())),
           qPrintable(note));
  QVERIFY(note.contains(QStringLiteral("less than its minimum")));

  // The short payment is red in the debt list in its month, and in the amortization.
  const QColor normal = debts()->palette().color(QPalette::Text);
  const int row = rowOf(QString::fromStdString(m_info.GetDebt(first.debt, Cinfo::kDebtName).text()));
  // The debt list is checked only when the first short month is month 0; for a later month, only
  // the amortization grid below is checked.
  if (first.month == 0) {
    QVERIFY(debts()->item(row - 1, 6)->foreground().color() != normal);
  }
  // Picking the debt's row loads its amortization into gAmor, whose rows are indexed by month.
  debts()->setCurrentRow(row);
  emit debts()->rowPicked();
  auto* amor = child<Grid>("gAmor");
  QVERIFY(amor->item(first.month, 2)->foreground().color() != normal);
  QVERIFY(!amor->item(first.month, 2)->toolTip().isEmpty());
}

void TermsWindowsTest::dialogsAreNamedForScreenReaders() {
  // Every part of the terms is filled in so that the dialog's controls are all in use when names
  // and tab stops are checked.
  const DebtTerms terms{.rates = {{2028y / January, 0.2}},
                        .promo = Promotion{2027y / June, 0, false},
                        .minimum = PercentMinimum{0.02, 25, false},
                        .dueDay = 0};
  TermsDialog termsDialog(m_regional, m_boxes, QStringLiteral("Card"), 2027y / January, terms, {});
  QVERIFY(testkit::showActive(&termsDialog));
  // An empty list means every control in the dialog carries a name a screen reader can read.
  QCOMPARE(testkit::unnamedControls(&termsDialog), QStringList());
  // Tab reaches every part once; the tables are one stop each.
  const QStringList order = testkit::tabOrder(find<QGroupBox>(&termsDialog, "grpPromo"));
  // The rates table must be a single tab stop; the join prints the whole order when it is not.
  QVERIFY2(order.count(QStringLiteral("gRates")) == 1, qPrintable(order.join(' ')));
  for (const char* name : {"blkPromoUntil", "blkPromoRate", "btnAddRate", "blkPercent", "blkDueDay",
                           "OKButton", "CancelButton"}) {
    QVERIFY2(order.contains(QLatin1String(name)), name);
  }
  OneOffDialog oneOff(m_regional, m_boxes, 2027y / January, {});
  QVERIFY(testkit::showActive(&oneOff));
  QCOMPARE(testkit::unnamedControls(&oneOff), QStringList());
  // Escape is Cancel.
  QTest::keyClick(&oneOff, Qt::Key_Escape);
  QVERIFY(!oneOff.isVisible());
  QVERIFY(!oneOff.IsOK());
}

QTEST_MAIN(TermsWindowsTest)
#include "terms_windows_test.moc"
