/*
 * Drives the debt page widget through Qt Test. Each test gets a new page built over three
 * interest-free debts and shown active, with scripted message boxes that record every message and
 * give queued answers. Tests find widgets by object name, type into boxes and move the focus so
 * the page's focus-loss and Enter rules run. They then compare the shown text with the figures in
 * m_info, which the page edits in place. A change made straight to m_info shows only after
 * BuildDebtPage.
 */
#include "planner/workspace/debt_page.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>
#include <QToolButton>
#include <memory>

#include "planner/controls/edit_box.h"
#include "planner/controls/frame.h"
#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/slider.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/controls/twips.h"
#include "planner/controls/up_down.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/new_debt_dialog.h"

using namespace torvane;

using controls::Answer;
using controls::EditBox;
using controls::Grid;
using controls::Message;
using testkit::find;
using namespace std::chrono;

namespace {

// Interest-free debts, so every figure can be worked out by hand. In payoff order: Store (6
// months at its minimum), Visa (10), Car (12). Plan 1 adds 100 a month, Plan 2 nothing.
Cinfo threeDebts() {
  // Debts are added as Visa, Car, Store, so their record indices for GetDebt are 0, 1 and 2, while
  // the page lists Store first. Plan 2's base of zero means it pays only the minimums.
  Cinfo info;
  info.SetStartDate(2027y / September / 1d);
  info.SetIncome(4000);
  info.AddDebt("Visa", 1000, -100, 0);
  info.AddDebt("Car", 2400, -200, 0);
  info.AddDebt("Store", 300, -50, 0);
  info.SetFMbase(100, true);
  info.SetFMbase(0, false);
  return info;
}

// Returns the month after a "MMM yyyy" text; for example, "Aug 2028" gives "Sep 2028". The
// debt-free date is checked as the month after the last payoff.
QString nextMonth(const QString& month) {
  return QDate::fromString(month, QStringLiteral("MMM yyyy"))
      .addMonths(1)
      .toString(QStringLiteral("MMM yyyy"));
}

}  // namespace

class DebtPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void layoutCaptionsAndTooltips();
  void buildShowsThePlanInPayoffOrder();
  void oneDebtCountsWithoutSingular();
  void sliderAndArrowsWalkTheTimeline();
  void attackMoneyRowColours();
  void attackMoneyRowsPastTheTimelineAreBlank();
  void startDateMovesDatesNotAmounts();
  void planTabsKeepTheirOwnFigures();
  void resizeStretchesTheDebtList();
  void leavingABoxRewritesIt_data();
  void leavingABoxRewritesIt();
  void enterWalksTheDebtBoxesThenChanges();
  void changeChecksInOrder_data();
  void changeChecksInOrder();
  void deleteAsksAndKeepsTheLastDebt();
  void renameTakesTheDebtsPaymentsAlong();
  void addNewDebtShowsTheDialogAgainUntilPayable();
  void addNewDebtRefusedPastThePlanFileLimit();
  void takeHomePayRefreshesOnlyTheRatio();
  void growthRulesDifferByPlan_data();
  void growthRulesDifferByPlan();
  void attackMoneyOverrides_data();
  void attackMoneyOverrides();
  void rebuildUnderAnOpenBoxAddsNoOverride();
  void movingTheRowsUnderABoxWritesNothing_data();
  void movingTheRowsUnderABoxWritesNothing();
  void typingThenScrollingKeepsThePaymentTyped();
  void refusedPlanIsUndoneAndSaid();
  void unpayablePlanShowsNoFigures();
  void worksAsAMaximisedChildWindow();
  void theDebtListIsOneTabStop();
  void headingsGoThroughThePagesTranslation();

 private:
  template <class T>
  T* child(const char* name) const {
    return find<T>(m_page.get(), name);
  }
  EditBox* box(const char* name) const { return child<EditBox>(name); }
  QString text(const char* label) const { return child<QLabel>(label)->text(); }
  Grid* debts() const { return child<Grid>("gDebt"); }
  Grid* totals() const { return child<Grid>("gTotals"); }
  controls::Slider* slider() const { return child<controls::Slider>("sToday"); }
  void build(const Cinfo& info);
  void showTab(const char* tabs, int index);
  // Types into the box, then moves the focus on so its focus-loss rule runs.
  void enter(EditBox* target, const QString& typed);
  // Answers each showing of the new-debt dialog in turn.
  void fillNewDebt(const QList<QStringList>& entries);

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  Cinfo m_info;
  Cdyninfo m_dyn;
  std::unique_ptr<frmDebt> m_page;
};

void DebtPageTest::init() {
  // The boxes are cleared first so that shown() lists only this test's messages. A new page means
  // no focus, slider position or tab choice carries over from the last test.
  m_boxes.clear();
  m_page = std::make_unique<frmDebt>(m_regional, m_boxes);
  build(threeDebts());
  QVERIFY(testkit::showActive(m_page.get()));
}

void DebtPageTest::cleanup() {
  m_page.reset();
}

// The plan is copied into the fixture's own record before it goes to the page. Changes made
// through the page therefore land in m_info, where the tests read them.
void DebtPageTest::build(const Cinfo& info) {
  m_info = info;
  m_page->SetInfo(m_info, m_dyn);
  m_page->BuildDebtPage();
}

void DebtPageTest::showTab(const char* tabs, int index) {
  child<controls::TabControl>(tabs)->setCurrentIndex(index);
}

void DebtPageTest::enter(EditBox* target, const QString& typed) {
  QVERIFY(testkit::typeInto(target, typed));
  QVERIFY(testkit::focusOn(child<controls::MonthPicker>("sDate")));
}

// Clicking New runs the dialog modally and returns only once it closes. Answers therefore come
// from a 10 ms timer that waits until the dialog is the active modal window. The shared counter
// lets every tick know how many showings were already answered. When the list runs out, the timer
// rejects the dialog and deletes itself, so an empty list simply cancels the first showing.
void DebtPageTest::fillNewDebt(const QList<QStringList>& entries) {
  auto showing = std::make_shared<int>(0);
  auto* poll = new QTimer(m_page.get());
  connect(poll, &QTimer::timeout, poll, [poll, showing, entries] {
    auto* dialog = qobject_cast<frmNewDebt*>(QApplication::activeModalWidget());
    // Ticks that come before the dialog is active, or between one showing and the next, do
    // nothing.
    if (!dialog || QApplication::activeWindow() != dialog) return;
    if (*showing >= entries.size()) {
      dialog->reject();
      poll->deleteLater();
      return;
    }
    const QStringList& entry = entries[(*showing)++];
    const char* names[] = {"blkName", "blkBalance", "blkPay", "blkRate"};
    for (int i = 0; i < 4; ++i)
      QVERIFY(testkit::typeInto(find<EditBox>(dialog, names[i]), entry[i]));
    testkit::click(find<QPushButton>(dialog, "OKButton"));
  });
  poll->start(10);
}

