/*
 * Drives the debt-free interview window through its five tabs with Qt Test. It checks captions and
 * navigation, how the extra-money boxes rewrite typed text, typing a start month after one click,
 * adding, refusing and deleting debts through the new-debt dialog, and writing the answers to a
 * plan file. Each test gets a fresh window from init, shown active so focus checks work, and a
 * cleared set of scripted message boxes, so shown() lists only that test's messages. Dialogs
 * opened by the Add button are handled by testkit::driveModals with a list of drive functions; the
 * Loan case shows one drive used per showing of the dialog.
 */
#include "planner/workspace/interview.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "planner/controls/edit_box.h"
#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/plan_record.h"
#include "planner/storage/plan_file.h"

using namespace torvane;

using controls::EditBox;
using controls::Message;
using testkit::find;

namespace {

// Fills the new-debt dialog and presses OK.
std::function<void(QDialog&)> enterDebt(const char* name, const char* balance, const char* pay,
                                        const char* rate) {
  // Captures the four pointers by value; callers pass string literals, which outlive the lambda,
  // so the drive can run later when the dialog actually opens.
  return [=](QDialog& dialog) {
    const char* boxes[] = {"blkName", "blkBalance", "blkPay", "blkRate"};
    const char* texts[] = {name, balance, pay, rate};
    // Sets each box's text directly instead of typing it, so the dialog's checks on OK read
    // exactly these strings, currency signs and percent signs included.
    for (int i = 0; i < 4; ++i) find<EditBox>(&dialog, boxes[i])->setText(QLatin1String(texts[i]));
    testkit::click(find<QPushButton>(&dialog, "OKButton"));
  };
}

}  // namespace

class InterviewTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void tabsHeadingsAndButtons();
  void extraMoneyBoxesRewriteThemselves_data();
  void extraMoneyBoxesRewriteThemselves();
  void enterWalksTheExtraMoneyBoxesThenNext();
  void oneClickLetsTheStartMonthBeTyped_data();
  void oneClickLetsTheStartMonthBeTyped();
  void debtsAreAddedCheckedAndDeleted();
  void buildInfoWritesTheAnswersAndSaves_data();
  void buildInfoWritesTheAnswersAndSaves();

 private:
  // Looks a widget up by object name anywhere under the window; T defaults to QWidget when the
  // type does not matter.
  template <class T = QWidget>
  T* child(const char* name) const {
    return find<T>(m_window.get(), name);
  }
  QTabWidget* tabs() const { return child<QTabWidget>("tabInter"); }
  // Clicks Add and hands the dialog it opens to the given drives; the result is what
  // testkit::driveModals returns.
  bool addDebt(const QList<std::function<void(QDialog&)>>& drives);

  // The expected texts such as $3,000.00 and -$50.00 assume this en_US regional setting.
  Regional m_regional{"en_US"};
  // Given to the window so messages it shows are recorded here and compared through shown()
  // instead of being displayed.
  testkit::ScriptedMessageBoxes m_boxes;
  std::unique_ptr<frmInterview> m_window;
};

void InterviewTest::init() {
  m_boxes.clear();
  m_window = std::make_unique<frmInterview>(m_regional, m_boxes);
  // The window must be shown and active, otherwise hasFocus and default-button checks would fail.
  QVERIFY(testkit::showActive(m_window.get()));
}

void InterviewTest::cleanup() {
  // Destroys the window so the next init starts from a fresh one.
  m_window.reset();
}

bool InterviewTest::addDebt(const QList<std::function<void(QDialog&)>>& drives) {
  return testkit::driveModals([&] { testkit::click(child<QPushButton>("btnAdd")); }, drives);
}

