/*
 * Compares four payoff orders for the plan on view: the plan's own order, highest rate first,
 * smallest balance first and an order the user arranges. SetPlan copies the plan and calls
 * compare(), which asks the engine for each order's result. When all succeed it fills both grids
 * through showResults(); any PlanError goes to showProblem(), which empties the grids and disables
 * the buttons. m_valid records which happened and gates every later action. The goal section asks
 * SeekAttackMoney how much Attack Money reaches a chosen debt-free month and offers it to the
 * owner through attackMoneyChosen.
 */
#include "planner/workspace/strategy_comparison.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "planner/controls/grid.h"
#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/controls/month_picker.h"
#include "planner/core/snowball.h"

namespace torvane {

namespace {

// Same order as m_results and as the names in showResults, so result i belongs to kRules[i].
constexpr PayoffRule kRules[] = {PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance,
                                 PayoffRule::Custom};

// QDate needs a day, so the month's first is used.
QDate firstOf(std::chrono::year_month ym) {
  return QDate(static_cast<int>(ym.year()), static_cast<int>(unsigned(ym.month())), 1);
}

// Row 0 holds the headings, and column 0, width zero, holds each row's key, so headings start at
// column 1. The grid has one column more than it has headings. The first heading is left-aligned
// and the rest right-aligned.
controls::Grid* grid(const char* name, const QStringList& headings) {
  auto* g = new controls::Grid(static_cast<int>(headings.size()) + 1);
  g->setObjectName(QLatin1String(name));
  g->setColWidthTwips(0, 0);  // the row's key
  for (int c = 0; c < headings.size(); ++c) {
    g->setCellText(0, c + 1, headings[c]);
    g->setColAlignment(c + 1, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
  }
  // The names take what the figures leave.
  for (int c = 2; c <= headings.size(); ++c) g->setColWidthTwips(c, 1500);
  g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  g->setRowHeightTwips(0, 500);
  g->setTabKeyNavigation(false);  // Tab leaves the table for the next control
  return g;
}

}  // namespace

frmStrategies::frmStrategies(Regional regional, controls::MessageBoxService& boxes,
                             QWidget* parent)
    : controls::ChildWindow(parent),
      m_regional(std::move(regional)),
      m_boxes(boxes),
      m_heading(new QLabel),
      m_problem(new QLabel),
      m_strategies(grid("grdStrategies", {tr("Payoff Order"), tr("Debt-Free"), tr("Months"),
                                          tr("Total Interest"), tr("Months vs. Plan Order"),
                                          tr("Interest vs. Plan Order")})),
      m_payoffs(grid("grdPayoffs", {tr("Debt"), tr("Plan Order"), tr("Highest Rate"),
                                    tr("Smallest Balance"), tr("Your Order")})),
      m_customList(new QListWidget),
      m_up(new QPushButton(tr("Move &Up"))),
      m_down(new QPushButton(tr("Move &Down"))),
      m_reset(new QPushButton(tr("&Reset"))),
      m_goalMonth(new controls::MonthPicker(QStringLiteral("M/yyyy"))),
      m_goalText(new QLabel),
      m_useGoal(new QPushButton(tr("Use &This Attack Money"))) {
  setWindowTitle(tr("Compare Strategies"));
  setObjectName(QStringLiteral("frmStrategies"));
  controls::setHelpPage(this, QStringLiteral("strategies.htm"));

  m_heading->setObjectName(QStringLiteral("txtHeading"));
  m_problem->setObjectName(QStringLiteral("lblProblem"));
  m_problem->setWordWrap(true);
  m_problem->hide();
  m_strategies->setAccessibleName(tr("Payoff orders compared"));
  // All four orders in view at once, without a scroll bar.
  m_strategies->setFixedHeight(m_strategies->horizontalHeader()->height() +
                               4 * m_strategies->verticalHeader()->defaultSectionSize() +
                               2 * m_strategies->frameWidth());
  m_strategies->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_payoffs->setAccessibleName(tr("Payoff month of each debt"));

  m_customList->setObjectName(QStringLiteral("lstCustom"));
  m_customList->setAccessibleName(tr("Your payoff order"));
  m_up->setObjectName(QStringLiteral("btnUp"));
  m_down->setObjectName(QStringLiteral("btnDown"));
  m_reset->setObjectName(QStringLiteral("btnReset"));
  m_reset->setToolTip(tr("Put your order back to the plan's order."));
  connect(m_up, &QPushButton::clicked, this, [this] { moveDebt(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { moveDebt(1); });
  connect(m_reset, &QPushButton::clicked, this, &frmStrategies::resetCustom);
  // An empty list reports row -1, which disables both; nothing moves while the plan is invalid.
  connect(m_customList, &QListWidget::currentRowChanged, this, [this](int row) {
    m_up->setEnabled(m_valid && row > 0);
    m_down->setEnabled(m_valid && row >= 0 && row + 1 < m_customList->count());
  });

  m_goalMonth->setObjectName(QStringLiteral("dtGoal"));
  m_goalText->setObjectName(QStringLiteral("txtGoal"));
  m_goalText->setWordWrap(true);
  m_useGoal->setObjectName(QStringLiteral("btnUseGoal"));
  // Any date change counts as the user's choice. seekGoal blocks this signal while it sets the
  // range and default, so those changes neither count nor call seekGoal again.
  connect(m_goalMonth, &QDateEdit::dateChanged, this, [this] {
    m_goalChosen = true;
    seekGoal();
  });
  connect(m_useGoal, &QPushButton::clicked, this, &frmStrategies::useGoal);

  auto* close = new QPushButton(tr("&Close"));
  close->setObjectName(QStringLiteral("btnClose"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* orders = new QGroupBox(tr("Payoff orders"));
  (new QVBoxLayout(orders))->addWidget(m_strategies);
  auto* payoffs = new QGroupBox(tr("Payoff month of each debt"));
  (new QVBoxLayout(payoffs))->addWidget(m_payoffs);

  auto* custom = new QGroupBox(tr("Your order"));
  auto* customLayout = new QGridLayout(custom);
  customLayout->addWidget(m_customList, 0, 0, 4, 1);
  customLayout->addWidget(m_up, 0, 1);
  customLayout->addWidget(m_down, 1, 1);
  customLayout->addWidget(m_reset, 2, 1);

  auto* goal = new QGroupBox(tr("Goal"));
  auto* goalLayout = new QGridLayout(goal);
  auto* byLabel = new QLabel(tr("Debt-free &by:"));
  byLabel->setBuddy(m_goalMonth);
  m_goalMonth->setAccessibleName(tr("Debt-free by"));
  goalLayout->addWidget(byLabel, 0, 0);
  goalLayout->addWidget(m_goalMonth, 0, 1);
  goalLayout->addWidget(m_goalText, 1, 0, 1, 3);
  goalLayout->addWidget(m_useGoal, 2, 0, 1, 2);
  goalLayout->setColumnStretch(2, 1);
  goalLayout->setRowStretch(3, 1);

  auto* lower = new QHBoxLayout;
  lower->addWidget(custom, 1);
  lower->addWidget(goal, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_heading);
  layout->addWidget(m_problem);
  layout->addWidget(orders);
  layout->addWidget(payoffs, 3);
  layout->addLayout(lower, 2);
  layout->addLayout(buttons);
  resize(760, 620);
}

QString frmStrategies::problem() const {
  return m_valid ? QString() : m_problem->text();
}

// Counts months from the plan's start month. Example: start 3/2024 and 14 give 5/2025.
QString frmStrategies::monthText(int monthsFromStart) const {
  return QString::fromStdString(m_regional.monthText(m_start + std::chrono::months{monthsFromStart}));
}

QString frmStrategies::money(double dollars, int decimals) const {
  return QString::fromStdString(m_regional.currencyText(dollars, decimals));
}

QString frmStrategies::debtName(int16_t d) const {
  return QString::fromStdString(m_info.GetDebt(d, Cinfo::kDebtName).text());
}

// An empty m_custom is later refilled by compare() with the plan order. With no valid start month
// nothing is computed, and m_valid stays false.
void frmStrategies::SetPlan(const Cinfo& CurInfo, bool IsOption1) {
  m_info = CurInfo;
  m_option1 = IsOption1;
  const auto start = CurInfo.GetStartDate();
  m_start = std::chrono::year_month{start.year(), start.month()};
  m_heading->setText(tr("Payoff orders for Plan %1, the plan on view").arg(IsOption1 ? 1 : 2));
  // An arrangement of other debts (one added or deleted) starts again from the plan's order.
  if (!CustomOrderProblem(m_custom, CurInfo.GetDebtCount()).empty()) m_custom.clear();
  if (!m_start.ok()) {
    showProblem(tr("This plan has no start month yet."));
  } else {
    compare();
  }
  // Always called, so an invalid plan also blanks the goal text.
  seekGoal();
}

// The three rules run first, because the user's order is seeded from the plan order's result the
// first time. If any call throws, showProblem clears the partial results and m_valid stays false.
void frmStrategies::compare() {
  try {
    m_results.clear();
    for (PayoffRule rule : {PayoffRule::Plan, PayoffRule::Rate, PayoffRule::Balance}) {
      m_results.push_back(CompareRule(m_info, m_option1, rule));
    }
    if (m_custom.empty()) m_custom = m_results.front().order;
    m_results.push_back(CompareOrder(m_info, m_option1, m_custom));
  } catch (const PlanError& e) {
    showProblem(tr("This plan cannot be compared: %1").arg(QString::fromStdString(e.what())));
    return;
  }
  m_valid = true;
  m_problem->hide();
  showResults();
}

// With m_valid false, moveDebt, resetCustom and useGoal return early, and seekGoal shows nothing.
void frmStrategies::showProblem(const QString& text) {
  m_valid = false;
  m_results.clear();
  m_problem->setText(text);
  m_problem->show();
  m_strategies->fill({});
  m_payoffs->fill({});
  m_customList->clear();
  for (QPushButton* b : {m_up, m_down, m_reset, m_useGoal}) b->setEnabled(false);
}

// Each row holds the rule key, its name, the debt-free month, the month count and the interest in
// dollars from cents. The plan order row is the reference, so its two difference cells stay empty.
void frmStrategies::showResults() {
  const QString names[] = {tr("Plan order (fewest months first)"), tr("Highest rate first"),
                           tr("Smallest balance first"), tr("Your order")};
  const StrategyResult& plan = m_results.front();
  QList<QStringList> rows;
  for (size_t i = 0; i < m_results.size(); ++i) {
    const StrategyResult& r = m_results[i];
    QStringList cells{QLatin1String(RuleName(kRules[i])), names[i], monthText(r.months),
                      QString::number(r.months),
                      money(static_cast<double>(r.totalInterestCents) / 100, 2)};
    if (i == 0) {
      cells << QString() << QString();
    } else {
      // Example: plan order 40 months and highest rate 38 gives -2; 43 gives +3. Only a positive
      // money difference gets a + added.
      const int months = r.months - plan.months;
      const double dollars = static_cast<double>(r.totalInterestCents - plan.totalInterestCents) / 100;
      cells << (months > 0 ? QStringLiteral("+%1").arg(months) : QString::number(months))
            << (dollars > 0 ? QStringLiteral("+") : QString()) + money(dollars, 2);
    }
    rows << cells;
  }
  m_strategies->fill(rows);

  rows.clear();
  // One row per debt position, with a payoff month for each result in the same order as the
  // strategies grid.
  for (int16_t d = 0; d < m_info.GetDebtCount(); ++d) {
    QStringList cells{QString::number(d), debtName(d)};
    for (const StrategyResult& r : m_results) {
      cells << monthText(r.payoffMonth[static_cast<size_t>(d)]);
    }
    rows << cells;
  }
  m_payoffs->fill(rows);
  fillCustomList();
  m_reset->setEnabled(true);
}

// Keeps the selected row across refills, clamped to the new count; no selection (-1) becomes row
// 0. Signals are blocked while clearing, so Up and Down are set here directly.
void frmStrategies::fillCustomList() {
  const int current = std::max(0, m_customList->currentRow());
  const QSignalBlocker quiet(m_customList);
  m_customList->clear();
  for (size_t i = 0; i < m_custom.size(); ++i) {
    m_customList->addItem(tr("%1. %2").arg(i + 1).arg(debtName(m_custom[i])));
  }
  m_customList->setCurrentRow(std::min(current, m_customList->count() - 1));
  m_up->setEnabled(m_customList->currentRow() > 0);
  m_down->setEnabled(m_customList->currentRow() + 1 < m_customList->count());
}

// Example: row 2 with step -1 swaps positions 2 and 1. The selection follows to row 1 without a
// signal, and compare() refills the list keeping it there.
void frmStrategies::moveDebt(int step) {
  const int row = m_customList->currentRow();
  const int to = row + step;
  if (!m_valid || row < 0 || to < 0 || to >= static_cast<int>(m_custom.size())) return;
  std::swap(m_custom[static_cast<size_t>(row)], m_custom[static_cast<size_t>(to)]);
  {
    const QSignalBlocker quiet(m_customList);
    m_customList->setCurrentRow(to);
  }
  compare();
}

// The plan order's own order from the last comparison.
void frmStrategies::resetCustom() {
  if (!m_valid) return;
  m_custom = m_results.front().order;
  compare();
}

// Example: start 3/2024 and goal 6/2025 give (2025-2024)*12 + 6 - 3 = 15.
int frmStrategies::goalMonths() const {
  const QDate d = m_goalMonth->date();
  return (d.year() - static_cast<int>(m_start.year())) * 12 + d.month() -
         static_cast<int>(unsigned(m_start.month()));
}

// Use stays disabled unless the goal is reached at an amount other than the plan's current base.
void frmStrategies::seekGoal() {
  m_useGoal->setEnabled(false);
  if (!m_valid) {
    m_goalText->setText(QString());
    return;
  }
  {
    // Debt-free no sooner than the month after the start month; a year before the plan's own
    // month until the user picks one.
    const QSignalBlocker quiet(m_goalMonth);
    m_goalMonth->setDateRange(firstOf(m_start + std::chrono::months{1}),
                              firstOf(m_start + std::chrono::months{32767}));
    // The default is 12 months before the plan order finishes, but at least 1. Example: 40 months
    // gives 28, and 8 months gives 1.
    if (!m_goalChosen) {
      m_goalMonth->setDate(firstOf(m_start + std::chrono::months{
                                                 std::max(1, m_results.front().months - 12)}));
    }
  }
  try {
    m_goal = SeekAttackMoney(m_info, m_option1, goalMonths());
  } catch (const PlanError& e) {
    // The error is shown in place of an answer, and Use stays disabled.
    m_goal = {};
    m_goalText->setText(QString::fromStdString(e.what()));
    return;
  }
  // Read from entry 0 of the plan's Attack Money. It is compared exactly with the answer to decide
  // whether Use has anything to change.
  const double base = m_info.GetFM(0, Cinfo::kFMBase, m_option1).number();
  switch (m_goal.outcome) {
    case AttackMoneyGoal::Outcome::Reached:
      m_goalText->setText(tr("Attack Money needed: %1 a month, debt-free in %2.")
                              .arg(money(m_goal.attackMoney, 0), monthText(m_goal.months)));
      if (m_goal.attackMoney == base) {
        m_goalText->setText(m_goalText->text() + QLatin1Char(' ') +
                            tr("That is the plan's Initial Attack Money now."));
      }
      if (const QString beyond = beyondTakeHomePay(); !beyond.isEmpty())
        m_goalText->setText(m_goalText->text() + QLatin1Char(' ') + beyond);
      m_useGoal->setEnabled(m_goal.attackMoney != base);
      break;
    case AttackMoneyGoal::Outcome::OutOfReach:
      m_goalText->setText(tr("Out of reach: even %1 a month is debt-free no sooner than %2.")
                              .arg(money(m_goal.attackMoney, 0), monthText(m_goal.months)));
      break;
    case AttackMoneyGoal::Outcome::Refused:
      m_goalText->setText(tr("Out of reach: even at %1 a month the plan cannot be computed: %2")
                              .arg(money(m_goal.attackMoney, 0),
                                   QString::fromStdString(m_goal.refusal)));
      break;
  }
}

// Returns empty unless the outlay worked out from the answer and the minimum payments exceeds the
// take-home pay.
QString frmStrategies::beyondTakeHomePay() const {
  const double pay = m_info.GetIncome();
  // No take-home pay entered: nothing to weigh the answer against.
  if (pay <= 0) return {};
  double outlay = m_goal.attackMoney;
  for (int16_t d = 0; d < m_info.GetDebtCount(); ++d)
    outlay -= m_info.GetDebt(d, Cinfo::kDebtPayment).number();
  if (outlay <= pay) return {};
  return tr("With the minimum payments that is %1 a month, more than the take-home pay of %2.")
      .arg(money(outlay, 0), money(pay, 0));
}

// Only a reached goal can be used. On Yes the owner gets the amount and which plan it is for, and
// applies it there.
void frmStrategies::useGoal() {
  if (!m_valid || m_goal.outcome != AttackMoneyGoal::Outcome::Reached) return;
  const controls::Answer answer = m_boxes.show(
      this, {.text = tr("Make %1 the Initial Attack Money of Plan %2?\n\nThe debt page is "
                        "computed again with it.")
                         .arg(money(m_goal.attackMoney, 2))
                         .arg(m_option1 ? 1 : 2),
             .title = tr("Compare Strategies"),
             .buttons = controls::Message::Buttons::YesNo});
  if (answer == controls::Answer::Yes) emit attackMoneyChosen(m_goal.attackMoney, m_option1);
}

// Escape closes the window; every other key goes to ChildWindow.
void frmStrategies::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  controls::ChildWindow::keyPressEvent(event);
}

}  // namespace torvane