void DebtPageTest::layoutCaptionsAndTooltips() {
  // 597 by 410 pixels is the smallest size of the page; the resize test measures back to it.
  QCOMPARE(m_page->minimumSize(), QSize(597, 410));
  const struct {
    const char* name;
    const char* caption;
    QRect twips;
  } frames[] = {{"Frame2", "Timeline", {0, 0, 8895, 975}},
                {"Frame4", "Accelerated Pay-Off", {0, 1080, 8895, 1815}},
                // The lower frames keep to the bottom edge: 3000 twips down at the design size.
                {"Frame1", "Extra Money", {0, 3015, 3135, 3135}},
                {"Frame3", "Debt", {3240, 3015, 5655, 3135}}};
  // Frame places and widths are written in twips and compared after twipsToPixels, so they are
  // checked at the pixel size the page shows.
  for (const auto& f : frames) {
    auto* frame = child<controls::Frame>(f.name);
    QCOMPARE(frame->title(), QString::fromLatin1(f.caption));
    QCOMPARE(frame->captionColor(), QColor(0, 0, 255));
    QCOMPARE(frame->geometry().topLeft(), QPoint(controls::twipsToPixels(f.twips.left()),
                                                 controls::twipsToPixels(f.twips.top())));
    QCOMPARE(frame->width(), controls::twipsToPixels(f.twips.width()));
  }
  auto* planTabs = child<controls::TabControl>("SSTab1");
  auto* debtTabs = child<controls::TabControl>("SSTab3");
  QCOMPARE(planTabs->tabText(1), QStringLiteral("Plan 2"));
  QCOMPARE(debtTabs->tabText(2), QStringLiteral("Amortization"));
  QCOMPARE(planTabs->currentIndex(), 0);
  QCOMPARE(debtTabs->currentIndex(), 0);

  const char* headings[] = {"Debt",          "Balance",      "Monthly Payment", "Annual Rate",
                            "Saved to Date", "This Payment", "Payoff Date"};
  // Column 0 is hidden, so the visible headings start at column 1, and headings[c - 1] lines them
  // up.
  for (int c = 1; c < 8; ++c)
    QCOMPARE(debts()->cellText(0, c), QString::fromLatin1(headings[c - 1]));
  QVERIFY(debts()->isColumnHidden(0));
  QCOMPARE(debts()->columnWidth(1), controls::twipsToPixels(1900));
  QCOMPARE(debts()->columnWidth(7), controls::twipsToPixels(1000));
  QCOMPARE(child<Grid>("gAmor")->cellText(0, 5), QStringLiteral("Balance"));

  const struct {
    const char* name;
    const char* tooltip;
  } tips[] = {
      {"gDebt",
       "Click on a debt to make it active.  View additional information from the Debt "
       "Information and Amortization tabs below."},
      {"btnNew", "Add a new debt.  All debts will be reorganized to show new payment plan."},
      {"sDate", "The Start Date is the date by which all pay-offs are calculated."},
      {"sToday",
       "The timeline allows you to move to a given payment.  Calculatoins in the Accelerated "
       "Pay-off reflect current debt."},
      {"SSTab1",
       "Plan 1 and 2 work independently of each other.  Use different Initial Attack Money "
       "values to see time difference of paying off debts."},
      {"blkBase2", "Extra money applied to your debt."},
      {"blkGrowth1", "Increase the Attack Money by this percent every 12 months."},
      {"blkFM2(4)",
       "Override the default Attack Money.  To return a payment to the original Attack Money "
       "value, clear field and press the Enter key."},
      {"blkBalance", "Balance of remaining debt."},
      {"blkPay", "Minimum required payment at time of balance."},
      {"blkRate", "Annual interest rate"},
      {"btnChange", "Apply changes to current debt."},
      {"btnDelete", "Delete selected debt"},
      {"gAmor", "Amortization chart of selected debt"}};
  for (const auto& t : tips)
    QCOMPARE(child<QWidget>(t.name)->toolTip(), QString::fromLatin1(t.tooltip));
  // Every caption on the debt tabs clears the row of tabs above it.
  auto* debtTabs3 = child<controls::TabControl>("SSTab3");
  // Each label on the three debt tab pages must start more than one pixel below the bottom of the
  // tab bar.
  const int tabsBottom = debtTabs3->findChild<QTabBar*>()->geometry().bottom();
  for (int page = 0; page < 3; ++page) {
    for (auto* caption : debtTabs3->page(page)->findChildren<QLabel*>())
      QVERIFY2(caption->y() > tabsBottom + 1, qPrintable(caption->text()));
  }
  QCOMPARE(box("blkName")->maxLength(), 20);
  QCOMPARE(box("blkFM1(0)")->maxLength(), 15);
  QCOMPARE(box("blkFM2(0)")->maxLength(), 0);
}

void DebtPageTest::buildShowsThePlanInPayoffOrder() {
  // A heading row plus one row per debt gives 4. The rows follow payoff order, not the order the
  // debts were added in.
  QCOMPARE(debts()->rows(), 4);
  const char* order[] = {"Store", "Visa", "Car"};
  for (int r = 1; r <= 3; ++r) QCOMPARE(debts()->cellText(r, 1), QString::fromLatin1(order[r - 1]));
  // Store: 50 + 100 Attack Money pays 300 off in its second month.
  QCOMPARE(debts()->cellText(1, 2), QStringLiteral("$300"));
  QCOMPARE(debts()->cellText(1, 3), QStringLiteral("$50.00"));
  QCOMPARE(debts()->cellText(1, 4), QStringLiteral("0.000%"));
  // This Payment is Store's minimum plus Plan 1's Attack Money, 50 + 100 = 150, because all extra
  // money goes to the first debt.
  QCOMPARE(debts()->cellText(1, 6), QStringLiteral("$150"));
  QCOMPARE(debts()->cellText(1, 7), QStringLiteral("Oct 2027"));
  // The totals are the balances 1000 + 2400 + 300 = 3,700 and the payments 50 + 100 + 200 + 100
  // Attack Money = 450.
  QCOMPARE(totals()->cellText(0, 1), QStringLiteral("3 Debts"));
  QCOMPARE(totals()->cellText(0, 2), QStringLiteral("$3,700"));
  QCOMPARE(totals()->cellText(0, 3), QStringLiteral("$450"));
  QCOMPARE(text("txtToday"), QStringLiteral("Sep 2027"));
  QCOMPARE(text("txtDebtNum"), QStringLiteral("3"));
  QCOMPARE(text("txtDFdate"), nextMonth(debts()->cellText(3, 7)));
  QCOMPARE(box("blkIncome")->text(), QStringLiteral("$4,000"));
  // The ratio uses only the minimum payments: 350 / 4000 = 8.75%. Attack Money is left out.
  QCOMPARE(text("txtRatio"), QStringLiteral("8.75%"));
  QCOMPARE(box("blkBase1")->text(), QStringLiteral("$100.00"));
  QCOMPARE(box("blkGrowth1")->text(), QStringLiteral("0.00%"));
  // The first debt in payoff order is selected, on both Debt tabs.
  QCOMPARE(box("blkName")->text(), QStringLiteral("Store"));
  QCOMPARE(box("blkPay")->text(), QStringLiteral("$50.00"));
  QCOMPARE(text("txtPayoff"), QStringLiteral("Oct 2027"));
  Grid* amor = child<Grid>("gAmor");
  // The grid holds a heading and Store's two payments. The first puts all 150 to principal, since
  // there is no interest, and the second leaves a balance of 0.
  QCOMPARE(amor->rows(), 3);
  QCOMPARE(amor->cellText(1, 1), QStringLiteral("1"));
  QCOMPARE(amor->cellText(1, 2), QStringLiteral("$150.00"));
  QCOMPARE(amor->cellText(1, 3), QStringLiteral("$150.00"));
  QCOMPARE(amor->cellText(1, 4), QStringLiteral("$0.00"));
  QCOMPARE(amor->cellText(2, 5), QStringLiteral("$0.00"));

  // Picking another row shows that debt.
  const QRect visa = debts()->visualItemRect(debts()->item(1, 1));
  QTest::mouseClick(debts()->viewport(), Qt::LeftButton, {}, visa.center());
  QCOMPARE(box("blkName")->text(), QStringLiteral("Visa"));
  QCOMPARE(text("txtDescrip"), QStringLiteral("Visa"));
}