void InterviewTest::tabsHeadingsAndButtons() {
  QCOMPARE(m_window->windowTitle(), QStringLiteral("Debt-Free Interview"));
  const char* captions[] = {"Introduction", "Step 1 - Start Date", "Step 2 - Extra Money",
                            "Step 3 - List Debts", "Finished"};
  const char* headings[] = {"Introduction", "Start Date", "Extra Money", "List Debts", "Completed"};
  QCOMPARE(tabs()->count(), 5);
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(tabs()->tabText(i), QLatin1String(captions[i]));
    // The first QLabel found on each page is taken as its heading.
    QCOMPARE(tabs()->widget(i)->findChildren<QLabel*>().first()->text(),
             QLatin1String(headings[i]));
  }
  QVERIFY(child<QLabel>("labIntro")
              ->text()
              .endsWith(QStringLiteral("\n\nClick the NEXT button to proceed.")));

  auto* prev = child<QPushButton>("btnPrev");
  auto* next = child<QPushButton>("btnNext");
  QCOMPARE(tabs()->currentIndex(), 0);
  QVERIFY(!prev->isEnabled());
  // On opening, Next is both focused and the default button, and Complete stays off until a debt
  // is listed.
  QVERIFY(next->isDefault());
  QVERIFY(next->hasFocus());
  QVERIFY(!child<QPushButton>("btnComplete")->isEnabled());
  // Four clicks on Next reach the last tab, index 4; Prev becomes usable as soon as the first tab
  // is left.
  for (int i = 1; i < 5; ++i) {
    testkit::click(next);
    QCOMPARE(tabs()->currentIndex(), i);
    QVERIFY(prev->isEnabled());
  }
  // On the last tab there is nothing further, so Next is off.
  QVERIFY(!next->isEnabled());
  testkit::click(prev);
  // Coming back to the debts tab puts focus on Add and makes it the default.
  QCOMPARE(tabs()->currentIndex(), 3);
  QVERIFY(child<QPushButton>("btnAdd")->hasFocus());
  QVERIFY(child<QPushButton>("btnAdd")->isDefault());

  // The tabs stay centred when the window grows.
  m_window->resize(900, m_window->height());
  // The tab widget is kept horizontally centred: were it 600 wide, its x would have to be (900 -
  // 600) / 2 = 150.
  QCOMPARE(tabs()->x(), (900 - tabs()->width()) / 2);
}

void InterviewTest::extraMoneyBoxesRewriteThemselves_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("attackMoney");  // blkFM afterwards; it held $123.00 before
  // Income of 3000 rewrites itself as $3,000.00 and sets the attack money box to a tenth, $300.00.
  QTest::newRow("pay sets a tenth as attack money") << "blkIncome"
                                                    << "3000"
                                                    << "$3,000.00"
                                                    << "$300.00";
  // Currency text is read as a number: 2500.50 / 10 gives $250.05.
  QTest::newRow("pay in currency text") << "blkIncome"
                                        << "$2,500.50"
                                        << "$2,500.50"
                                        << "$250.05";
  // Income that is not a number shows $0.00 and leaves the attack money as it was.
  QTest::newRow("pay with letters") << "blkIncome"
                                    << "lots"
                                    << "$0.00"
                                    << "$123.00";
  QTest::newRow("attack money") << "blkFM"
                                << "75.5"
                                << "$75.50"
                                << "$75.50";
  QTest::newRow("attack money with letters") << "blkFM"
                                             << "x"
                                             << "$0.00"
                                             << "$0.00";
  QTest::newRow("growth plain") << "blkGRate"
                                << "5"
                                << "5%"
                                << "$123.00";
  QTest::newRow("growth small") << "blkGRate"
                                << "0.5"
                                << "0.5%"
                                << "$123.00";
  // Rounded to three decimals: 7.2545 drops its final 5 to 7.254, since 4 is even.
  QTest::newRow("growth rounded half even") << "blkGRate"
                                            << "7.2545"
                                            << "7.254%"
                                            << "$123.00";
  QTest::newRow("growth with percent") << "blkGRate"
                                       << "6.5%"
                                       << "6.5%"
                                       << "$123.00";
  // A percent sign does not make letters a number; the box falls back to 0%.
  QTest::newRow("growth not a number") << "blkGRate"
                                       << "abc%"
                                       << "0%"
                                       << "$123.00";
}

void InterviewTest::extraMoneyBoxesRewriteThemselves() {
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QString, attackMoney);
  tabs()->setCurrentIndex(2);
  auto* target = child<EditBox>(qPrintable(box));
  // Focusing the box before anything else so that typing into it and then leaving it counts as one
  // visit.
  QVERIFY(testkit::focusOn(target));
  auto* fm = child<EditBox>("blkFM");
  // Set after focusing the target, so the attack money column shows whether leaving the target
  // overwrote it.
  fm->setText(QStringLiteral("$123.00"));
  QVERIFY(testkit::typeInto(target, typed));
  // Moving focus away is what makes the box rewrite its text.
  QVERIFY(testkit::focusOn(child<QPushButton>("btnNext")));
  QCOMPARE(target->text(), shown);
  QCOMPARE(fm->text(), attackMoney);
}

