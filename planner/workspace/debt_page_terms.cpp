// The debt page's part in debt terms: the Terms dialog of the picked debt, the one-off payments,
// the marks of debts with terms, and the months in which a debt got less than its minimum.

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "planner/controls/edit_box.h"
#include "planner/controls/frame.h"
#include "planner/controls/grid.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/twips.h"
#include "planner/core/plan_record.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/debt_page_layout.h"
#include "planner/workspace/debt_terms_edit.h"
#include "planner/workspace/figure_text.h"
#include "planner/workspace/one_off_dialog.h"
#include "planner/workspace/terms_dialog.h"

namespace torvane {

using controls::placeNamed;

namespace {

constexpr int kNameColumn = 1;
constexpr int kThisPaymentColumn = 6;

// A dark red is passed through readableOn with the widget's colour for the role behind, so the
// warning text can be read on that background.
QColor warning(const QWidget* on, QPalette::ColorRole behind) {
  return controls::readableOn(on->palette().color(behind), QColor(192, 0, 0));
}

// The plan's start date without its day, as the dialogs take it.
std::chrono::year_month startMonth(const Cinfo& info) {
  return {info.GetStartDate().year(), info.GetStartDate().month()};
}

}  // namespace

void frmDebt::createTermsControls(QWidget* summaryPage, QWidget* infoPage) {
  // Right-aligned on the payoff frame's caption line (top 0); showTermsMarks sets its text.
  m_termsNote = placeNamed(new QLabel(m_payoffFrame), "txtTermsNote", 2400, 0, 4800, 255);
  m_termsNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Between the tab strip and the first rule.
  m_shortNote = placeNamed(new QLabel(summaryPage), "txtShortMonths", 240, 400, 4920, 660);
  m_shortNote->setWordWrap(true);
  m_shortNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Only WindowText turns red; the label's other palette colours stay as inherited.
  QPalette red = m_shortNote->palette();
  red.setColor(QPalette::WindowText, warning(m_shortNote, QPalette::Window));
  m_shortNote->setPalette(red);

  // One-off payments belong to both plans: on the Extra Money frame's caption line, as Add New
  // Debt sits on the debt list's.
  m_oneOff = placeNamed(new QPushButton(tr("&One-Off Payments..."), m_extraFrame), "btnOneOff",
                        1380, 0, 1635, 255);
  m_oneOff->setToolTip(tr("Lump sums added to a month's Attack Money in Plan 1 and Plan 2."));

  m_terms = placeNamed(new QPushButton(tr("&Terms..."), infoPage), "btnTerms", 2760, 2280, 1215,
                       375);
  m_terms->setToolTip(tr("Promotional rate, rate changes, percentage minimum and due day of "
                         "this debt."));
  debt_layout::caption(infoPage, tr("Terms:"), 2640, 1320);
  m_debtTerms = placeNamed(new QLabel(infoPage), "txtDebtTerms", 2640, 1560, 2700, 660);
  m_debtTerms->setWordWrap(true);
  m_debtTerms->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  setTabOrder(m_change, m_terms);
  setTabOrder(m_terms, m_delete);
  connect(m_terms, &QPushButton::clicked, this, &frmDebt::editTerms);
  connect(m_oneOff, &QPushButton::clicked, this, &frmDebt::editOneOff);
}

void frmDebt::editTerms() {
  // Needs a plan and a picked debt; with m_selectedDebt below 0 the button does nothing.
  if (!m_info || m_selectedDebt < 0) return;
  const int16_t d = m_selectedDebt;
  const double balance = m_info->GetDebt(d, Cinfo::kDebtBalance).number();
  const double rate = m_info->GetDebt(d, Cinfo::kDebtRate).number();
  const std::chrono::year_month start = startMonth(*m_info);
  // Balance, rate and start are copied into the lambda, so the dialog can preview the start
  // month's minimum for each set of terms it shows without touching the plan.
  TermsDialog dialog(
      m_regional, m_boxes, QString::fromStdString(m_info->GetDebt(d, Cinfo::kDebtName).text()),
      start, m_info->GetDebtTerms(d),
      [=](const DebtTerms& terms) { return StartMinimumFor(start, balance, rate, terms); }, this);
  dialog.exec();
  // Cancel, or terms equal to the stored ones, leave the plan alone, so applyEdit runs only on a
  // real change.
  if (!dialog.IsOK() || dialog.terms() == m_info->GetDebtTerms(d)) return;
  applyEdit([&] { m_info->SetDebtTerms(d, dialog.terms()); });
}

void frmDebt::editOneOff() {
  if (!m_info) return;
  OneOffDialog dialog(m_regional, m_boxes, startMonth(*m_info), m_info->GetOneOff(), this);
  dialog.exec();
  // Same rule as editTerms: only a changed list of payments is applied.
  if (!dialog.IsOK() || dialog.payments() == m_info->GetOneOff()) return;
  applyEdit([&] { m_info->SetOneOff(dialog.payments()); });
}

void frmDebt::showTermsMarks() {
  m_terms->setEnabled(m_hasFigures);
  // The caption counts the payments; for example, 3 payments read "One-Off Payments (3)...".
  const size_t oneOff = m_info ? m_info->GetOneOff().size() : 0;
  m_oneOff->setText(oneOff == 0 ? tr("&One-Off Payments...")
                                : tr("&One-Off Payments (%1)...").arg(oneOff));
  const bool withTerms = m_info && m_info->HasTerms();
  m_termsNote->setText(withTerms ? tr("This plan uses debt terms (* marks a debt with terms).")
                                 : QString());
  // Grid row r is table item row r - 1, and its column 0 holds the debt's index into the plan.
  for (int r = 1; r < m_debts->rows(); ++r) {
    const auto d = static_cast<int16_t>(m_debts->cellText(r, 0).toInt());
    const DebtTerms& terms = m_info->GetDebtTerms(d);
    // A debt with empty terms keeps its name and tooltip untouched.
    if (terms.empty()) continue;
    QTableWidgetItem* name = m_debts->item(r - 1, kNameColumn);
    name->setText(name->text() + QStringLiteral(" *"));
    name->setToolTip(tr("Terms: %1").arg(TermsSummary(m_regional, terms)));
  }

  // With no short months the warning is cleared; otherwise it names the first one and counts the
  // rest.
  if (m_shortMonths.empty()) {
    m_shortNote->clear();
    return;
  }
  const ShortMonth& first = m_shortMonths.front();
  const QString name = QString::fromStdString(m_info->GetDebt(first.debt, Cinfo::kDebtName).text());
  QString note = tr("Attention: in %1 the debt \"%2\" gets %3, less than its minimum of %4: the "
                    "budget does not cover every minimum.")
                     .arg(monthText(first.month), name, amount(first.paid, 2),
                          amount(first.minimum, 2));
  // For example, with 3 short months the first is named and "2 more months fall short." follows;
  // with exactly 2 the singular text is used.
  if (m_shortMonths.size() > 1) {
    note += QLatin1Char(' ') +
            (m_shortMonths.size() == 2
                 ? tr("1 more month falls short.")
                 : tr("%1 more months fall short.").arg(m_shortMonths.size() - 1));
  }
  note += QLatin1Char(' ') + tr("They are shown in red in the debt list and the Amortization.");
  m_shortNote->setText(note);
}

void frmDebt::showDebtTerms() {
  const DebtTerms& terms = m_info->GetDebtTerms(m_selectedDebt);
  // Empty terms show "none" in place of a summary.
  m_debtTerms->setText(terms.empty() ? tr("none") : TermsSummary(m_regional, terms));
  // The percentage minimum sets the stored minimum; a typed one would be overwritten.
  m_pay->setReadOnly(terms.minimum.has_value());
  // The tooltip tells why the box can't be typed in when the percentage minimum sets it.
  m_pay->setToolTip(terms.minimum ? tr("Set by the percentage minimum: the start month's minimum.")
                                  : tr("Minimum required payment at time of balance."));
}

// Colours the This Payment cell of every debt row red if that debt is short in `month`, and back
// to the normal text colour otherwise, so a flag from an earlier month does not stay.
void frmDebt::flagShortPayments(int16_t month) {
  const QColor normal = m_debts->palette().color(QPalette::Text);
  const QColor red = warning(m_debts, QPalette::Base);
  for (int r = 1; r < m_debts->rows(); ++r) {
    const auto d = static_cast<int16_t>(m_debts->cellText(r, 0).toInt());
    // A linear search over all short months for this debt and this month.
    const bool isShort = std::any_of(m_shortMonths.begin(), m_shortMonths.end(),
                                     [&](const ShortMonth& s) { return s.debt == d && s.month == month; });
    QTableWidgetItem* cell = m_debts->item(r - 1, kThisPaymentColumn);
    cell->setForeground(isShort ? red : normal);
    cell->setToolTip(isShort ? tr("Less than this debt's minimum payment") : QString());
  }
}

// Turns red every column but the first in each Amortization row where the selected debt got less
// than its minimum.
void frmDebt::flagShortRows() {
  const QColor red = warning(m_amor, QPalette::Base);
  for (const ShortMonth& s : m_shortMonths) {
    // Short months of other debts are skipped, as is any month whose grid row s.month + 1 lies
    // past the table; the item row is s.month, one less, as in the debt list.
    if (s.debt != m_selectedDebt || s.month + 1 >= m_amor->rows()) continue;
    for (int c = 1; c < m_amor->cols(); ++c) {
      QTableWidgetItem* cell = m_amor->item(s.month, c);
      cell->setForeground(red);
      // The tooltip gives that month's minimum to two decimals.
      cell->setToolTip(tr("Less than the minimum of %1").arg(amount(s.minimum, 2)));
    }
  }
}

}  // namespace torvane