void DebtPageTest::oneDebtCountsWithoutSingular() {
  Cinfo one;
  one.SetStartDate(2027y / January / 1d);
  one.AddDebt("Dentist", 900, -75, 0);
  build(one);
  QCOMPARE(totals()->cellText(0, 1), QStringLiteral("1 Debts"));
  // 900 at 75 a month takes 12 payments, January to December 2027, so the plan is debt-free in
  // January 2028.
  QCOMPARE(debts()->cellText(1, 7), QStringLiteral("Dec 2027"));
  QCOMPARE(text("txtDFdate"), QStringLiteral("Jan 2028"));
}

void DebtPageTest::sliderAndArrowsWalkTheTimeline() {
  controls::Slider* s = slider();
  // The slider runs from payment 1 up to the debt-free month. That is why txtDFdate is the start
  // month plus maximum - 1 months.
  QCOMPARE(s->minimum(), 1);
  QCOMPARE(s->value(), 1);
  const int lastPayment = s->maximum();
  QCOMPARE(text("txtDFdate"), QDate(2027, 9, 1).addMonths(lastPayment - 1).toString("MMM yyyy"));

  // The outer arrows of both pairs step the slider within its range.
  auto* right = find<controls::UpDown>(m_page.get(), "rightScroll");
  QToolButton* forward = nullptr;
  // Each up-down pair holds two arrow buttons; the one pointing right is the forward step.
  for (auto* arrow : right->findChildren<QToolButton*>())
    if (arrow->arrowType() == Qt::RightArrow) forward = arrow;
  testkit::click(forward);
  QCOMPARE(s->value(), 2);
  QCOMPARE(text("txtToday"), QStringLiteral("Oct 2027"));
  // At payment 2 Store still owes 300 - 150 = 150.
  QCOMPARE(debts()->cellText(1, 2), QStringLiteral("$150"));  // the balance before this payment

  s->setValue(lastPayment);
  // A forward click at the maximum leaves the slider there. In that last position every debt shows
  // Paid Off, with zero balances and zero totals.
  testkit::click(forward);
  QCOMPARE(s->value(), lastPayment);
  for (int r = 1; r <= 3; ++r) {
    QCOMPARE(debts()->cellText(r, 6), QStringLiteral("Paid Off"));
    QCOMPARE(debts()->cellText(r, 2), QStringLiteral("$0"));
  }
  QCOMPARE(totals()->cellText(0, 2), QStringLiteral("$0"));
  QCOMPARE(totals()->cellText(0, 3), QStringLiteral("$0"));

  s->setValue(1);
  auto* left = find<controls::UpDown>(m_page.get(), "leftScroll");
  for (auto* arrow : left->findChildren<QToolButton*>())
    if (arrow->arrowType() == Qt::LeftArrow) testkit::click(arrow);
  QCOMPARE(s->value(), 1);

  // Any edit brings the slider back to payment 1 and the rows to the top.
  s->setValue(6);
  QCOMPARE(child<QLabel>("txtPmt1(0)")->text(), QStringLiteral("6"));
  enter(box("blkBase1"), QStringLiteral("120"));
  QCOMPARE(s->value(), 1);
  QCOMPARE(text("txtToday"), QStringLiteral("Sep 2027"));
  QCOMPARE(child<QLabel>("txtPmt1(0)")->text(), QStringLiteral("1"));
}

void DebtPageTest::attackMoneyRowColours() {
  m_info.AddFM(2, 500, true, true);  // payment 3
  // The record was changed directly, so the page is rebuilt to show the new override.
  m_page->BuildDebtPage();
  slider()->setValue(3);
  QCOMPARE(child<QLabel>("txtPmt1(0)")->text(), QStringLiteral("3"));
  QCOMPARE(box("blkFM1(0)")->text(), QStringLiteral("$500.00"));
  const QPalette pal = m_page->palette();
  const struct {
    const char* pmt;
    const char* fm;
    QColor back;
    QColor text;
  } rows[] = {
      // The override stays red even at the slider's month; white on red is too faint to read
      // (4:1), so its text is dark.
      {"txtPmt1(0)", "blkFM1(0)", QColor(255, 0, 0), controls::readableOn(Qt::red, Qt::white)},
      {"txtPmt1(1)", "blkFM1(1)", pal.color(QPalette::Base), pal.color(QPalette::Text)},
  };
  for (const auto& r : rows) {
    QCOMPARE(child<QLabel>(r.pmt)->palette().color(QPalette::Window), r.back);
    QCOMPARE(child<QLabel>(r.pmt)->palette().color(QPalette::WindowText), r.text);
    QCOMPARE(box(r.fm)->palette().color(QPalette::Base), r.back);
    QCOMPARE(box(r.fm)->palette().color(QPalette::Text), r.text);
  }
  QVERIFY(controls::contrastRatio(Qt::red, rows[0].text) >= 4.5);
  // At slider 4, row 0 is payment 4. As the slider's month with no override, it takes the Button
  // colour.
  slider()->setValue(4);
  QCOMPARE(box("blkFM1(0)")->palette().color(QPalette::Base), pal.color(QPalette::Button));
}

