/*
 * Applies the debt page's entry rules to the plan. Each handler puts the box text into regional
 * form, checks it, and hands an accepted edit as a lambda to m_apply, which changes the plan
 * record and reports whether the engine accepted the result. Focus handlers set up in the
 * constructor make Enter walk Description, Balance and Minimum Payment through the hidden nextDebt
 * button, with m_enterStep keeping the place, and make Annual Rate press Change. Renaming a debt
 * renames its recorded payments in the log, after asking, and renames them back when the plan
 * refuses the change.
 */
#include "planner/workspace/debt_edit_rules.h"

#include <QPushButton>

#include "planner/controls/edit_box.h"
#include "planner/controls/form.h"
#include "planner/controls/message_box.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/storage/payment_log.h"
#include "planner/workspace/attack_money_panel.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/figure_text.h"
#include "planner/workspace/new_debt_dialog.h"

namespace torvane {

using controls::EditBox;
using controls::Message;

namespace {

// Only marked for translation under the DebtEditRules context here; each use passes the text
// through tr().
const char* const kNeverPaidOff = QT_TRANSLATE_NOOP(
    "torvane::DebtEditRules",
    "This debt will never be paid off.  The payment must be greater than the interest payment.");

}  // namespace

// With the window as QObject parent, the rules are deleted together with the page.
DebtEditRules::DebtEditRules(controls::ChildWindow& window, const Regional& regional,
                             controls::MessageBoxService& boxes, const DebtBoxes& debt, Apply apply)
    : QObject(&window),
      m_window(window),
      m_regional(regional),
      m_boxes(boxes),
      m_debt(debt),
      m_apply(std::move(apply)) {
  // Enter walks Description, Balance and Minimum Payment through the hidden catcher, and
  // presses Change from Annual Rate.
  const std::pair<EditBox*, int> steps[] = {{m_debt.name, 0}, {m_debt.balance, 1}, {m_debt.pay, 2}};
  for (const auto& [entry, entryStep] : steps) {
    // A lambda captures a copy, not the binding itself, which clang 14 cannot capture.
    connect(entry, &EditBox::focusGained, this, [this, step = entryStep] {
      m_enterStep = step;
      // While one of the first three boxes has focus, Enter presses nextDebt rather than Change.
      m_window.setDefaultButton(m_debt.nextDebt);
    });
  }
  connect(m_debt.rate, &EditBox::focusGained, this, [this] {
    m_enterStep = 0;
    m_window.setDefaultButton(m_debt.change);
  });
  // On leaving, the money boxes are rewritten with two decimals and the rate box in rate form.
  for (EditBox* money : {m_debt.balance, m_debt.pay}) {
    connect(money, &EditBox::focusLost, this,
            [this, money] { money->setText(entry::amountText(m_regional, money->text(), 2)); });
  }
  connect(m_debt.rate, &EditBox::focusLost, this,
          [this] { m_debt.rate->setText(entry::rateText(m_regional, m_debt.rate->text())); });
  connect(m_debt.nextDebt, &QPushButton::clicked, this, &DebtEditRules::nextDebtBox);
  m_window.setDefaultButton(m_debt.nextDebt);
}

std::optional<double> DebtEditRules::number(const QString& text) const {
  return entry::readNumber(m_regional, text);
}

// A debt counts as never paid off when the calculation returns something that is not a number.
bool DebtEditRules::neverPaidOff(double balance, double payment, double rate) const {
  return !Ccalc().FinCalc(4, balance, payment, rate, 0, 0).isNumber();
}

// m_enterStep stays -1 until a box gains focus, so a press before that only sets it to 0 and moves
// nothing. From 0 the focus goes to Balance, from 1 to Payment, and from 2 to Rate, where Change
// becomes the default and the step returns to 0.
void DebtEditRules::nextDebtBox() {
  const int old = m_enterStep;
  m_enterStep = old + 1;
  if (old == 0) {
    m_debt.balance->setFocus(Qt::TabFocusReason);
  } else if (m_enterStep == 2) {
    m_debt.pay->setFocus(Qt::TabFocusReason);
  } else if (m_enterStep == 3) {
    m_debt.rate->setFocus(Qt::TabFocusReason);
    m_window.setDefaultButton(m_debt.change);
    m_enterStep = 0;
  }
}

void DebtEditRules::changeDebt(Cinfo& info, int16_t debt) {
  // Enter in the rate box presses Change before the box lost the focus: read the rate as
  // leaving the box would have shown it, so an unreadable rate counts as 0%.
  m_debt.rate->setText(entry::rateText(m_regional, m_debt.rate->text()));
  // The rate is typed as a percentage and stored as a fraction: 6.5 becomes 0.065.
  const double rate = entry::readRate(m_regional, m_debt.rate->text()).value_or(0) / 100;
  const QString name = m_debt.name->text();
  if (name.isEmpty()) {
    m_boxes.show(&m_window,
                 {.text = tr("Please provide a Debt Description."), .title = tr("Error")});
    return;
  }
  const double balance = number(m_debt.balance->text()).value_or(0);
  if (balance <= 0) {
    m_boxes.show(&m_window,
                 {.text = tr("Balance must be a number greater than 0"), .title = tr("Error")});
    return;
  }
  // Payments are held as negative amounts: a typed 250 becomes -250 and is written back to the
  // box. A zero or unreadable payment stays 0 and is left to the never-paid-off check.
  double payment = number(m_debt.pay->text()).value_or(0);
  if (payment > 0) {
    payment = -payment;
    m_debt.pay->setText(QString::fromStdString(m_regional.plainText(payment)));
  }
  if (neverPaidOff(balance, payment, rate)) {
    m_boxes.show(&m_window, {.text = tr(kNeverPaidOff)});
    return;
  }
  const std::string oldName = info.GetDebt(debt, Cinfo::kDebtName).text();
  const std::string newName = name.toStdString();
  // Payments under a name two debts share belong to neither for sure: they stay where they are.
  bool shared = false;
  // Any other debt with the old name marks the name as shared; the debt being changed is skipped.
  for (int16_t d = 0; d < info.GetDebtCount(); ++d)
    shared = shared || (d != debt && info.GetDebt(d, Cinfo::kDebtName).text() == oldName);
  // An unchanged or shared name moves no payments and asks nothing. An empty result means the user
  // said no or the log failed, and the whole change is dropped.
  const std::optional<int> moved =
      oldName == newName || shared ? 0 : renamePayments(oldName, newName);
  if (!moved) return;
  // paymentsRenamed is emitted only when the plan accepted the change and at least one payment
  // moved.
  if (m_apply([&] { info.UpdateDebt(debt, newName, balance, payment, rate); })) {
    if (*moved > 0) emit paymentsRenamed(QString::fromStdString(oldName), name);
  } else if (*moved > 0) {
    // The plan keeps the old name: so do its payments.
    try {
      PaymentLog(m_paymentLog).renameDebt(newName, oldName);
    } catch (const PaymentLogError& e) {
      m_boxes.show(&m_window, {tr("The payments of \"%1\" could not take back its name.\n%2")
                                   .arg(QString::fromStdString(oldName),
                                        QString::fromStdString(e.what())),
                               tr("Error")});
    }
  }
}

void DebtEditRules::deleteDebt(Cinfo& info, int16_t debt) {
  const QString name = QString::fromStdString(info.GetDebt(debt, Cinfo::kDebtName).text());
  const controls::Answer answer = m_boxes.show(&m_window, {.text = tr("Delete \"%1\"?").arg(name),
                                                           .title = tr("Delete Debt"),
                                                           .buttons = Message::Buttons::YesNo});
  // Anything but Yes leaves the plan as it is; when DeleteDebt reports false, nothing is deleted
  // and the message is shown.
  if (answer != controls::Answer::Yes) return;
  bool deleted = false;
  m_apply([&] { deleted = info.DeleteDebt(debt); });
  if (!deleted) m_boxes.show(&m_window, {.text = tr("Can not delete last debt.")});
}

void DebtEditRules::addNewDebt(Cinfo& info) {
  // The cap is checked before the dialog opens.
  if (info.GetDebtCount() >= kMaxDebts) {
    m_boxes.show(&m_window, {.text = tr("A plan holds at most %1 debts.  Delete a debt "
                                        "before adding another.")
                                         .arg(kMaxDebts),
                             .title = tr("Error")});
    return;
  }
  frmNewDebt dialog(m_regional, m_boxes, &m_window);
  // The same dialog opens again after a refusal, so its entries are kept; only Cancel or an
  // accepted debt ends the loop.
  for (;;) {
    dialog.exec();
    if (!dialog.IsOK()) return;
    double rate = dialog.rate();
    // A rate above 1 is taken as a percentage: 7 becomes 0.07, while 0.07 is kept as given.
    if (rate > 1) rate /= 100;
    if (!neverPaidOff(dialog.balance(), dialog.payment(), rate)) {
      m_apply([&] {
        info.AddDebt(dialog.description().toStdString(), dialog.balance(), dialog.payment(), rate);
      });
      return;
    }
    m_boxes.show(&m_window, {.text = tr(kNeverPaidOff)});
  }
}

// Written back with no decimals and stored directly, not through m_apply; unreadable text is
// stored as 0.
void DebtEditRules::takeHomePay(Cinfo& info, EditBox* income) {
  income->setText(entry::amountText(m_regional, income->text(), 0));
  info.SetIncome(number(income->text()).value_or(0));
}

void DebtEditRules::baseEntered(Cinfo& info, EditBox* base, const QString& onEntry, bool planOne) {
  // After these two lines the text is either onEntry, which ends the call, or readable, so the
  // dereference below reads a number.
  if (!number(base->text())) base->setText(onEntry);
  if (base->text() == onEntry) return;
  const double value = *number(base->text());
  m_apply([&] { info.SetFMbase(value, planOne); });
}

void DebtEditRules::growthEntered(Cinfo& info, EditBox* growth, const QString& onEntry,
                                  bool planOne) {
  QString text = growth->text();
  if (planOne) {
    // Plan 1 takes "6%" as 6 and compares with the shown "6.00%" less its sign.
    if (text.endsWith(QLatin1Char('%'))) text.chop(1);
    if (!number(text)) text = onEntry.chopped(std::min<qsizetype>(1, onEntry.size()));
    if (onEntry == text + QLatin1Char('%')) {
      growth->setText(onEntry);  // unchanged: shown as it was, with its sign
      return;
    }
    growth->setText(text);
  } else {
    // Plan 2 takes plain numbers only: "6%" is discarded.
    if (!number(text)) text = onEntry;
    growth->setText(text);
    if (text == onEntry) return;
  }
  const std::optional<double> value = number(text);
  if (!value) return;  // nothing readable to fall back on
  m_apply([&] { info.SetFMgrowth(*value, planOne); });
}

void DebtEditRules::attackMoneyEntered(Cinfo& info, const AttackMoneyEntry& entry, bool planOne) {
  const auto show = [&entry](const QString& shown) {
    if (entry.box) entry.box->setText(shown);
  };
  // Rows count payments from 1; the plan record counts months from 0.
  const auto month = static_cast<int16_t>(entry.payment - 1);
  QString text = entry.typed;
  if (text.isEmpty()) {
    // Cleared: the month goes back to the computed Attack Money.
    show(currencyText(m_regional, info.GetFM(0, Cinfo::kFMBase, planOne).number(), 2));
    m_apply([&] { info.DeleteFM(month, planOne); });
    return;
  }
  // Unreadable text falls back to the value on entry; if that is also unreadable, it is shown and
  // nothing is applied.
  if (!number(text)) text = entry.onEntry;
  const std::optional<double> typed = number(text);
  if (!typed) {
    show(text);
    return;
  }
  // Plan 1 overrides are amounts to add; Plan 2 may take money away.
  if (planOne && *typed < 0) text = QString::fromStdString(m_regional.plainText(-*typed));
  show(text);
  if (text == entry.onEntry) return;
  const double value = *number(text);
  m_apply([&] { info.AddFM(month, value, planOne, true); });
}

std::optional<int> DebtEditRules::renamePayments(const std::string& from, const std::string& to) {
  std::error_code ec;
  // No log path or no log file means nothing to move and no question; the error_code overload of
  // exists does not throw.
  if (m_paymentLog.empty() || !std::filesystem::exists(m_paymentLog, ec)) return 0;
  try {
    PaymentLog log(m_paymentLog);
    const int count = log.countFor(from);
    if (count == 0) return 0;
    const QString fromName = QString::fromStdString(from), toName = QString::fromStdString(to);
    const QString text =
        count == 1 ? tr("\"%1\" has 1 recorded payment. Renaming it to \"%2\" renames the "
                        "payment too.\n\nRename the debt and its payment?")
                         .arg(fromName, toName)
                   : tr("\"%1\" has %3 recorded payments. Renaming it to \"%2\" renames them "
                        "too.\n\nRename the debt and its payments?")
                         .arg(fromName, toName, QString::number(count));
    const controls::Message ask{
        text,
        tr("Rename Debt"), controls::Message::Buttons::YesNo};
    // Anything but Yes aborts the rename. Otherwise the count the log reports as moved is
    // returned.
    if (m_boxes.show(&m_window, ask) != controls::Answer::Yes) return std::nullopt;
    return log.renameDebt(from, to);
  } catch (const PaymentLogError& e) {
    // Any log failure, while counting or renaming, keeps the debt's old name.
    m_boxes.show(&m_window, {tr("The debt keeps its name: its payments could not be renamed.\n%1")
                                 .arg(QString::fromStdString(e.what())),
                             tr("Error")});
    return std::nullopt;
  }
}

}  // namespace torvane
