/*
 * Tests frmStrategies, which compares payoff orders for a plan side by side and finds the Attack
 * Money needed to be debt-free by a picked month. The expected figures come from the core
 * functions CompareOrder, RuleOrder and SeekAttackMoney, so the window's text is checked against
 * them rather than against fixed numbers. init builds a three-debt plan with 100 of Attack Money
 * for Plan 1 and 400 for Plan 2, then shows the window on Plan 1. cleanup destroys the window
 * before clearing the recorded messages. Tests change m_info and call SetPlan again to see what
 * the window keeps and what it resets.
 */
#include "planner/workspace/strategy_comparison.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>

#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

using namespace torvane;

using namespace std::chrono;
using controls::Answer;
using testkit::find;

class StrategyComparisonTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void everyOrderSideBySide();
  void yourOrderByMovingDebts();
  void goalForThePickedMonth();
  void goalBecomesTheAttackMoneyOnlyWhenAsked();
  void goalBeyondTheTakeHomePayIsSaid();
  void refusedPlanShowsNoFigures();
  void everyControlIsNamedAndEscapeCloses();

 private:
  // Controls are looked up by object name, so renaming one in the window breaks these helpers.
  controls::Grid* grid(const char* name) const { return find<controls::Grid>(m_window.get(), name); }
  QAbstractButton* button(const char* name) const {
    return find<QAbstractButton>(m_window.get(), name);
  }

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  Cinfo m_info;
  std::unique_ptr<frmStrategies> m_window;
};

// A cheap loan with the fewest months, a dear card, and a small store card.
void StrategyComparisonTest::init() {
  m_info = Cinfo();
  m_info.SetStartDate(2027y / September / 1);
  m_info.AddDebt("Loan", 1200, -200, 0.03);
  m_info.AddDebt("Card", 4000, -120, 0.24);
  m_info.AddDebt("Store", 300, -15, 0.12);
  // The true and false flags set Plan 1's and Plan 2's Attack Money respectively, as the "Plan 2"
  // heading test below shows.
  m_info.SetFMbase(100, true);
  m_info.SetFMbase(400, false);
  m_window = std::make_unique<frmStrategies>(m_regional, m_boxes);
  m_window->SetPlan(m_info, true);
  QVERIFY(testkit::showActive(m_window.get()));
}

void StrategyComparisonTest::cleanup() {
  m_window.reset();
  m_boxes.clear();
}