void DebtPageTest::attackMoneyRowsPastTheTimelineAreBlank() {
  Cinfo shortPlan;
  shortPlan.SetStartDate(2027y / January / 1d);
  shortPlan.AddDebt("Phone", 300, -100, 0);  // three payments: slider 1..4
  build(shortPlan);
  // 300 at 100 a month is paid off in three payments, January to March. Both the slider and the
  // row scroll bar end at 4, the debt-free month.
  QCOMPARE(slider()->maximum(), 4);
  QCOMPARE(child<QScrollBar>("sFM1")->maximum(), 4);
  QCOMPARE(child<QLabel>("txtPmt1(3)")->text(), QStringLiteral("4"));
  QCOMPARE(child<QLabel>("txtPmt1(4)")->text(), QString());
  QCOMPARE(box("blkFM1(4)")->text(), QString());
  // A blank row is no month: leaving it empty changes nothing.
  enter(box("blkFM1(4)"), QString());
  // GetFMIndex holding only -1 means the plan has no override.
  QCOMPARE(m_info.GetFMIndex(true), std::vector<int16_t>{-1});  // no override at all
}

void DebtPageTest::startDateMovesDatesNotAmounts() {
  // The slider is left at 2 before the start date moves. The test checks that the position is kept
  // and that the balance and saved-to-date figures for it stay the same.
  slider()->setValue(2);
  const QString balance = debts()->cellText(2, 2);
  const QString saved = text("txtTsaved");
  child<controls::MonthPicker>("sDate")->setDate(QDate(2028, 1, 1));
  QCOMPARE(m_info.GetStartDate(), 2028y / January / 1d);
  // With a January 2028 start, payment 2 falls in February 2028, which is also the month Store is
  // paid off.
  QCOMPARE(text("txtToday"), QStringLiteral("Feb 2028"));
  QCOMPARE(debts()->cellText(1, 7), QStringLiteral("Feb 2028"));
  QCOMPARE(text("txtPayoff"), QStringLiteral("Feb 2028"));
  QCOMPARE(text("txtDFdate"), nextMonth(debts()->cellText(3, 7)));
  QCOMPARE(debts()->cellText(2, 2), balance);
  QCOMPARE(text("txtTsaved"), saved);
  QCOMPARE(slider()->value(), 2);
}

void DebtPageTest::planTabsKeepTheirOwnFigures() {
  const QString planOneFree = text("txtDFdate");
  QVERIFY(m_page->GetPlan());
  // Plan 1's rows are scrolled to 3 before the tab changes. Coming back later shows that each plan
  // keeps its own row position.
  child<QScrollBar>("sFM1")->setValue(3);
  showTab("SSTab1", 1);
  QVERIFY(!m_page->GetPlan());
  // Without Attack Money the debts take longer.
  QVERIFY(QDate::fromString(text("txtDFdate"), "MMM yyyy") >
          QDate::fromString(planOneFree, "MMM yyyy"));
  QCOMPARE(box("blkBase2")->text(), QStringLiteral("$0.00"));
  QCOMPARE(child<QLabel>("txtPmt2(0)")->text(), QStringLiteral("1"));
  // Plan 2 has no Attack Money, so Store's payment is just its 50 minimum.
  QCOMPARE(debts()->cellText(1, 6), QStringLiteral("$50"));
  showTab("SSTab1", 0);
  QVERIFY(m_page->GetPlan());
  QCOMPARE(text("txtDFdate"), planOneFree);
  QCOMPARE(child<QLabel>("txtPmt1(0)")->text(), QStringLiteral("3"));
}

void DebtPageTest::resizeStretchesTheDebtList() {
  m_page->resize(700, 600);
  // At 700 by 600 the lower frames sit 209 pixels above the bottom edge. The debt list grows by
  // the extra height in twips: 600 pixels are 9000 twips, so 1095 + 9000 - 6150 = 3945 twips.
  // Frame1 keeps its design width.
  QCOMPARE(child<QWidget>("Frame1")->y(), 600 - 209);
  QCOMPARE(child<QWidget>("Frame3")->y(), 600 - 209);
  QCOMPARE(child<QWidget>("Frame4")->height(), 121 + 600 - 405);
  QCOMPARE(debts()->height(), controls::twipsToPixels(1095 + 600 * 15 - 6150));
  QCOMPARE(child<QWidget>("Frame1")->width(), controls::twipsToPixels(3135));
  m_page->resize(m_page->minimumSize());
  // Back at the smallest size, Frame4 returns to 121 pixels and the debt list to 73.
  QCOMPARE(child<QWidget>("Frame4")->height(), 121);
  QCOMPARE(debts()->height(), 73);
}

void DebtPageTest::leavingABoxRewritesIt_data() {
  // Leaving a box reads balance and payment as currency: letters give 0 and parentheses give a
  // negative. The rate is shown as a percent rounded to three decimals, with or without a typed
  // sign. The description is left exactly as typed, spaces included.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("balance") << "blkBalance"
                           << "1000"
                           << "$1,000.00";
  QTest::newRow("balance, letters") << "blkBalance"
                                    << "abc"
                                    << "$0.00";
  QTest::newRow("payment, currency text") << "blkPay"
                                          << "($12.50)"
                                          << "-$12.50";
  QTest::newRow("rate, number") << "blkRate"
                                << "18"
                                << "18%";
  QTest::newRow("rate, rounded") << "blkRate"
                                 << "18.12345"
                                 << "18.123%";
  QTest::newRow("rate, with sign") << "blkRate"
                                   << "18.5%"
                                   << "18.5%";
  QTest::newRow("rate, letters") << "blkRate"
                                 << "abc"
                                 << "0%";
  QTest::newRow("rate, letters with sign") << "blkRate"
                                           << "abc%"
                                           << "0%";
  QTest::newRow("description, no rule") << "blkName"
                                        << " x "
                                        << " x ";
}

void DebtPageTest::leavingABoxRewritesIt() {
  QFETCH(QString, name);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  // The debt boxes are on the second page of SSTab3. The focus moves to another debt box so that
  // the box under test loses the focus and rewrites itself.
  showTab("SSTab3", 1);
  EditBox* target = box(name.toLatin1().constData());
  QVERIFY(testkit::typeInto(target, typed));
  QVERIFY(testkit::focusOn(box(name == "blkName" ? "blkRate" : "blkName")));
  QCOMPARE(target->text(), shown);
}