void InterviewTest::enterWalksTheExtraMoneyBoxesThenNext() {
  // Two clicks reach the extra-money tab, which puts focus in the income box with btnNoBeep as
  // default.
  testkit::click(child<QPushButton>("btnNext"));
  testkit::click(child<QPushButton>("btnNext"));
  auto* income = child<EditBox>("blkIncome");
  QVERIFY(income->hasFocus());
  QVERIFY(child<QPushButton>("btnNoBeep")->isDefault());
  QTest::keyClicks(income, "4000");
  // Enter moves on to the attack money box, already filled with a tenth of 4000 and fully
  // selected, so typing would replace it.
  testkit::pressEnter();
  auto* fm = child<EditBox>("blkFM");
  QVERIFY(fm->hasFocus());
  QCOMPARE(fm->text(), QStringLiteral("$400.00"));
  QCOMPARE(fm->selectedText(), fm->text());
  // Enter moves on to the growth box, where Next becomes the default.
  testkit::pressEnter();
  QVERIFY(child<EditBox>("blkGRate")->hasFocus());
  QVERIFY(child<QPushButton>("btnNext")->isDefault());
  QTest::keyClicks(child<EditBox>("blkGRate"), "3");
  // Enter in the growth box now presses Next, landing on the debts tab and rewriting 3 as 3%.
  testkit::pressEnter();
  QCOMPARE(tabs()->currentIndex(), 3);
  QCOMPARE(child<EditBox>("blkGRate")->text(), QStringLiteral("3%"));
}

void InterviewTest::oneClickLetsTheStartMonthBeTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("at");  // where the click lands: the character it falls on
  QTest::newRow("on the month, with a blank") << "06 2027" << 0;
  QTest::newRow("on the month, with the separator") << "06/2027" << 1;
  QTest::newRow("on the year, digits only") << "062027" << 4;
  // An index of 12 is past the seven characters of 12/2026, so left(at) takes the whole text and
  // the click lands beyond it.
  QTest::newRow("past the text") << "06 2027" << 12;
}

void InterviewTest::oneClickLetsTheStartMonthBeTyped() {
  QFETCH(QString, typed);
  QFETCH(int, at);
  auto* start = child<controls::MonthPicker>("dtStart");
  // A known date makes the picker show 12/2026, the text the click position is measured on.
  start->setDate(QDate(2026, 12, 1));
  // One Next reaches the start-date tab, which focuses the picker.
  testkit::click(child<QPushButton>("btnNext"));
  QVERIFY(start->hasFocus());
  // One click on the month, as the instruction says, then the new date.
  const QFontMetrics metrics(start->font());
  // Starts 4 pixels in, adds the width of the first at characters and half a digit, so the click
  // falls in the middle of the character at index at; at 4 that is the 0 after 12/2.
  const int x = 4 + metrics.horizontalAdvance(QStringLiteral("12/2026").left(at)) +
                metrics.horizontalAdvance(QLatin1Char('0')) / 2;
  // The pointer lands on the picker's text, which takes the click.
  auto* text = start->findChild<QLineEdit*>();
  QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
  // Whatever layout is typed and wherever the click landed, the picker must end on June 2027.
  QTest::keyClicks(start, typed);
  QCOMPARE(start->date().month(), 6);
  QCOMPARE(start->date().year(), 2027);
}

void InterviewTest::debtsAreAddedCheckedAndDeleted() {
  tabs()->setCurrentIndex(3);
  auto* grid = child<controls::Grid>("grdDebts");
  auto* complete = child<QPushButton>("btnComplete");
  // The grid starts with a header row, row 0, and one empty row; columns 1 to 4 hold name,
  // balance, payment and rate.
  QCOMPARE(grid->rows(), 2);
  QCOMPARE(grid->cellText(0, 3), QStringLiteral("Monthly Payment"));

  // The first debt fills the empty row instead of adding one, so the count stays 2.
  QVERIFY(addDebt({enterDebt("Visa", "2000", "50", "7.25")}));
  QCOMPARE(grid->rows(), 2);
  // A payment typed as 50 is listed as -$50.00.
  const QStringList first = {"Visa", "$2,000.00", "-$50.00", "7.25%"};
  for (int col = 1; col <= 4; ++col) QCOMPARE(grid->cellText(1, col), first[col - 1]);
  QVERIFY(complete->isEnabled());

  // A payment below the interest is refused and the dialog comes back with the entry.
  QVERIFY(addDebt({enterDebt("Loan", "10000", "10", "18"), [](QDialog& dialog) {
                     // The second showing of the dialog still holds the refused entry, here its
                     // name.
                     QCOMPARE(find<EditBox>(&dialog, "blkName")->text(), QStringLiteral("Loan"));
                     enterDebt("Loan", "10000", "200", "18")(dialog);
                   }}));
  // A month's interest on 10000 at 18% is 150, so a payment of 10 is refused and 200 is accepted;
  // this message carries no title.
  QCOMPARE(m_boxes.shown(),
           QList<Message>{{.text = QStringLiteral("This debt will never be paid off.  The payment "
                                                  "must be greater than the interest payment.")}});
  // The accepted Loan is appended as a new row.
  QCOMPARE(grid->rows(), 3);
  QCOMPARE(grid->cellText(2, 1), QStringLiteral("Loan"));

  // A name listed already is refused in the dialog, which stays open for another.
  m_boxes.clear();
  QVERIFY(addDebt({[](QDialog& dialog) {
    enterDebt("Loan", "500", "50", "0")(dialog);
    // After the refusal the dialog is still open, so the drive has to cancel it itself.
    QVERIFY(dialog.isVisible());
    testkit::click(find<QPushButton>(&dialog, "CancelButton"));
  }}));
  QCOMPARE(m_boxes.shown(),
           QList<Message>({{.text = QStringLiteral("The plan has a debt named \"Loan\" already.  "
                                                   "Please give each debt a name of its own: "
                                                   "payments are recorded by the debt's name."),
                            .title = QStringLiteral("Error")}}));
  // The refused duplicate adds no row.
  QCOMPARE(grid->rows(), 3);

  grid->setCurrentRow(1);
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(grid->rows(), 2);
  // Deleting the Visa row moves Loan up into row 1.
  QCOMPARE(grid->cellText(1, 1), QStringLiteral("Loan"));
  QVERIFY(complete->isEnabled());

  // The last listed debt is emptied rather than removed, and Complete goes off.
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(grid->rows(), 2);
  for (int col = 1; col <= 4; ++col) QVERIFY(grid->cellText(1, col).isEmpty());
  QVERIFY(!complete->isEnabled());

  // The emptied row is filled again by the next debt.
  QVERIFY(addDebt({enterDebt("Card", "300", "25", "")}));
  QCOMPARE(grid->rows(), 2);
  // An empty rate is listed as 0%.
  QCOMPARE(grid->cellText(1, 4), QStringLiteral("0%"));
  QVERIFY(complete->isEnabled());
}