void StrategyComparisonTest::everyOrderSideBySide() {
  QCOMPARE(m_window->windowTitle(), QStringLiteral("Compare Strategies"));
  controls::Grid* table = grid("grdStrategies");
  // When there is no plan the grid keeps a single row, so the strategies fill rows 1 to 4 of the
  // five.
  QCOMPARE(table->rows(), 5);
  const StrategyResult plan = CompareOrder(m_info, true, RuleOrder(m_info, PayoffRule::Plan));
  const StrategyResult rate = CompareOrder(m_info, true, RuleOrder(m_info, PayoffRule::Rate));
  // Plan order is Loan, Store, Card. The rate order is Card at 24 %, Store at 12 %, then Loan at 3
  // %.
  QCOMPARE(plan.order, (std::vector<int16_t>{0, 2, 1}));
  QCOMPARE(rate.order, (std::vector<int16_t>{1, 2, 0}));
  QCOMPARE(table->cellText(1, 1), QStringLiteral("Plan order (fewest months first)"));
  QCOMPARE(table->cellText(2, 1), QStringLiteral("Highest rate first"));
  QCOMPARE(table->cellText(4, 1), QStringLiteral("Your order"));
  // Along the plan's row, column 3 holds the month count, column 2 the debt-free month and column
  // 4 the total interest. Column 5 holds the difference in months, which the plan's own row leaves
  // empty.
  QCOMPARE(table->cellText(1, 3), QString::number(plan.months));
  QCOMPARE(table->cellText(1, 2), QString::fromStdString(m_regional.monthText(
                                      2027y / September + months{plan.months})));
  QCOMPARE(table->cellText(1, 4), QString::fromStdString(m_regional.currencyText(
                                      double(plan.totalInterestCents) / 100, 2)));
  QCOMPARE(table->cellText(1, 5), QString());
  // The dear card first saves interest against the plan's order: a negative difference.
  QVERIFY(rate.totalInterestCents < plan.totalInterestCents);
  QCOMPARE(table->cellText(2, 6), QString::fromStdString(m_regional.currencyText(
                                      double(rate.totalInterestCents - plan.totalInterestCents) / 100, 2)));
  const int later = rate.months - plan.months;
  // A later month count is shown with a plus sign, so 2 becomes "+2", while 0 and -1 are shown
  // plain.
  QCOMPARE(table->cellText(2, 5), later > 0 ? QStringLiteral("+%1").arg(later) : QString::number(later));

  controls::Grid* payoffs = grid("grdPayoffs");
  // Each debt's row is its index plus one, so Card, debt 1, is in row 2 with its payoff month in
  // column 3.
  QCOMPARE(payoffs->rows(), 4);
  QCOMPARE(payoffs->cellText(2, 1), QStringLiteral("Card"));
  QCOMPARE(payoffs->cellText(2, 3), QString::fromStdString(m_regional.monthText(
                                        2027y / September + months{rate.payoffMonth[1]})));

  // Plan 2 on view: its own Attack Money.
  m_window->SetPlan(m_info, false);
  // With Plan 2's 400 of Attack Money instead of 100, the plan's order finishes in fewer months.
  QVERIFY(m_window->results().front().months < plan.months);
  QVERIFY(find<QLabel>(m_window.get(), "txtHeading")->text().contains(QStringLiteral("Plan 2")));
}

void StrategyComparisonTest::yourOrderByMovingDebts() {
  auto* list = find<QListWidget>(m_window.get(), "lstCustom");
  QCOMPARE(m_window->customOrder(), (std::vector<int16_t>{0, 2, 1}));
  QCOMPARE(list->item(0)->text(), QStringLiteral("1. Loan"));
  // The card up to the top, by clicks, as the rate order has it.
  list->setCurrentRow(2);
  QVERIFY(!button("btnDown")->isEnabled());
  QTest::mouseClick(button("btnUp"), Qt::LeftButton);
  QTest::mouseClick(button("btnUp"), Qt::LeftButton);
  QCOMPARE(m_window->customOrder(), (std::vector<int16_t>{1, 0, 2}));
  QCOMPARE(list->currentRow(), 0);
  QVERIFY(!button("btnUp")->isEnabled());
  QCOMPARE(list->item(0)->text(), QStringLiteral("1. Card"));
  const StrategyResult mine = CompareOrder(m_info, true, {1, 0, 2});
  // The last result belongs to the custom order.
  QCOMPARE(m_window->results().back().payoffMonth, mine.payoffMonth);
  QCOMPARE(grid("grdStrategies")->cellText(4, 3), QString::number(mine.months));

  // Kept while the plan changes, reset when a debt comes or goes, or on request.
  m_info.SetFMbase(150, true);
  // Only the Attack Money changed, so the custom order survives the new plan.
  m_window->SetPlan(m_info, true);
  QCOMPARE(m_window->customOrder(), (std::vector<int16_t>{1, 0, 2}));
  QTest::mouseClick(button("btnReset"), Qt::LeftButton);
  QCOMPARE(m_window->customOrder(), (std::vector<int16_t>{0, 2, 1}));
  list->setCurrentRow(0);
  QTest::mouseClick(button("btnDown"), Qt::LeftButton);
  m_info.AddDebt("Doctor", 90, -30, 0);
  // Adding Doctor resets the order to the plan order of the four debts, undoing the Down click
  // made before.
  m_window->SetPlan(m_info, true);
  QCOMPARE(m_window->customOrder(), RuleOrder(m_info, PayoffRule::Plan));
}