void DebtPageTest::enterWalksTheDebtBoxesThenChanges() {
  showTab("SSTab3", 1);
  // A real click into the description box selects it for overtyping.
  QTest::mouseClick(box("blkName"), Qt::LeftButton, {}, box("blkName")->rect().center());
  // A real mouse click selects the whole description, so the keys that follow replace "Store"
  // rather than add to it.
  QCOMPARE(box("blkName")->selectedText(), QStringLiteral("Store"));
  QTest::keyClicks(box("blkName"), QStringLiteral("Shop"));
  testkit::pressEnter();
  // Enter moves from description to balance, payment and rate, and the balance box is rewritten
  // when the focus leaves it.
  QVERIFY(box("blkBalance")->hasFocus());
  QTest::keyClicks(box("blkBalance"), QStringLiteral("600"));
  testkit::pressEnter();
  QVERIFY(box("blkPay")->hasFocus());
  QCOMPARE(box("blkBalance")->text(), QStringLiteral("$600.00"));
  QTest::keyClicks(box("blkPay"), QStringLiteral("150"));
  testkit::pressEnter();
  QVERIFY(box("blkRate")->hasFocus());
  QTest::keyClicks(box("blkRate"), QStringLiteral("18"));
  testkit::pressEnter();  // presses Change
  QVERIFY(m_boxes.shown().isEmpty());
  // Store is record 2 because it was added third. The payment is stored as -150 and the 18 typed
  // as a rate is stored as 0.18.
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), "Shop");
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtBalance).number(), 600);
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtPayment).number(), -150);
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtRate).number(), 0.18);
  QCOMPARE(box("blkPay")->text(), QStringLiteral("$150.00"));
  QCOMPARE(box("blkRate")->text(), QStringLiteral("18.000%"));
}

void DebtPageTest::changeChecksInOrder_data() {
  // Each failing row breaks one rule: no description, a balance of 0, or a payment not above the
  // month's interest. Passing rows store the rate as a fraction, with "x%" read as 0.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("balance");
  QTest::addColumn<QString>("pay");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("title");
  QTest::addColumn<double>("storedRate");
  const QString never = QStringLiteral(
      "This debt will never be paid off.  The payment must be greater than the interest "
      "payment.");
  QTest::newRow("no description") << ""
                                  << "100"
                                  << "10"
                                  << "5"
                                  << "Please provide a Debt "
                                     "Description."
                                  << "Error" << 0.0;
  QTest::newRow("balance zero") << "A"
                                << "0"
                                << "10"
                                << "5"
                                << "Balance must be a number greater than 0"
                                << "Error" << 0.0;
  // 12,000 at 12 %: 120 a month is exactly the interest.
  QTest::newRow("payment equals interest") << "A"
                                           << "12000"
                                           << "120"
                                           << "12" << never << "Marlowen" << 0.0;
  QTest::newRow("payment below interest") << "A"
                                          << "12000"
                                          << "100"
                                          << "12" << never << "Marlowen" << 0.0;
  QTest::newRow("rate with sign") << "A"
                                  << "1000"
                                  << "50"
                                  << "18.5%"
                                  << ""
                                  << "" << 0.185;
  QTest::newRow("unreadable rate counts as 0%") << "A"
                                                << "1000"
                                                << "50"
                                                << "x%"
                                                << ""
                                                << "" << 0.0;
}

void DebtPageTest::changeChecksInOrder() {
  QFETCH(QString, name);
  QFETCH(QString, balance);
  QFETCH(QString, pay);
  QFETCH(QString, rate);
  QFETCH(QString, message);
  QFETCH(QString, title);
  QFETCH(double, storedRate);
  showTab("SSTab3", 1);
  box("blkName")->setText(name);
  box("blkBalance")->setText(balance);
  box("blkPay")->setText(pay);
  box("blkRate")->setText(rate);
  const Cinfo before = m_info;
  testkit::click(child<QPushButton>("btnChange"));
  if (message.isEmpty()) {
    QVERIFY(m_boxes.shown().isEmpty());
    // An accepted change keeps Store's payment of 50, stored as -50, and stores the rate from the
    // row.
    QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtRate).number(), storedRate);
    QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtPayment).number(), -50);
    return;
  }
  QCOMPARE(m_boxes.shown(), QList<Message>({{.text = message, .title = title}}));
  // A refused change leaves Store's name and its balance of 300 as they were.
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), before.GetDebt(2, Cinfo::kDebtName).text());
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtBalance).number(), 300);
  if (title == QLatin1String("Marlowen"))
    QCOMPARE(box("blkPay")->text(), QStringLiteral("-") + pay);
}

void DebtPageTest::renameTakesTheDebtsPaymentsAlong() {
  QTemporaryDir dir;
  const std::filesystem::path log = dir.filePath(QStringLiteral("payments.sqlite")).toStdString();
  m_page->SetPaymentLog(log);
  showTab("SSTab3", 1);
  const auto rename = [&](const QString& name, std::optional<Answer> answer) {
    m_boxes.clear();
    if (answer) m_boxes.answerNext(*answer);
    box("blkName")->setText(name);
    testkit::click(child<QPushButton>("btnChange"));
  };
  // No log yet: nothing is asked, and no log is made.
  rename(QStringLiteral("Store card"), std::nullopt);
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(!std::filesystem::exists(log));
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), std::string("Store card"));

  // Two payments are recorded under "Store card". Renaming now asks first, and No keeps both the
  // old name and the payments under it.
  PaymentLog(log).addAll({{"Store card", "2027-01", 5000, {}, {}}, {"Store card", "2027-02", 5000, {}, {}}});
  rename(QStringLiteral("Store"), Answer::No);
  QCOMPARE(m_boxes.shown().size(), qsizetype(1));
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Rename Debt"));
  QVERIFY(m_boxes.shown()[0].text.startsWith(QStringLiteral("\"Store card\" has 2 recorded payments.")));
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), std::string("Store card"));
  QCOMPARE(PaymentLog(log).countFor("Store card"), 2);

  // Answering Yes renames the debt and moves its payments to the new name.
  rename(QStringLiteral("Store"), Answer::Yes);
  QCOMPARE(m_info.GetDebt(2, Cinfo::kDebtName).text(), std::string("Store"));
  QCOMPARE(PaymentLog(log).countFor("Store"), 2);
  QCOMPARE(PaymentLog(log).countFor("Store card"), 0);

  // A plan that already holds two debts named "Store": renaming one leaves the payments, which
  // could be either's, where they are, without asking.
  const auto named = [&](const std::string& name) {
    int count = 0;
    for (int16_t d = 0; d < m_info.GetDebtCount(); ++d)
      count += m_info.GetDebt(d, Cinfo::kDebtName).text() == name;
    return count;
  };
  Cinfo twins = m_info;
  twins.AddDebt("Store", 100, -10, 0);
  build(twins);
  showTab("SSTab3", 1);
  rename(QStringLiteral("Shop"), std::nullopt);
  QVERIFY(m_boxes.shown().isEmpty());
  QCOMPARE(named("Shop"), 1);
  QCOMPARE(named("Store"), 1);
  QCOMPARE(PaymentLog(log).countFor("Store"), 2);
}