void InterviewTest::buildInfoWritesTheAnswersAndSaves_data() {
  QTest::addColumn<QString>("growth");
  QTest::addColumn<double>("stored");
  // Growth of 5 is stored as 0.05, while 0.5, being below one, is stored as it stands.
  QTest::newRow("whole per cent") << "5" << 0.05;
  QTest::newRow("below one is a fraction") << "0.5" << 0.5;
}

void InterviewTest::buildInfoWritesTheAnswersAndSaves() {
  QFETCH(QString, growth);
  QFETCH(double, stored);
  // Only the year and month of this date are checked once saved.
  child<controls::MonthPicker>("dtStart")->setDate(QDate(2027, 3, 14));
  tabs()->setCurrentIndex(2);
  QVERIFY(testkit::typeInto(child<EditBox>("blkIncome"), "3000"));
  QVERIFY(testkit::typeInto(child<EditBox>("blkGRate"), growth));
  tabs()->setCurrentIndex(3);
  // Currency and percent text is accepted as typed in the debt dialog.
  QVERIFY(addDebt({enterDebt("Visa", "$2,000.00", "50", "7.25%")}));
  // A name with a comma and a payment already negative; it is stored as -250, the same sign a
  // typed 50 gets as -50.
  QVERIFY(addDebt({enterDebt("Car, new", "8000", "-250", "3")}));
  tabs()->setCurrentIndex(4);
  testkit::click(child<QPushButton>("btnComplete"));
  QVERIFY(m_window->IsComplete());

  // The folder and the file in it are removed when the test ends.
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("tvpl.ifo").toStdString();
  Cinfo info;
  // Loading from the path before it exists is expected to give -2; the same object is then passed
  // to BuildInfo.
  QCOMPARE(LoadInfo(info, file), int16_t(-2));
  std::string why;
  // On failure BuildInfo fills why, which QVERIFY2 prints.
  QVERIFY2(m_window->BuildInfo(file, info, &why), why.c_str());

  Cinfo saved;
  QCOMPARE(LoadInfo(saved, file), int16_t(-1));
  QCOMPARE(saved.GetStartDate().year(), std::chrono::year(2027));
  QCOMPARE(saved.GetStartDate().month(), std::chrono::March);
  QCOMPARE(saved.GetIncome(), 3000.0);
  // The base attack money was set by the income box to a tenth of 3000.
  QCOMPARE(saved.GetFM(0, Cinfo::kFMBase, true).number(), 300.0);
  QCOMPARE(saved.GetFM(0, Cinfo::kFMGrowth, true).number(), stored);
  QCOMPARE(saved.GetFM(0, Cinfo::kFMBase, false).number(), 0.0);
  QCOMPARE(saved.GetDebtCount(), int16_t(2));
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtName).text(), std::string("Visa"));
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtBalance).number(), 2000.0);
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtPayment).number(), -50.0);
  // The rate typed as 7.25% is stored as the fraction 0.0725.
  QCOMPARE(saved.GetDebt(0, Cinfo::kDebtRate).number(), 0.0725);
  QCOMPARE(saved.GetDebt(1, Cinfo::kDebtName).text(), std::string("Car, new"));
  QCOMPARE(saved.GetDebt(1, Cinfo::kDebtPayment).number(), -250.0);
}

QTEST_MAIN(InterviewTest)
#include "interview_test.moc"
