/*
 * A tool window with five rows, each a button beside an entry box for present value, monthly
 * payment, annual rate, months or future value. Pressing a row's button passes all five boxes to
 * Ccalc().FinCalc with that row's code and writes the result into the row's box. Each box is
 * reformatted by the entry rules when it loses focus, so compute can read every box back as a
 * number.
 */
#include "planner/workspace/financial_calculator.h"

#include <QPushButton>
#include <stdexcept>

#include "planner/controls/edit_box.h"
#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/controls/twips.h"
#include "planner/core/rounding.h"
#include "planner/core/snowball.h"
#include "planner/workspace/entry_rules.h"

namespace torvane {

using controls::EditBox;
using controls::placeNamed;

frmCalc::frmCalc(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent)
    : Form(parent), m_regional(regional), m_boxes(boxes) {
  setWindowTitle(tr("Financial Calculator"));
  controls::setHelpPage(this, QStringLiteral("calculator.htm"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setDesignSize(3330, 3375);

  // The rows sit 480 twips apart, from top 240 down to 2160.
  m_pv = addRow(PresentValue, "Command1", tr("&Present Value"), "blkPV", 240, 16);
  m_pay = addRow(Payment, "Command2", tr("&Monthly Payment"), "blkPay", 720, 16);
  m_rate = addRow(AnnualRate, "Command3", tr("Annual &Rate (%)"), "blkRate", 1200, 10);
  m_months = addRow(Months, "Command4", tr("&Number of Months"), "blkMonths", 1680, 6);
  m_fv = addRow(FutureValue, "Command5", tr("&Future Value"), "blkFV", 2160, 16);

  // Money boxes start at a regional zero amount; once left, they show the currency text of their
  // number, or zero if the text is no number.
  const QString zeroAmount = QString::fromStdString(m_regional.currencyText(0, 2));
  for (EditBox* money : {m_pv, m_pay, m_fv}) {
    money->setText(zeroAmount);
    connect(money, &EditBox::focusLost, this,
            [this, money] { money->setText(entry::amountText(m_regional, money->text(), 2)); });
  }
  m_rate->setText(QStringLiteral("0%"));
  connect(m_rate, &EditBox::focusLost, this,
          [this] { m_rate->setText(entry::rateText(m_regional, m_rate->text())); });
  m_months->setText(QStringLiteral("0"));
  // Months keep up to two decimals on display; compute rounds them to a whole count.
  connect(m_months, &EditBox::focusLost, this, [this] {
    const std::optional<double> count = entry::readNumber(m_regional, m_months->text());
    m_months->setText(count ? entry::roundedText(m_regional, *count, 2) : QStringLiteral("0"));
  });

  auto* close =
      placeNamed(new QPushButton(tr("&Close"), this), "btnClose", 2040, 2880, 1095, 375);
  connect(close, &QPushButton::clicked, this, &frmCalc::hide);
  setCancelButton(close);  // Escape hides the calculator as Close does

  // Tab walks the five fields from top to bottom.
  const QList<QWidget*> order = {m_pv, m_pay, m_rate, m_months, m_fv};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // Then the buttons, from top to bottom, and Close.
  setTabOrder(m_fv, findChild<QPushButton*>(QStringLiteral("Command1")));
  m_pv->setFocus();
}

EditBox* frmCalc::addRow(Code code, const char* buttonName, const QString& caption,
                         const char* fieldName, int top, int maxLength) {
  auto* button = placeNamed(new QPushButton(caption, this), buttonName, 240, top, 1455, 375);
  // Each button computes its own row's code, captured by value.
  connect(button, &QPushButton::clicked, this, [this, code] { compute(code); });

  auto* field = placeNamed(new EditBox(this), fieldName, 1800, top, 1215, 285);
  field->setAlignment(Qt::AlignRight);
  field->setMaxLength(maxLength);
  // "&Present Value" gives its box the accessible name "Present Value".
  field->setAccessibleName(button->text().remove(QLatin1Char('&')));  // the button is its caption
  return field;
}

double frmCalc::amount(const EditBox* field) const {
  // Focus-loss rules keep the fields readable; a field typed into and not yet left reads as 0.
  return entry::readNumber(m_regional, field->text()).value_or(0.0);
}

void frmCalc::compute(Code code) {
  Value result;
  try {
    // Months round to a whole count that must fit int16_t; rate text such as "7.5%" becomes 0.075.
    const double months = entry::readNumber(m_regional, m_months->text()).value_or(0.0);
    const int16_t numMonth = checkedInt16(roundWhole(months), "number of months");
    const double annRate = entry::readRate(m_regional, m_rate->text()).value_or(0.0) / 100;
    result = Ccalc().FinCalc(code, amount(m_pv), amount(m_pay), annRate, numMonth, amount(m_fv));
  } catch (const std::overflow_error&) {
    // A month count beyond what the functions take is a failed computation too.
  }
  // After an overflow_error, result keeps its default value; any result that is not a number
  // brings up the error box and leaves every field as it was.
  if (!result.isNumber()) {
    m_boxes.show(this, {.text = tr("Error in calculation")});
    return;
  }
  const double answer = result.number();
  switch (code) {
    case PresentValue:
    case Payment:
    case FutureValue: {
      // Money results go back into the pressed row's box as currency with 2 decimals.
      EditBox* target = code == PresentValue ? m_pv : code == Payment ? m_pay : m_fv;
      target->setText(QString::fromStdString(m_regional.currencyText(answer, 2)));
      break;
    }
    case AnnualRate:
      // A rate comes back as a fraction: 0.0725 is shown as 7.25, rounded to 3 decimals, with %.
      m_rate->setText(entry::roundedText(m_regional, answer * 100, 3) + QLatin1Char('%'));
      break;
    case Months:
      // Months are shown to 2 decimals, not rounded to a whole count.
      m_months->setText(entry::roundedText(m_regional, answer, 2));
      break;
  }
}

}  // namespace torvane