void DebtPageTest::deleteAsksAndKeepsTheLastDebt() {
  showTab("SSTab3", 1);
  // Delete asks a Yes/No question naming the selected debt. No leaves all three debts.
  m_boxes.answerNext(Answer::No);
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(m_boxes.shown().last(), Message({.text = QStringLiteral("Delete \"Store\"?"),
                                            .title = QStringLiteral("Delete Debt"),
                                            .buttons = Message::Buttons::YesNo}));
  QCOMPARE(m_info.GetDebtCount(), 3);

  m_boxes.answerNext(Answer::Yes);
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(m_info.GetDebtCount(), 2);
  // After one deletion the grid holds a heading and two debt rows.
  QCOMPARE(debts()->rows(), 3);
  // The position of Store (2) is gone; the row that is current stays selected.
  QVERIFY(!box("blkName")->text().isEmpty());
  m_boxes.answerNext(Answer::Yes);
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(m_info.GetDebtCount(), 1);
  // Clearing first makes last() this attempt's message. A queued Yes still does not delete the
  // only debt left, and the refusal has no title.
  m_boxes.clear();
  m_boxes.answerNext(Answer::Yes);
  testkit::click(child<QPushButton>("btnDelete"));
  QCOMPARE(m_info.GetDebtCount(), 1);
  QCOMPARE(m_boxes.shown().last(), Message({.text = QStringLiteral("Can not delete last debt.")}));
  QCOMPARE(totals()->cellText(0, 1), QStringLiteral("1 Debts"));
}

void DebtPageTest::addNewDebtShowsTheDialogAgainUntilPayable() {
  // First a payment below the interest, then the same debt payable; the dialog's 150 % rate
  // arrives as 1.5 and is read as 1.5 %.
  fillNewDebt({{"Loan", "12000", "100", "12"}, {"Loan", "12000", "300", "150"}});
  testkit::click(child<QPushButton>("btnNew"));
  QCOMPARE(m_boxes.shown(),
           QList<Message>({{.text = QStringLiteral("This debt will never be paid off.  The "
                                                   "payment must be greater than the interest "
                                                   "payment.")}}));
  // The first entry is refused with one message and the dialog shows again. The second entry is
  // kept as record 3, with its payment stored as -300.
  QCOMPARE(m_info.GetDebtCount(), 4);
  QCOMPARE(m_info.GetDebt(3, Cinfo::kDebtName).text(), "Loan");
  QCOMPARE(m_info.GetDebt(3, Cinfo::kDebtPayment).number(), -300);
  QCOMPARE(m_info.GetDebt(3, Cinfo::kDebtRate).number(), 0.015);
  QCOMPARE(totals()->cellText(0, 1), QStringLiteral("4 Debts"));

  // Cancel adds nothing.
  fillNewDebt({});
  testkit::click(child<QPushButton>("btnNew"));
  QCOMPARE(m_info.GetDebtCount(), 4);
}

void DebtPageTest::addNewDebtRefusedPastThePlanFileLimit() {
  Cinfo full = threeDebts();
  while (full.GetDebtCount() < kMaxDebts) full.AddDebt("More", 100, -10, 0);
  build(full);
  QCOMPARE(kMaxDebts, 236);
  testkit::click(child<QPushButton>("btnNew"));
  QCOMPARE(m_boxes.shown(),
           QList<Message>({{.text = QStringLiteral("A plan holds at most 236 debts.  Delete a "
                                                   "debt before adding another."),
                            .title = QStringLiteral("Error")}}));
  QCOMPARE(m_info.GetDebtCount(), 236);
}

void DebtPageTest::takeHomePayRefreshesOnlyTheRatio() {
  slider()->setValue(2);
  // Enter on take-home pay keeps the focus and rounds 2500.75 to 2501. The ratio becomes 350 /
  // 2501 = 13.99%. The slider staying at 2 shows the page was not rebuilt.
  QVERIFY(testkit::typeInto(box("blkIncome"), QStringLiteral("2500.75")));
  testkit::pressEnter();
  QVERIFY(box("blkIncome")->hasFocus());
  QCOMPARE(box("blkIncome")->text(), QStringLiteral("$2,501"));
  QCOMPARE(m_info.GetIncome(), 2501);
  QCOMPARE(text("txtRatio"), QStringLiteral("13.99%"));
  QCOMPARE(slider()->value(), 2);  // no rebuild
  enter(box("blkIncome"), QStringLiteral("pay"));
  QCOMPARE(box("blkIncome")->text(), QStringLiteral("$0"));
  QCOMPARE(m_info.GetIncome(), 0);
}

void DebtPageTest::growthRulesDifferByPlan_data() {
  // Plan 1 reads both "6" and "6%" as 6%, and "0.5" as 50%. Text equal to the current 0.00% value,
  // with or without a sign, and letters store nothing and cause no rebuild. Plan 2 throws away a
  // value typed with a sign but takes a plain number.
  QTest::addColumn<int>("plan");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<double>("growth");
  QTest::addColumn<bool>("rebuilt");
  QTest::addColumn<QString>("shown");  // in the box afterwards
  QTest::newRow("Plan 1, with sign") << 1 << "6%" << 0.06 << true << "6.00%";
  QTest::newRow("Plan 1, plain") << 1 << "6" << 0.06 << true << "6.00%";
  QTest::newRow("Plan 1, fraction") << 1 << "0.5" << 0.5 << true << "50.00%";
  QTest::newRow("Plan 1, unchanged") << 1 << "0.00%" << 0.0 << false << "0.00%";
  QTest::newRow("Plan 1, unchanged without sign") << 1 << "0.00" << 0.0 << false << "0.00%";
  QTest::newRow("Plan 1, letters") << 1 << "abc" << 0.0 << false << "0.00%";
  QTest::newRow("Plan 2, with sign discarded") << 2 << "6%" << 0.0 << false << "0.00%";
  QTest::newRow("Plan 2, plain") << 2 << "6" << 0.06 << true << "6.00%";
}

void DebtPageTest::growthRulesDifferByPlan() {
  QFETCH(int, plan);
  QFETCH(QString, typed);
  QFETCH(double, growth);
  QFETCH(bool, rebuilt);
  QFETCH(QString, shown);
  showTab("SSTab1", plan - 1);
  slider()->setValue(2);  // a rebuild brings it back to 1
  const bool planOne = plan == 1;
  EditBox* target = box(planOne ? "blkGrowth1" : "blkGrowth2");
  QVERIFY(testkit::typeInto(target, typed));
  testkit::pressEnter();
  QVERIFY(target->hasFocus());
  QCOMPARE(m_info.GetFM(0, Cinfo::kFMGrowth, planOne).number(), growth);
  // A rebuild is detected by the slider being back at 1.
  QCOMPARE(slider()->value() == 1, rebuilt);
  QCOMPARE(target->text(), shown);
  QVERIFY(m_boxes.shown().isEmpty());
}

