// How the debt page shows the computed plan, and how the timeline, the plan tabs and the debt
// list move the view.

#include <QLabel>
#include <QPushButton>

#include "planner/controls/edit_box.h"
#include "planner/controls/grid.h"
#include "planner/controls/message_box.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/workspace/attack_money_panel.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/debt_terms_edit.h"
#include "planner/workspace/debt_timeline.h"
#include "planner/workspace/figure_text.h"

namespace torvane {

namespace {

// Debt list columns.
enum DebtColumn { kKey, kName, kBalance, kPayment, kRate, kSavedToDate, kThisPayment, kPayoff };

}  // namespace

// Answers false and does nothing until SetInfo has given both records. A refused plan clears every
// figure, so nothing from the previous plan stays on show, and then the engine's message is shown.
bool frmDebt::BuildDebtPage() {
  if (!m_info || !m_dyn) return false;
  try {
    Recalculate();
  } catch (const PlanError& refused) {
    clearFigures();
    m_boxes.show(this, {.text = QString::fromStdString(refused.what()), .title = tr("Error")});
    return false;
  }
  refresh();
  return true;
}

// ComputePlan is given both records and the plan flag, and only its shortMonths result is kept. A
// PlanError it throws is left to BuildDebtPage or applyEdit to catch.
void frmDebt::Recalculate() {
  m_shortMonths = ComputePlan(*m_info, *m_dyn, m_isOption1).shortMonths;
}

void frmDebt::refresh() {
  // m_building stays set for the whole rebuild, so handlers it sets off, such as the timeline's
  // moved signal, know the rows are not final yet. m_hasFigures is set first so that
  // ShowAttackMoney and showPayment run.
  m_building = true;
  m_hasFigures = true;
  const std::chrono::year_month_day start = m_info->GetStartDate();
  // GetMaxTime plus one is the timeline's length: a value of 35 gives 36.
  const int last = m_dyn->GetMaxTime() + 1;
  m_timeline->showPlan(QDate(int(start.year()), unsigned(start.month()), 1), last, monthText(0));

  AttackMoneyPanel& panel = activePanel();
  panel.showSettings(*m_info);
  panel.setTimelineLength(last);
  ShowAttackMoney();

  // Rows follow payoff order. Column 0 keeps each debt's position, so a row maps back to its debt
  // whatever the order. Payments are kept negative in the record and are negated for display.
  const PayoffOrder order = PlanDebtOrder(*m_info);
  QList<QStringList> rows;
  rows.reserve(static_cast<qsizetype>(order.size()));
  for (const PayoffEntry& entry : order) {
    const int16_t d = entry.position;
    rows.append({QString::number(d),
                 QString::fromStdString(m_info->GetDebt(d, Cinfo::kDebtName).text()),
                 amount(m_info->GetDebt(d, Cinfo::kDebtBalance).number(), 0),
                 amount(-m_info->GetDebt(d, Cinfo::kDebtPayment).number(), 2),
                 percentText(m_regional, m_info->GetDebt(d, Cinfo::kDebtRate).number(), 3),
                 QString(), QString(), payoffDate(d)});
  }
  m_debts->fill(rows);
  showTermsMarks();
  ShowMonth(0);

  // With no debt picked yet, the first in payoff order is chosen. The loop finds the row whose key
  // matches, keeps the current row if none does, and falls back to row 1 when that row would be
  // the heading or none.
  if (m_selectedDebt == -1) m_selectedDebt = order.front().position;
  int row = m_debts->currentRow();
  for (int r = 1; r < m_debts->rows(); ++r) {
    if (m_debts->cellText(r, kKey).toInt() == m_selectedDebt) row = r;
  }
  m_debts->setCurrentRow(row > 0 ? row : 1);
  m_debts->setSelectionEndColumn(kPayoff);
  selectDebt();

  // The row count less the heading row is the debt count: 4 rows show "3 Debts".
  m_totals->setCellText(0, 1, tr("%1 Debts").arg(m_debts->rows() - 1));
  m_income->setText(amount(m_info->GetIncome(), 0));
  ShowDebtRatio();
  m_totalSaved->setText(amount(-Ccalc().SavedInterest(-1, *m_info, *m_dyn), 2));
  // m_lastDebt must be set here, before debtFreeDate reads it two lines on.
  m_lastDebt = PlanDebtOrder(*m_info).back().position;
  m_debtNum->setText(QString::number(m_info->GetDebtCount()));
  m_debtFree->setText(debtFreeDate());
  for (QPushButton* command : {m_change, m_delete}) command->setEnabled(true);
  // Called after every figure is written, so the panel takes its entry texts as they now stand.
  panel.keepEntryTexts();
  m_building = false;
  emit pageBuilt();
}

void frmDebt::clearFigures() {
  // No figure may stay on show as if it belonged to a plan that could not be computed.
  m_building = true;
  m_hasFigures = false;
  m_timeline->clear();
  m_debts->fill({});
  // Column 0 of the totals line is left alone; columns 1 to 3 are blanked.
  for (int c = 1; c < m_totals->cols(); ++c) m_totals->setCellText(0, c, QString());
  m_amor->fill({});
  m_shortMonths.clear();
  showTermsMarks();
  for (QLabel* figure : {m_debtNum, m_totalSaved, m_debtFree, m_payoff, m_saved, m_descrip})
    figure->clear();
  for (controls::EditBox* entry : {m_name, m_balance, m_pay, m_rate}) entry->clear();
  // With no figures there is no debt for Change or Delete to act on.
  for (QPushButton* command : {m_change, m_delete}) command->setEnabled(false);
  AttackMoneyPanel& panel = activePanel();
  // What the user typed stays editable, so the plan can be put right from here.
  panel.showSettings(*m_info);
  panel.clearRows();
  m_income->setText(amount(m_info->GetIncome(), 0));
  ShowDebtRatio();
  panel.keepEntryTexts();
  m_building = false;
  emit pageBuilt();
}

// Fills the month-dependent columns for month index month, where 0 is the first payment. The
// totals are sums of the rounded whole amounts, so they agree with the rounded figures shown.
void frmDebt::ShowMonth(int16_t month) {
  const PayoffOrder order = PlanDebtOrder(*m_info);
  double balanceTotal = 0;
  double paymentTotal = 0;
  m_debts->setUpdatesEnabled(false);
  for (size_t i = 0; i < order.size(); ++i) {
    const int16_t d = order[i].position;
    const int row = static_cast<int>(i) + 1;
    m_debts->setCellText(row, kSavedToDate,
                         amount(-m_dyn->GetInfo(d, month, Cdyninfo::kSaved).number(), 0));
    const Value payment = m_dyn->GetInfo(d, month, Cdyninfo::kPayment);
    double balance = 0;
    // A payment held as text is shown as it is, and that debt's balance then shows and counts as
    // 0.
    if (payment.isText()) {
      m_debts->setCellText(row, kThisPayment, QString::fromStdString(payment.text()));
    } else {
      // The balance going into a month is the principal left after the month before, so month 3
      // reads month 2's principal. Month 0 takes the debt's starting balance.
      balance = month == 0 ? m_info->GetDebt(d, Cinfo::kDebtBalance).number()
                           : m_dyn->GetInfo(d, month - 1, Cdyninfo::kPrincipal).number();
      m_debts->setCellText(row, kThisPayment, amount(-payment.number(), 0));
      paymentTotal += roundWhole(-payment.number());
    }
    m_debts->setCellText(row, kBalance, amount(balance, 0));
    m_debts->setCellText(row, kPayoff, payoffDate(d));
    balanceTotal += roundWhole(balance);
  }
  m_debts->setUpdatesEnabled(true);
  // A balance total of 1 or less is shown as 0.
  if (balanceTotal <= 1) balanceTotal = 0;
  m_totals->setCellText(0, 2, amount(balanceTotal, 0));
  m_totals->setCellText(0, 3, amount(paymentTotal, 0));
  flagShortPayments(month);
  emit monthShown(month);
}

// Row 0 is the heading, so a current row below 1 picks nothing. Otherwise the key in column 0
// names the debt, whose figures fill the Debt Information boxes and the amortization grid.
void frmDebt::selectDebt() {
  const int row = m_debts->currentRow();
  if (row < 1) return;
  m_selectedDebt = static_cast<int16_t>(m_debts->cellText(row, kKey).toInt());
  const int16_t d = m_selectedDebt;
  m_name->setText(QString::fromStdString(m_info->GetDebt(d, Cinfo::kDebtName).text()));
  m_rate->setText(percentText(m_regional, m_info->GetDebt(d, Cinfo::kDebtRate).number(), 3));
  m_balance->setText(amount(m_info->GetDebt(d, Cinfo::kDebtBalance).number(), 2));
  m_pay->setText(amount(-m_info->GetDebt(d, Cinfo::kDebtPayment).number(), 2));
  m_saved->setText(amount(-Ccalc().SavedInterest(d, *m_info, *m_dyn), 2));
  m_payoff->setText(payoffDate(d));
  showDebtTerms();
  ShowAmortization();
}

void frmDebt::ShowAmortization() {
  const int16_t d = m_selectedDebt;
  m_descrip->setText(QString::fromStdString(m_info->GetDebt(d, Cinfo::kDebtName).text()));
  // The row count is read from month 0 only.
  const auto count = static_cast<int16_t>(m_dyn->GetInfo(d, 0, Cdyninfo::kRowCount).number());
  QList<QStringList> rows;
  rows.reserve(count);
  for (int16_t m = 0; m < count; ++m) {
    const double payment = m_dyn->GetInfo(d, m, Cdyninfo::kPayment).number();
    const double interest = m_dyn->GetInfo(d, m, Cdyninfo::kInterest).number();
    // Principal is interest minus payment. A payment of -300 with interest of -40 shows a payment
    // of 300, principal of 260 and interest of 40.
    rows.append({QString(), QString::number(m + 1), amount(-payment, 2),
                 amount(interest - payment, 2), amount(-interest, 2),
                 amount(m_dyn->GetInfo(d, m, Cdyninfo::kPrincipal).number(), 2)});
  }
  m_amor->fill(rows);
  flagShortRows();
}

// Nothing is drawn in the panel while no plan is computed.
void frmDebt::ShowAttackMoney() {
  if (!m_hasFigures) return;
  activePanel().showRows(*m_info, *m_dyn, m_timeline->payment(), m_timeline->lastPayment(),
                         m_building);
}

void frmDebt::ShowDebtRatio() {
  m_ratio->setText(percentText(m_regional, m_info->GetDebtRatio(), 2));
}

void frmDebt::showPayment(int payment) {
  if (!m_hasFigures) return;
  // The timeline counts payments from 1 and months from 0, so payment 1 shows month 0.
  m_timeline->showMonth(monthText(payment - 1));
  ShowMonth(static_cast<int16_t>(payment - 1));
  ShowAttackMoney();
}

void frmDebt::startDateChanged(const QDate& date) {
  if (!m_info) return;
  using namespace std::chrono;
  // The new start always falls on the first of its month. A start the record refuses leaves
  // everything as it was.
  if (!m_info->SetStartDate(year(date.year()) / month(unsigned(date.month())) / day(1))) return;
  // Terms name calendar months: moving the start changes what they do.
  if (m_info->HasTerms()) {
    KeepPercentMinimums(*m_info);
    BuildDebtPage();
    return;
  }
  if (!m_hasFigures) return;
  // The timeline counts months from the start, so only the dates move.
  const int payment = m_timeline->payment();
  m_timeline->showMonth(monthText(payment - 1));
  m_payoff->setText(payoffDate(m_selectedDebt));
  m_debtFree->setText(debtFreeDate());
  ShowMonth(static_cast<int16_t>(payment - 1));
}

void frmDebt::planTabChanged(int index) {
  // Tab 0 is Plan 1, and the whole page is rebuilt for the chosen plan.
  m_isOption1 = index == 0;
  BuildDebtPage();
}

QString frmDebt::monthText(int monthsFromStart) const {
  const std::chrono::year_month_day start = m_info->GetStartDate();
  // Months are added to the start's year and month, so 14 months from a January start name March
  // of the next year.
  const std::chrono::year_month month =
      start.year() / start.month() + std::chrono::months(monthsFromStart);
  return QString::fromStdString(m_regional.monthText(month));
}

QString frmDebt::payoffDate(int16_t debt) const {
  // The last month index of the debt's schedule: a row count of 24 gives month 23 from the start.
  return monthText(static_cast<int>(m_dyn->GetInfo(debt, 0, Cdyninfo::kRowCount).number()) - 1);
}

QString frmDebt::debtFreeDate() const {
  // Uses the last debt's row count without subtracting one, so it names the month after that
  // debt's final payment: 24 rows give month 24.
  return monthText(static_cast<int>(m_dyn->GetInfo(m_lastDebt, 0, Cdyninfo::kRowCount).number()));
}

// Every money figure on the page goes through the regional currency format, with the number of
// decimals chosen by the caller.
QString frmDebt::amount(double value, int decimals) const {
  return currencyText(m_regional, value, decimals);
}

}  // namespace torvane