void StrategyComparisonTest::goalForThePickedMonth() {
  auto* picker = find<controls::MonthPicker>(m_window.get(), "dtGoal");
  const int planMonths = m_window->results().front().months;
  // A year before the plan's own debt-free month until the user picks another.
  QCOMPARE(picker->date(), QDate(2027, 9, 1).addMonths(planMonths - 12));
  AttackMoneyGoal goal = m_window->goal();
  QCOMPARE(goal.outcome, AttackMoneyGoal::Outcome::Reached);
  QCOMPARE(goal.attackMoney, SeekAttackMoney(m_info, true, planMonths - 12).attackMoney);
  // Finishing twelve months sooner needs more than the 100 already set.
  QVERIFY(goal.attackMoney > 100);
  auto* text = find<QLabel>(m_window.get(), "txtGoal");
  QVERIFY2(text->text().startsWith(QStringLiteral("Attack Money needed: ") +
                                   QString::fromStdString(m_regional.currencyText(goal.attackMoney, 0))),
           qPrintable(text->text()));

  picker->setDate(QDate(2028, 1, 1));  // four months
  goal = m_window->goal();
  QCOMPARE(goal.attackMoney, SeekAttackMoney(m_info, true, 4).attackMoney);
  // The picked month stays while the plan changes under it.
  m_info.SetFMgrowth(5, true);
  // After SetFMgrowth the plan's figures change, but the picked month does not.
  m_window->SetPlan(m_info, true);
  QCOMPARE(picker->date(), QDate(2028, 1, 1));

  // The start month is the earliest a picker offers; overrides can still put a month out of
  // reach.
  m_info.AddFM(0, 0, true, true);
  m_info.AddFM(1, 0, true, true);
  m_window->SetPlan(m_info, true);
  // Setting September gives back October, and with the two overrides the goal is out of reach
  // before December 2027.
  picker->setDate(QDate(2027, 9, 1));
  QCOMPARE(picker->date(), QDate(2027, 10, 1));
  QCOMPARE(m_window->goal().outcome, AttackMoneyGoal::Outcome::OutOfReach);
  QVERIFY2(text->text().contains(QStringLiteral("no sooner than Dec 2027")), qPrintable(text->text()));
  // An out-of-reach goal has no amount to use, so its button is disabled.
  QVERIFY(!button("btnUseGoal")->isEnabled());
}

void StrategyComparisonTest::goalBeyondTheTakeHomePayIsSaid() {
  auto* picker = find<controls::MonthPicker>(m_window.get(), "dtGoal");
  auto* text = find<QLabel>(m_window.get(), "txtGoal");
  const QString beyond = QStringLiteral("more than the take-home pay");
  picker->setDate(QDate(2028, 1, 1));  // four months
  QVERIFY(!text->text().contains(beyond));  // no take-home pay entered
  const double attack = m_window->goal().attackMoney;
  // The minimum payments are Loan's 200, Card's 120 and Store's 15.
  const double outlay = attack + 200 + 120 + 15;  // with the minimum payments
  // The minimums count: the last pay covers the Attack Money alone, not with them.
  for (const double pay : {4200.0, outlay, attack + 100}) {
    m_info.SetIncome(pay);
    m_window->SetPlan(m_info, true);
    // The take-home pay changes only the text, never the Attack Money the goal finds.
    QCOMPARE(m_window->goal().attackMoney, attack);
    const QString said =
        QStringLiteral("With the minimum payments that is %1 a month, more than the take-home "
                       "pay of %2.")
            .arg(QString::fromStdString(m_regional.currencyText(outlay, 0)),
                 QString::fromStdString(m_regional.currencyText(pay, 0)));
    QCOMPARE(text->text().endsWith(said), outlay > pay);
    QCOMPARE(text->text().contains(beyond), outlay > pay);
  }
}