void DebtPageTest::attackMoneyOverrides_data() {
  // Plan 1 stores a negative override as positive, while Plan 2 keeps the sign. Unchanged text and
  // letters store no override.
  QTest::addColumn<int>("plan");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("overridden");
  QTest::addColumn<double>("amount");
  QTest::newRow("Plan 1, negative made positive") << 1 << "-50" << true << 50.0;
  QTest::newRow("Plan 2, negative kept") << 2 << "-50" << true << -50.0;
  QTest::newRow("Plan 1, unchanged") << 1 << "$100.00" << false << 0.0;
  QTest::newRow("Plan 1, letters") << 1 << "lots" << false << 0.0;
}

void DebtPageTest::attackMoneyOverrides() {
  QFETCH(int, plan);
  QFETCH(QString, typed);
  QFETCH(bool, overridden);
  QFETCH(double, amount);
  const bool planOne = plan == 1;
  if (!planOne) {
    // Plan 2's base is set to 100 as well, so in both plans a cleared row falls back to $100.00.
    m_info.SetFMbase(100, false);
    showTab("SSTab1", 1);
  }
  const QByteArray row = QStringLiteral("blkFM%1(1)").arg(plan).toLatin1();
  QVERIFY(testkit::typeInto(box(row.constData()), typed));
  testkit::pressEnter();
  // IsFMOverride gives the position of the override entry for payment index 1, or -1 if there is
  // none. That position is then used to read the amount.
  const int16_t at = m_info.IsFMOverride(1, planOne);
  QCOMPARE(at != -1, overridden);
  if (overridden) {
    QCOMPARE(m_info.GetFM(at, Cinfo::kFMAmount, planOne).number(), amount);
    // Plan 1 keeps the focus; Plan 2 moves down a row.
    const QByteArray next = QStringLiteral("blkFM%1(%2)").arg(plan).arg(planOne ? 1 : 2).toLatin1();
    QVERIFY(box(next.constData())->hasFocus());
    // Clearing the row removes the override again.
    QVERIFY(testkit::typeInto(box(row.constData()), QString()));
    testkit::pressEnter();
    QCOMPARE(m_info.IsFMOverride(1, planOne), -1);
    QCOMPARE(box(row.constData())->text(), QStringLiteral("$100.00"));
  } else {
    QCOMPARE(box(row.constData())->text(), QStringLiteral("$100.00"));
  }
}

void DebtPageTest::rebuildUnderAnOpenBoxAddsNoOverride() {
  // The box has the focus when a rebuild writes 250 into it. Leaving afterwards must not store the
  // rebuilt text as an override, because nothing was typed.
  QVERIFY(testkit::focusOn(box("blkFM1(0)")));
  // Another window changes the plan and rebuilds the page while the user is in the box.
  m_info.SetFMbase(250, true);
  m_page->BuildDebtPage();
  QCOMPARE(box("blkFM1(0)")->text(), QStringLiteral("$250.00"));
  QVERIFY(testkit::focusOn(child<controls::MonthPicker>("sDate")));
  QCOMPARE(m_info.IsFMOverride(0, true), -1);
}

