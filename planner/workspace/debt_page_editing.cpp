// How the user edits the plan on the debt page: what each box does on focus, on focus loss and
// on Enter, and the Change, Delete and Add New Debt commands.

#include <QLabel>
#include <QPushButton>

#include "planner/controls/edit_box.h"
#include "planner/controls/message_box.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/storage/payment_log.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/new_debt_dialog.h"

namespace torvane {

using controls::EditBox;
using controls::Message;

namespace {

const char* const kNeverPaidOff = QT_TRANSLATE_NOOP(
    "torvane::frmDebt",
    "This debt will never be paid off.  The payment must be greater than the interest payment.");

}  // namespace

void frmDebt::connectEditing() {
  // Enter walks Description, Balance and Minimum Payment through the hidden catcher, and
  // presses Change from Annual Rate.
  const std::pair<EditBox*, int> steps[] = {{m_name, 0}, {m_balance, 1}, {m_pay, 2}};
  for (const auto& [entry, entryStep] : steps) {
    // A lambda captures a copy, not the binding itself, which clang 14 cannot capture.
    connect(entry, &EditBox::focusGained, this, [this, step = entryStep] {
      m_enterStep = step;
      setDefaultButton(m_nextDebt);
    });
  }
  connect(m_rate, &EditBox::focusGained, this, [this] {
    m_enterStep = 0;
    setDefaultButton(m_change);
  });
  for (EditBox* money : {m_balance, m_pay}) {
    connect(money, &EditBox::focusLost, this,
            [this, money] { money->setText(entry::amountText(m_regional, money->text(), 2)); });
  }
  connect(m_rate, &EditBox::focusLost, this,
          [this] { m_rate->setText(entry::rateText(m_regional, m_rate->text())); });
  connect(m_nextDebt, &QPushButton::clicked, this, &frmDebt::nextDebtBox);
  connect(m_change, &QPushButton::clicked, this, &frmDebt::changeDebt);
  connect(m_delete, &QPushButton::clicked, this, &frmDebt::deleteDebt);
  connect(m_new, &QPushButton::clicked, this, &frmDebt::addNewDebt);
  setDefaultButton(m_nextDebt);

  m_income->setHandlesEnter(true);
  connect(m_income, &EditBox::focusLost, this, &frmDebt::incomeEntered);
  connect(m_income, &EditBox::enterPressed, this, &frmDebt::incomeEntered);

  connectPlanEditing(m_plans[0], true);
  connectPlanEditing(m_plans[1], false);
}

void frmDebt::connectPlanEditing(PlanPanel& panel, bool planOne) {
  EditBox* base = panel.base;
  EditBox* growth = panel.growth;
  base->setHandlesEnter(true);
  connect(base, &EditBox::focusGained, this, [this, base] { m_baseOnEntry = base->text(); });
  connect(base, &EditBox::focusLost, this,
          [this, &panel, planOne] { baseEntered(panel, planOne); });
  connect(base, &EditBox::enterPressed, this, [this, &panel, planOne] {
    baseEntered(panel, planOne);
    panel.growth->setFocus(Qt::TabFocusReason);
  });

  growth->setHandlesEnter(true);
  connect(growth, &EditBox::focusGained, this,
          [this, growth] { m_growthOnEntry = growth->text(); });
  for (auto signal : {&EditBox::focusLost, &EditBox::enterPressed})
    connect(growth, signal, this, [this, &panel, planOne] { growthEntered(panel, planOne); });

  for (int k = 0; k < 5; ++k) {
    EditBox* fm = panel.fm[k];
    fm->setHandlesEnter(true);
    connect(fm, &EditBox::focusGained, this, [this, &panel, k, fm] {
      m_fmOnEntry = fm->text();
      m_fmPayment = panel.firstShown + k;
    });
    connect(fm, &EditBox::focusLost, this,
            [this, &panel, k, planOne] { attackMoneyEntered(panel, k, planOne); });
    connect(fm, &EditBox::enterPressed, this, [this, &panel, k, planOne] {
      attackMoneyEntered(panel, k, planOne);
      // Plan 2 moves down its rows; from the last row back up one.
      if (!planOne) panel.fm[k < 4 ? k + 1 : 3]->setFocus(Qt::TabFocusReason);
    });
  }
}

void frmDebt::keepEntryTexts() {
  // The page was rebuilt under a box the user is in: what it shows now is what leaving it
  // compares with, or leaving would store the old figure as a change.
  PlanPanel& panel = activePanel();
  m_baseOnEntry = panel.base->text();
  m_growthOnEntry = panel.growth->text();
  const int k = focusedRow(panel);
  if (k < 0) return;
  m_fmOnEntry = panel.fm[k]->text();
  m_fmPayment = panel.firstShown + k;
}

int frmDebt::focusedRow(const PlanPanel& panel) const {
  for (int k = 0; k < 5; ++k) {
    if (panel.fm[k]->hasFocus()) return k;
  }
  return -1;
}

void frmDebt::leaveMovingRow(PlanPanel& panel, int first) {
  // The rows are about to show other payments under the focused box. What the user typed
  // there belongs to the payment it was typed for and is stored for that one, once the move
  // is over; the box then holds the new payment's figure, which leaving it does not store.
  const int k = focusedRow(panel);
  if (k < 0 || m_building || first + k == m_fmPayment) return;
  EditBox* fm = panel.fm[k];
  if (!fm->isModified()) return;
  fm->setModified(false);
  const bool planOne = &panel == &m_plans[0];
  QMetaObject::invokeMethod(
      this,
      [this, typed = fm->text(), onEntry = m_fmOnEntry, payment = m_fmPayment, planOne] {
        storeAttackMoney(nullptr, typed, onEntry, payment, planOne);
      },
      Qt::QueuedConnection);
}

bool frmDebt::applyEdit(const std::function<void()>& edit) {
  const Cinfo before = *m_info;
  edit();
  try {
    Recalculate();
  } catch (const PlanError& refused) {
    // The plan stays as it was, and so do the figures on show.
    *m_info = before;
    m_boxes.show(this, {.text = QString::fromStdString(refused.what()) +
                                tr("\n\nThe change was not made."),
                        .title = tr("Error")});
    if (m_hasFigures)
      BuildDebtPage();
    else
      clearFigures();
    return false;
  }
  refresh();
  return true;
}

std::optional<double> frmDebt::number(const QString& text) const {
  return entry::readNumber(m_regional, text);
}

bool frmDebt::neverPaidOff(double balance, double payment, double rate) const {
  return !Ccalc().FinCalc(4, balance, payment, rate, 0, 0).isNumber();
}

void frmDebt::nextDebtBox() {
  const int old = m_enterStep;
  m_enterStep = old + 1;
  if (old == 0) {
    m_balance->setFocus(Qt::TabFocusReason);
  } else if (m_enterStep == 2) {
    m_pay->setFocus(Qt::TabFocusReason);
  } else if (m_enterStep == 3) {
    m_rate->setFocus(Qt::TabFocusReason);
    setDefaultButton(m_change);
    m_enterStep = 0;
  }
}

void frmDebt::changeDebt() {
  // Enter in the rate box presses Change before the box lost the focus: read the rate as
  // leaving the box would have shown it, so an unreadable rate counts as 0%.
  m_rate->setText(entry::rateText(m_regional, m_rate->text()));
  const double rate = entry::readRate(m_regional, m_rate->text()).value_or(0) / 100;
  const QString name = m_name->text();
  if (name.isEmpty()) {
    m_boxes.show(this, {.text = tr("Please provide a Debt Description."),
                        .title = tr("Error")});
    return;
  }
  const double balance = number(m_balance->text()).value_or(0);
  if (balance <= 0) {
    m_boxes.show(this, {.text = tr("Balance must be a number greater than 0"),
                        .title = tr("Error")});
    return;
  }
  double payment = number(m_pay->text()).value_or(0);
  if (payment > 0) {
    payment = -payment;
    m_pay->setText(QString::fromStdString(m_regional.plainText(payment)));
  }
  if (neverPaidOff(balance, payment, rate)) {
    m_boxes.show(this, {.text = tr(kNeverPaidOff)});
    return;
  }
  const int16_t debt = m_selectedDebt;
  const std::string oldName = m_info->GetDebt(debt, Cinfo::kDebtName).text();
  if (oldName != name.toStdString() && !renamePayments(oldName, name.toStdString())) return;
  applyEdit([&] { m_info->UpdateDebt(debt, name.toStdString(), balance, payment, rate); });
}

void frmDebt::deleteDebt() {
  const QString name =
      QString::fromStdString(m_info->GetDebt(m_selectedDebt, Cinfo::kDebtName).text());
  const controls::Answer answer =
      m_boxes.show(this, {.text = tr("Delete \"%1\"?").arg(name),
                          .title = tr("Delete Debt"),
                          .buttons = Message::Buttons::YesNo});
  if (answer != controls::Answer::Yes) return;
  bool deleted = false;
  applyEdit([&] { deleted = m_info->DeleteDebt(m_selectedDebt); });
  if (!deleted) m_boxes.show(this, {.text = tr("Can not delete last debt.")});
}

void frmDebt::addNewDebt() {
  if (m_info->GetDebtCount() >= kMaxDebts) {
    m_boxes.show(this, {.text = tr("A plan holds at most %1 debts.  Delete a debt "
                                               "before adding another.")
                                    .arg(kMaxDebts),
                        .title = tr("Error")});
    return;
  }
  frmNewDebt dialog(m_regional, m_boxes, this);
  for (;;) {
    dialog.exec();
    if (!dialog.IsOK()) return;
    double rate = dialog.rate();
    if (rate > 1) rate /= 100;
    if (!neverPaidOff(dialog.balance(), dialog.payment(), rate)) {
      applyEdit([&] {
        m_info->AddDebt(dialog.description().toStdString(), dialog.balance(), dialog.payment(),
                        rate);
      });
      return;
    }
    m_boxes.show(this, {.text = tr(kNeverPaidOff)});
  }
}

void frmDebt::incomeEntered() {
  if (!m_info) return;
  m_income->setText(entry::amountText(m_regional, m_income->text(), 0));
  m_info->SetIncome(number(m_income->text()).value_or(0));
  ShowDebtRatio();
}

void frmDebt::baseEntered(PlanPanel& panel, bool planOne) {
  if (!m_info) return;
  EditBox* base = panel.base;
  if (!number(base->text())) base->setText(m_baseOnEntry);
  if (base->text() == m_baseOnEntry) return;
  const double value = *number(base->text());
  applyEdit([&] { m_info->SetFMbase(value, planOne); });
}

void frmDebt::growthEntered(PlanPanel& panel, bool planOne) {
  if (!m_info) return;
  EditBox* growth = panel.growth;
  QString text = growth->text();
  if (planOne) {
    // Plan 1 takes "6%" as 6 and compares with the shown "6.00%" less its sign.
    if (text.endsWith(QLatin1Char('%'))) text.chop(1);
    if (!number(text))
      text = m_growthOnEntry.chopped(std::min<qsizetype>(1, m_growthOnEntry.size()));
    if (m_growthOnEntry == text + QLatin1Char('%')) {
      growth->setText(m_growthOnEntry);  // unchanged: shown as it was, with its sign
      return;
    }
    growth->setText(text);
  } else {
    // Plan 2 takes plain numbers only: "6%" is discarded.
    if (!number(text)) text = m_growthOnEntry;
    growth->setText(text);
    if (text == m_growthOnEntry) return;
  }
  const std::optional<double> value = number(text);
  if (!value) return;  // nothing readable to fall back on
  applyEdit([&] { m_info->SetFMgrowth(*value, planOne); });
}

void frmDebt::attackMoneyEntered(PlanPanel& panel, int row, bool planOne) {
  if (!m_info || panel.pmt[row]->text().isEmpty()) return;  // a row past the timeline's end
  storeAttackMoney(panel.fm[row], panel.fm[row]->text(), m_fmOnEntry, m_fmPayment, planOne);
}

void frmDebt::storeAttackMoney(EditBox* fm, QString text, const QString& onEntry, int payment,
                               bool planOne) {
  // `fm` is the box still showing this payment, or null once the rows have moved on.
  const auto show = [fm](const QString& shown) {
    if (fm) fm->setText(shown);
  };
  const auto month = static_cast<int16_t>(payment - 1);
  if (text.isEmpty()) {
    // Cleared: the month goes back to the computed Attack Money.
    show(amount(m_info->GetFM(0, Cinfo::kFMBase, planOne).number(), 2));
    applyEdit([&] { m_info->DeleteFM(month, planOne); });
    return;
  }
  if (!number(text)) text = onEntry;
  const std::optional<double> typed = number(text);
  if (!typed) {
    show(text);
    return;
  }
  // Plan 1 overrides are amounts to add; Plan 2 may take money away.
  if (planOne && *typed < 0) text = QString::fromStdString(m_regional.plainText(-*typed));
  show(text);
  if (text == onEntry) return;
  const double value = *number(text);
  applyEdit([&] { m_info->AddFM(month, value, planOne, true); });
}

bool frmDebt::renamePayments(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (m_paymentLog.empty() || !std::filesystem::exists(m_paymentLog, ec)) return true;
  try {
    PaymentLog log(m_paymentLog);
    const int count = log.countFor(from);
    if (count == 0) return true;
    const QString payments =
        count == 1 ? tr("1 recorded payment") : tr("%1 recorded payments").arg(count);
    const controls::Message ask{
        tr("\"%1\" has %2. Renaming it to \"%3\" renames them too.\n\n"
           "Rename the debt and its payments?")
            .arg(QString::fromStdString(from), payments, QString::fromStdString(to)),
        tr("Rename Debt"), controls::Message::Buttons::YesNo};
    if (m_boxes.show(this, ask) != controls::Answer::Yes) return false;
    log.renameDebt(from, to);
    return true;
  } catch (const PaymentLogError& e) {
    m_boxes.show(this, {tr("The debt keeps its name: its payments could not be renamed.\n%1")
                            .arg(QString::fromStdString(e.what())),
                        tr("Error")});
    return false;
  }
}

}  // namespace torvane
