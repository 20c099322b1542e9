/*
 * Lays out the New Debt form and checks an entry before accepting it. Enter walks the boxes
 * through the hidden m_nextBlock button, guided by m_focusStep, until the rate box makes OK the
 * default. The amount and rate boxes are reformatted as the focus leaves them. When Terms... has
 * set a percentage minimum, the payment box is read-only and filled from StartMinimumFor, using
 * the start month, balance and rate. checkEntry both validates the entry and rewrites the payment
 * and rate boxes, and it sets m_rate, so the getters return checked values after an accepted
 * showing.
 */
#include "planner/workspace/new_debt_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "planner/controls/edit_box.h"
#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/controls/twips.h"
#include "planner/workspace/debt_terms_edit.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/terms_dialog.h"

namespace torvane {

using controls::EditBox;
using controls::moveTwips;
using controls::placeNamed;
using controls::placeTwips;

namespace {

// Every box shares the left edge 840 and the height 285; the caller sets the width and the length
// limit.
EditBox* makeBox(QWidget* parent, const char* name, int top, int width, int maxLength) {
  auto* box = placeNamed(new EditBox(parent), name, 840, top, width, 285);
  box->setMaxLength(maxLength);
  return box;
}

}  // namespace

frmNewDebt::frmNewDebt(const Regional& regional, controls::MessageBoxService& boxes,
                       QWidget* parent)
    : Form(parent), m_regional(regional), m_boxes(boxes) {
  setWindowTitle(tr("New Debt"));
  controls::setHelpPage(this, QStringLiteral("new-debt.htm"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setDesignSize(4785, 3915);
  createControls();

  // m_focusStep records the last box focused, so nextBlock knows which box follows.
  connect(m_name, &EditBox::focusGained, this, [this] { m_focusStep = 0; });
  connect(m_balance, &EditBox::focusGained, this, [this] { m_focusStep = 1; });
  connect(m_pay, &EditBox::focusGained, this, [this] { m_focusStep = 2; });
  // From the rate box on, Enter confirms the entry.
  connect(m_rateBox, &EditBox::focusGained, this, [this] { setDefaultButton(m_ok); });
  for (EditBox* amount : {m_balance, m_pay}) {
    connect(amount, &EditBox::focusLost, this,
            [this, amount] { amount->setText(entry::amountText(m_regional, amount->text(), 2)); });
  }
  connect(m_rateBox, &EditBox::focusLost, this,
          [this] { m_rateBox->setText(entry::rateText(m_regional, m_rateBox->text())); });
  // These connects come after the reformatting ones above, and Qt calls slots in connection order,
  // so showStartMinimum reads the balance and rate after they are reformatted.
  for (EditBox* figure : {m_balance, m_rateBox})
    connect(figure, &EditBox::focusLost, this, &frmNewDebt::showStartMinimum);
  connect(m_termsButton, &QPushButton::clicked, this, &frmNewDebt::editTerms);

  connect(m_nextBlock, &QPushButton::clicked, this, &frmNewDebt::nextBlock);
  connect(m_ok, &QPushButton::clicked, this, &frmNewDebt::confirm);
  connect(m_cancel, &QPushButton::clicked, this, &frmNewDebt::reject);
  // Until the rate box is reached, Enter goes to the hidden m_nextBlock and so on to the next box.
  setDefaultButton(m_nextBlock);
  setCancelButton(m_cancel);
  m_name->setFocus();
}

void frmNewDebt::createControls() {
  auto* note = new QLabel(tr("Note: This is a debt that can be eliminated.  Debts "
                                         "that should NOT be included are food, utilities, "
                                         "etc."),
                          this);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  placeTwips(note, 120, 240, 4575, 495);

  moveTwips(new QLabel(tr("Debt Description:"), this), 840, 840);
  m_name = makeBox(this, "blkName", 1080, 1695, 20);
  moveTwips(new QLabel(tr("Balance:"), this), 840, 1440);
  m_balance = makeBox(this, "blkBalance", 1680, 1335, 15);
  m_balance->setToolTip(tr("Balance of remaining debt."));
  moveTwips(new QLabel(tr("Minimum Payment:"), this), 840, 2040);
  m_pay = makeBox(this, "blkPay", 2280, 1215, 15);
  m_pay->setToolTip(tr("Minimum required payment at time of balance."));
  moveTwips(new QLabel(tr("Annual Rate (%):"), this), 840, 2640);
  m_rateBox = makeBox(this, "blkRate", 2880, 1095, 0);
  m_rateBox->setToolTip(tr("Annual interest rate"));

  m_ok = placeNamed(new QPushButton(tr("&OK"), this), "OKButton", 1080, 3360, 1215, 375);
  m_cancel = placeNamed(new QPushButton(tr("&Cancel"), this), "CancelButton", 2520, 3360,
                        1215, 375);
  // The Enter catcher sits behind Cancel: the user never sees or tabs to it.
  m_nextBlock = placeNamed(new QPushButton(this), "btnNextBlk", 3480, 3480, 255, 255);
  m_nextBlock->setFocusPolicy(Qt::NoFocus);
  m_nextBlock->lower();
  m_nextBlock->hide();  // nor does a screen reader find it

  setTabOrder(m_name, m_balance);
  setTabOrder(m_balance, m_pay);
  setTabOrder(m_pay, m_rateBox);
  m_termsButton = placeNamed(new QPushButton(tr("&Terms..."), this), "btnTerms", 2160, 2850,
                             1215, 345);
  m_termsButton->setToolTip(tr("Promotional rate, rate changes, percentage minimum and due "
                               "day of this debt."));
  m_termsButton->hide();  // until the caller can keep terms

  // The terms button keeps its place between rate and OK in the Tab order; while hidden, Qt skips
  // it.
  setTabOrder(m_rateBox, m_termsButton);
  setTabOrder(m_termsButton, m_ok);
  setTabOrder(m_ok, m_cancel);
}

QString frmNewDebt::description() const {
  return m_name->text();
}

double frmNewDebt::balance() const {
  return entry::readNumber(m_regional, m_balance->text()).value_or(0.0);
}

// Reads the box as it stands, with 0 when unreadable. After checkEntry the payment text is
// negative, so the value returned is negative as well.
double frmNewDebt::payment() const {
  return entry::readNumber(m_regional, m_pay->text()).value_or(0.0);
}

void frmNewDebt::enableTerms(std::chrono::year_month start) {
  m_start = start;
  m_termsButton->show();
}

void frmNewDebt::editTerms() {
  // Balance and rate are read now and copied into the callback, so the terms dialog previews the
  // minimum with the values as they were when Terms... was clicked. The rate box holds a
  // percentage: 18 becomes 0.18.
  const double balanceNumber = balance();
  const double rateNumber = entry::readRate(m_regional, m_rateBox->text()).value_or(0) / 100;
  TermsDialog dialog(
      m_regional, m_boxes, m_name->text(), m_start, m_terms,
      [start = m_start, balanceNumber, rateNumber](const DebtTerms& terms) {
        return StartMinimumFor(start, balanceNumber, rateNumber, terms);
      },
      this);
  dialog.exec();
  if (!dialog.IsOK()) return;
  m_terms = dialog.terms();
  // The caption shows whether any terms are kept.
  m_termsButton->setText(m_terms.empty() ? tr("&Terms...") : tr("&Terms (set)..."));
  showStartMinimum();
}

void frmNewDebt::showStartMinimum() {
  // The payment box can be typed into only when no percentage minimum is set.
  m_pay->setReadOnly(m_terms.minimum.has_value());
  if (!m_terms.minimum) return;
  const double rateNumber = entry::readRate(m_regional, m_rateBox->text()).value_or(0) / 100;
  // A minimum that cannot be worked out leaves the payment box empty. checkEntry does not read
  // that box while a minimum is set.
  if (const std::optional<double> minimum = StartMinimumFor(m_start, balance(), rateNumber, m_terms))
    m_pay->setText(entry::amountText(m_regional, QString::number(*minimum, 'f', 2), 2));
  else
    m_pay->clear();
}

void frmNewDebt::nextBlock() {
  EditBox* next[] = {m_balance, m_pay, m_rateBox};
  // Indexed by the box that had the focus last: 0 (name) moves to balance, 1 to payment, and 2 to
  // rate.
  next[m_focusStep]->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> frmNewDebt::checkEntry() {
  // Complaints come in this order: description, name taken, balance, payment, rate, and last the
  // minimum from terms.
  if (m_name->text().isEmpty()) return tr("Please provide a Debt Description.");
  if (m_nameTaken && m_nameTaken(m_name->text())) return nameTakenText(m_name->text());
  const std::optional<double> balanceNumber = entry::readNumber(m_regional, m_balance->text());
  if (!balanceNumber) return tr("Balance must contain a number.");
  if (*balanceNumber <= 0) return tr("Balance must be a number greater than 0");
  // A percentage minimum sets the payment once the rate is known.
  const std::optional<double> payNumber =
      m_terms.minimum ? 0.0 : entry::readNumber(m_regional, m_pay->text());
  // A readable positive payment is then written back negated, so 150 becomes -150. A box already
  // showing -150 from an earlier showing of the same dialog is left as it is.
  if (!payNumber) return tr("Minimum Payment must contain a number.");

  // The plan keeps payments as money paid out.
  if (*payNumber > 0) m_pay->setText(QString::fromStdString(m_regional.plainText(-*payNumber)));
  // An empty rate counts as 0, and any % is stripped from the box itself: 18% becomes 18 in the
  // box and 0.18 in m_rate.
  QString rateText = m_rateBox->text();
  if (rateText.isEmpty()) rateText = QStringLiteral("0");
  m_rateBox->setText(rateText.remove(QLatin1Char('%')));
  const std::optional<double> percent = entry::readNumber(m_regional, rateText);
  if (!percent) return tr("Annual Rate must contain a number.");
  m_rate = *percent / 100;
  // With a percentage minimum, the computed minimum replaces the payment and is written negative
  // like a typed one.
  if (m_terms.minimum) {
    const std::optional<double> minimum =
        StartMinimumFor(m_start, *balanceNumber, m_rate > 1 ? m_rate / 100 : m_rate, m_terms);
    if (!minimum) return tr("Minimum Payment must contain a number.");
    m_pay->setText(QString::fromStdString(m_regional.plainText(-*minimum)));
  }
  return std::nullopt;
}

QString frmNewDebt::nameTakenText(const QString& name) {
  return tr("The plan has a debt named \"%1\" already.  Please give each debt a name of its "
            "own: payments are recorded by the debt's name.")
      .arg(name);
}

void frmNewDebt::confirm() {
  // A complaint keeps the dialog open with the user's texts in place.
  if (const std::optional<QString> complaint = checkEntry()) {
    m_boxes.show(this, {.text = *complaint, .title = tr("Error")});
    return;
  }
  m_isOK = true;
  accept();
}

void frmNewDebt::reject() {
  // The flag must be reset because the same dialog can be shown again after an accepted showing;
  // IsOK then reports only the last showing.
  m_isOK = false;
  Form::reject();
}

}  // namespace torvane