namespace {

// Moves the Attack Money rows the way a person does while a row box keeps the focus.
using RowMove = std::function<void(QWidget* page)>;

// Finds the button of an up-down pair whose arrow points the given way.
QToolButton* arrow(QWidget* page, const char* pair, Qt::ArrowType type) {
  for (auto* button : find<controls::UpDown>(page, pair)->findChildren<QToolButton*>())
    if (button->arrowType() == type) return button;
  qFatal("no arrow");
}

// Clicks 4 pixels above the bar's bottom edge, where its down arrow sits.
void clickScrollBarDown(QWidget* page) {
  auto* bar = find<QScrollBar>(page, "sFM1");
  // The down arrow sits at the bar's foot.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
}

// One notch of the wheel: towards the user (down a scroll bar) or away (up a slider's values).
void wheel(QWidget* target, int delta) {
  // A delta of 120 is one wheel notch in Qt. The event is sent straight to the target at its
  // centre.
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

}  // namespace

void DebtPageTest::movingTheRowsUnderABoxWritesNothing_data() {
  // Each row of data moves the Attack Money rows in a different way while a row box keeps the
  // focus.
  QTest::addColumn<RowMove>("move");
  QTest::newRow("scroll bar arrow") << RowMove(clickScrollBarDown);
  QTest::newRow("scroll bar arrow twice") << RowMove([](QWidget* page) {
    clickScrollBarDown(page);
    clickScrollBarDown(page);
  });
  QTest::newRow("timeline arrow") << RowMove([](QWidget* page) {
    QTest::mouseClick(arrow(page, "rightScroll", Qt::RightArrow), Qt::LeftButton);
  });
  QTest::newRow("timeline arrows there and back") << RowMove([](QWidget* page) {
    QTest::mouseClick(arrow(page, "rightScroll", Qt::RightArrow), Qt::LeftButton);
    QTest::mouseClick(arrow(page, "rightScroll", Qt::RightArrow), Qt::LeftButton);
    QTest::mouseClick(arrow(page, "leftScroll", Qt::LeftArrow), Qt::LeftButton);
  });
  QTest::newRow("slider dragged") << RowMove([](QWidget* page) {
    auto* s = find<controls::Slider>(page, "sToday");
    // Setting the position between slider-down and slider-up acts like a drag, not a direct
    // setValue.
    s->setSliderDown(true);
    s->setSliderPosition(3);
    s->setSliderDown(false);
  });
  QTest::newRow("slider keys") << RowMove([](QWidget* page) {
    auto* s = find<controls::Slider>(page, "sToday");
    QTest::keyClick(s, Qt::Key_Right);
    QTest::keyClick(s, Qt::Key_End);
  });
  QTest::newRow("wheel on the scroll bar")
      << RowMove([](QWidget* page) { wheel(find<QScrollBar>(page, "sFM1"), -120); });
  QTest::newRow("wheel on the slider")
      << RowMove([](QWidget* page) { wheel(find<controls::Slider>(page, "sToday"), 120); });
}

void DebtPageTest::movingTheRowsUnderABoxWritesNothing() {
  QFETCH(RowMove, move);
  // Every row shows a different amount: payment 2 is overridden, payment 3 is not.
  m_info.AddFM(1, 300, true, true);
  QTemporaryDir folder;
  QVERIFY(SaveInfo(m_info, (folder.path() + QStringLiteral("/tvpl.ifo")).toStdString()));
  QVERIFY(!m_info.IsUpdated());
  m_page->BuildDebtPage();
  // Every one of the five row boxes gets its turn, each starting from slider 1 and scroll position
  // 1.
  for (int k = 0; k < 5; ++k) {
    // Into each row's box with a click, then the rows move, then the user goes elsewhere.
    slider()->setValue(1);
    child<QScrollBar>("sFM1")->setValue(1);
    EditBox* fm = box(QStringLiteral("blkFM1(%1)").arg(k).toLatin1().constData());
    QTest::mouseClick(fm, Qt::LeftButton);
    QVERIFY(fm->hasFocus());
    move(m_page.get());
    QVERIFY(fm->hasFocus());
    // The move must really shift the rows, or the box would still sit over the payment it started
    // on.
    QVERIFY(child<QLabel>("txtPmt1(0)")->text() != QStringLiteral("1"));
    QTest::mouseClick(box("blkBase1"), Qt::LeftButton);
    QVERIFY(!fm->hasFocus());
  }
  // Pending events are handled first so that any deferred write lands before the checks.
  QCoreApplication::processEvents();
  QCOMPARE(m_info.GetFMIndex(true), std::vector<int16_t>{1});
  QCOMPARE(m_info.GetFM(0, Cinfo::kFMAmount, true).number(), 300.0);
  QVERIFY(!m_info.IsUpdated());
}

void DebtPageTest::typingThenScrollingKeepsThePaymentTyped() {
  // What was typed belongs to the payment it was typed for, wherever the rows go before the
  // user leaves the box.
  EditBox* fm = box("blkFM1(1)");
  QTest::mouseClick(fm, Qt::LeftButton);
  QTest::keyClicks(fm, QStringLiteral("700"));
  clickScrollBarDown(m_page.get());
  // QTRY_COMPARE waits for a write that may arrive after the scroll. The 700 goes to payment index
  // 1, the one the row showed while typing, and leaving the box adds no second override.
  QTRY_COMPARE(m_info.GetFMIndex(true), std::vector<int16_t>{1});
  QCOMPARE(m_info.GetFM(0, Cinfo::kFMAmount, true).number(), 700.0);
  QTest::mouseClick(box("blkBase1"), Qt::LeftButton);
  QCOMPARE(m_info.GetFMIndex(true), std::vector<int16_t>{1});
}

void DebtPageTest::refusedPlanIsUndoneAndSaid() {
  showTab("SSTab1", 1);
  const QString freeDate = text("txtDFdate");
  const QString balance = totals()->cellText(0, 2);
  // Taking 400 a month away from the debts in Plan 2 leaves one unpaid.
  QVERIFY(testkit::typeInto(box("blkFM2(0)"), QStringLiteral("-400")));
  testkit::pressEnter();
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Error"));
  QVERIFY(m_boxes.shown()[0].text.endsWith(QStringLiteral("The change was not made.")));
  // The refused override is not stored, and the debt-free date, total balance and box are back at
  // their earlier values.
  QCOMPARE(m_info.IsFMOverride(0, false), -1);
  QCOMPARE(text("txtDFdate"), freeDate);
  QCOMPARE(totals()->cellText(0, 2), balance);
  QCOMPARE(box("blkFM2(0)")->text(), QStringLiteral("$0.00"));
}

void DebtPageTest::unpayablePlanShowsNoFigures() {
  // What a new plan file holds before the interview: one debt that is never paid off.
  Cinfo placeholder;
  placeholder.SetStartDate(2027y / January / 1d);
  placeholder.AddDebt("Debt", 0, 0, 0);
  m_info = placeholder;
  // BuildDebtPage returns false for a plan that is never paid off and shows one error message.
  QVERIFY(!m_page->BuildDebtPage());
  QCOMPARE(m_boxes.shown().size(), 1);
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Error"));
  // Only the heading row is left, the figures and boxes are blank, and Change is disabled.
  QCOMPARE(debts()->rows(), 1);
  QCOMPARE(totals()->cellText(0, 1), QString());
  QCOMPARE(text("txtDFdate"), QString());
  QCOMPARE(box("blkName")->text(), QString());
  QVERIFY(!child<QPushButton>("btnChange")->isEnabled());
  QCOMPARE(child<QLabel>("txtPmt1(0)")->text(), QString());
  // Moving the timeline or the start date shows nothing old either.
  child<controls::MonthPicker>("sDate")->setDate(QDate(2028, 3, 1));
  QCOMPARE(text("txtToday"), QString());
}

void DebtPageTest::theDebtListIsOneTabStop() {
  // Into the list with a click on the second debt, then Tab leaves it at once.
  const QRect visa = debts()->visualItemRect(debts()->item(1, 1));
  QTest::mouseClick(debts()->viewport(), Qt::LeftButton, {}, visa.center());
  QVERIFY(debts()->hasFocus());
  QTest::keyClick(debts(), Qt::Key_Tab);
  QVERIFY(!debts()->hasFocus());
  QCOMPARE(box("blkName")->text(), QStringLiteral("Visa"));
  // Back into it, the arrows move between the debts.
  QVERIFY(testkit::focusOn(debts()));
  QTest::keyClick(debts(), Qt::Key_Down);
  QCOMPARE(box("blkName")->text(), QStringLiteral("Car"));
}

void DebtPageTest::worksAsAMaximisedChildWindow() {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  QMdiSubWindow* hosted = area->addSubWindow(m_page.get());
  main.resize(900, 700);
  hosted->showMaximized();
  QVERIFY(testkit::showActive(&main));
  // When maximised in the MDI area, the page grows past 410 pixels, and the lower frame ends
  // exactly at its bottom edge.
  QVERIFY(m_page->height() > 410);
  auto* lower = child<QWidget>("Frame1");
  QCOMPARE(lower->y() + lower->height(), m_page->height());
  // Enter still walks the debt boxes inside the main window.
  showTab("SSTab3", 1);
  QVERIFY(testkit::focusOn(box("blkName")));
  testkit::pressEnter();
  QVERIFY(box("blkBalance")->hasFocus());
  m_page->setParent(nullptr);  // the fixture keeps the page
}

void DebtPageTest::headingsGoThroughThePagesTranslation() {
  // A translation of this window, filed as lupdate files its texts: under the class's name.
  class Bracketing final : public QTranslator {
   public:
    // isEmpty returning false makes Qt ask this translator. Returning an empty string for any
    // other context leaves those texts untranslated.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override {
      if (qstrcmp(context, frmDebt::staticMetaObject.className()) != 0) return {};
      return QLatin1Char('[') + QString::fromUtf8(text) + QLatin1Char(']');
    }
  } translator;
  QCoreApplication::installTranslator(&translator);
  frmDebt page(m_regional, m_boxes);
  // The translator is removed straight after construction, so the bracketed headings show that the
  // page translates them while it is being built.
  QCoreApplication::removeTranslator(&translator);
  QCOMPARE(find<Grid>(&page, "gDebt")->cellText(0, 1), QStringLiteral("[Debt]"));
  QCOMPARE(find<Grid>(&page, "gAmor")->cellText(0, 2), QStringLiteral("[Payment]"));
}

QTEST_MAIN(DebtPageTest)
#include "debt_page_test.moc"