void StrategyComparisonTest::goalBecomesTheAttackMoneyOnlyWhenAsked() {
  QSignalSpy chosen(m_window.get(), &frmStrategies::attackMoneyChosen);
  const double money = m_window->goal().attackMoney;
  m_boxes.answerNext(Answer::No);
  QTest::mouseClick(button("btnUseGoal"), Qt::LeftButton);
  QCOMPARE(chosen.size(), 0);
  QCOMPARE(m_boxes.shown().back().text,
           QStringLiteral("Make %1 the Initial Attack Money of Plan 1?\n\nThe debt page is computed "
                          "again with it.")
               .arg(QString::fromStdString(m_regional.currencyText(money, 2))));
  m_boxes.answerNext(Answer::Yes);
  QTest::mouseClick(button("btnUseGoal"), Qt::LeftButton);
  QCOMPARE(chosen.size(), 1);
  QCOMPARE(chosen[0][0].toDouble(), money);
  // The second signal argument is true, the same flag as Plan 1 in SetPlan.
  QCOMPARE(chosen[0][1].toBool(), true);
}

void StrategyComparisonTest::refusedPlanShowsNoFigures() {
  // Never accrues 5000 × 0.18 / 12 = 75 a month against a minimum of 10, and the window names it
  // in the problem.
  m_info.AddDebt("Never", 5000, -10, 0.18);
  m_window->SetPlan(m_info, true);
  QVERIFY(!m_window->hasPlan());
  QVERIFY2(m_window->problem().contains(QStringLiteral("\"Never\"")), qPrintable(m_window->problem()));
  QCOMPARE(grid("grdStrategies")->rows(), 1);
  QCOMPARE(grid("grdPayoffs")->rows(), 1);
  QCOMPARE(find<QListWidget>(m_window.get(), "lstCustom")->count(), 0);
  for (const char* name : {"btnUseGoal", "btnUp", "btnDown", "btnReset"}) {
    QVERIFY2(!button(name)->isEnabled(), name);
  }
  QCOMPARE(find<QLabel>(m_window.get(), "txtGoal")->text(), QString());

  // Index 3 is Never, the fourth debt added, so the plan becomes computable again.
  m_info.DeleteDebt(3);
  m_window->SetPlan(m_info, true);
  QVERIFY(m_window->hasPlan());
  QCOMPARE(m_window->problem(), QString());
  QCOMPARE(grid("grdStrategies")->rows(), 5);
  QVERIFY(button("btnUseGoal")->isEnabled());

  // A plan whose start month was never set has no months to name.
  Cinfo noStart;
  // A default Cinfo has no start date, so the window reports that instead of any figures.
  noStart.AddDebt("Loan", 1200, -200, 0.03);
  m_window->SetPlan(noStart, true);
  QCOMPARE(m_window->problem(), QStringLiteral("This plan has no start month yet."));
  QCOMPARE(grid("grdStrategies")->rows(), 1);
}

void StrategyComparisonTest::everyControlIsNamedAndEscapeCloses() {
  for (QWidget* w : m_window->findChildren<QWidget*>()) {
    // Controls without tab focus and buttons are skipped; buttons are checked for mnemonics in the
    // loop below. Hidden widgets and the inner parts of spin boxes and scroll areas are skipped as
    // well. Every other focusable control must have an accessible name.
    if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(w)) continue;
    if (!w->isVisibleTo(m_window.get()) || w->parentWidget()->inherits("QAbstractSpinBox")) continue;
    if (w->parentWidget()->inherits("QAbstractScrollArea")) continue;  // a table's own viewport
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
  }
  for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
    if (b->isVisibleTo(m_window.get()) && !b->text().isEmpty()) {
      // A visible button with text must carry an '&' so it has a keyboard mnemonic.
      QVERIFY2(b->text().contains(QLatin1Char('&')), qPrintable(b->text()));
    }
  }
  QTest::keyClick(m_window.get(), Qt::Key_Escape);
  QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(StrategyComparisonTest)
#include "strategy_comparison_test.moc"
