/*
 * Lays out one plan's Attack Money controls on a tab page and turns what the user types into
 * signals; it never changes the plan record itself. Each box keeps the text it showed when it
 * gained the focus, and leaving it or pressing Enter emits that text beside the typed one, so
 * listeners can tell whether anything changed. The five rows show payments m_firstShown to
 * m_firstShown + 4. m_fmPayment ties the focused row's text to the payment it was typed for, and
 * scrolling away from a modified box posts a queued rowEntered for that payment. m_rebuilding, set
 * by setTimelineLength and follow around their scroll bar changes, keeps a rebuild from storing
 * what was typed. setTimelineLength is what first moves m_firstShown from 0 to 1, so the rows are
 * filled after it.
 */
#include "planner/workspace/attack_money_panel.h"

#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <tuple>

#include "planner/controls/edit_box.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/simple_controls.h"
#include "planner/controls/twips.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/workspace/debt_page_layout.h"
#include "planner/workspace/figure_text.h"

namespace torvane {

using controls::EditBox;

namespace {

// The label paints from Window/WindowText, which shows only because each payment label has
// autoFillBackground set; the edit box paints from Base/Text.
void paintRow(QLabel* pmt, EditBox* fm, const QColor& back, const QColor& text) {
  QPalette label = pmt->palette();
  label.setColor(QPalette::Window, back);
  label.setColor(QPalette::WindowText, text);
  pmt->setPalette(label);
  QPalette box = fm->palette();
  box.setColor(QPalette::Base, back);
  box.setColor(QPalette::Text, text);
  fm->setPalette(box);
}

}  // namespace

AttackMoneyPanel::AttackMoneyPanel(QWidget* page, int plan, const Regional& regional)
    : QObject(page), m_regional(regional), m_planOne(plan == 1), m_page(page) {
  // Appends the plan number to an object name stem, e.g. "blkBase" on plan 2 gives "blkBase2".
  const auto name = [plan](const char* stem) {
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(plan).toLatin1();
  };
  debt_layout::caption(page, tr("Initial Attack Money"), 240, 480, 1680);
  m_base = debt_layout::entryBox(page, name("blkBase").constData(), 1680, 420, 975, 0);
  m_base->setToolTip(tr("Extra money applied to your debt."));
  debt_layout::caption(page, tr("Growth Per Year (%)"), 240, 840, 1680);
  m_growth = debt_layout::entryBox(page, name("blkGrowth").constData(), 1680, 780, 975, 0);
  m_growth->setToolTip(tr("Increase the Attack Money by this percent every 12 months."));

  // Column headings; their left edges and widths match the payment labels and the edit boxes of
  // the rows below.
  for (auto [heading, left, width] :
       {std::tuple{QT_TR_NOOP("Pmt"), 360, 735}, {QT_TR_NOOP("Attack Money"), 1080, 1215}}) {
    auto* box = new QLabel(tr(heading), page);
    box->setFrameShape(QFrame::Box);
    box->setAlignment(Qt::AlignCenter);
    controls::placeTwips(box, left, 1200, width, 255);
  }
  for (int k = 0; k < 5; ++k) {
    // Row k starts 240 twips below the one above it: row 0 at 1440, row 4 at 2400.
    const int top = 1440 + 240 * k;
    auto* pmt = new QLabel(QStringLiteral("#"), page);
    // Names come out as e.g. "txtPmt2(3)" for plan 2, row 3.
    pmt->setObjectName(QStringLiteral("txtPmt%1(%2)").arg(plan).arg(k));
    pmt->setFrameShape(QFrame::Box);
    pmt->setAlignment(Qt::AlignCenter);
    pmt->setAutoFillBackground(true);
    controls::placeTwips(pmt, 360, top, 735, 285);
    m_pmt[k] = pmt;

    auto* fm = new EditBox(page);
    fm->setObjectName(QStringLiteral("blkFM%1(%2)").arg(plan).arg(k));
    controls::placeTwips(fm, 1080, top, 1215, 285);
    fm->setAlignment(Qt::AlignRight);
    fm->setMaxLength(m_planOne ? 15 : 0);
    fm->setAccessibleName(tr("Attack Money, row %1").arg(k + 1));
    fm->setToolTip(
        tr("Override the default Attack Money.  To return a payment to the original "
           "Attack Money value, clear field and press the Enter key."));
    m_fm[k] = fm;
  }
  m_scroll = controls::placeNamed(new controls::VScrollBar(page), name("sFM").constData(), 2280,
                                  1200, 255, 1485);
  m_scroll->setAccessibleName(tr("Attack Money rows"));
  connectEntries();
}

void AttackMoneyPanel::connectEntries() {
  m_base->setHandlesEnter(true);
  // The text from focus gain is what the emitted signal carries, so listeners compare against the
  // figure shown on entry and not against a later redraw.
  connect(m_base, &EditBox::focusGained, this, [this] { m_baseOnEntry = m_base->text(); });
  connect(m_base, &EditBox::focusLost, this, [this] { emit baseEntered(m_baseOnEntry); });
  connect(m_base, &EditBox::enterPressed, this, [this] {
    emit baseEntered(m_baseOnEntry);
    m_growth->setFocus(Qt::TabFocusReason);
  });

  m_growth->setHandlesEnter(true);
  connect(m_growth, &EditBox::focusGained, this, [this] { m_growthOnEntry = m_growth->text(); });
  // Leaving the growth box and pressing Enter in it report the same way.
  for (auto signal : {&EditBox::focusLost, &EditBox::enterPressed})
    connect(m_growth, signal, this, [this] { emit growthEntered(m_growthOnEntry); });

  for (int k = 0; k < 5; ++k) {
    EditBox* fm = m_fm[k];
    fm->setHandlesEnter(true);
    // Records both the text and the payment number the row shows, since the rows can scroll while
    // the box keeps the focus.
    connect(fm, &EditBox::focusGained, this, [this, k, fm] {
      m_fmOnEntry = fm->text();
      m_fmPayment = m_firstShown + k;
    });
    connect(fm, &EditBox::focusLost, this, [this, k] { rowLeft(k); });
    connect(fm, &EditBox::enterPressed, this, [this, k] {
      rowLeft(k);
      // Plan 2 moves down its rows; from the last row back up one.
      if (!m_planOne) m_fm[k < 4 ? k + 1 : 3]->setFocus(Qt::TabFocusReason);
    });
  }

  connect(m_scroll, &QScrollBar::valueChanged, this, [this](int first) {
    // Must run before m_firstShown changes: it compares the new top payment with the payment the
    // focused box was entered for.
    leaveMovingRow(first);
    m_firstShown = first;
    emit scrolled();
  });
}

void AttackMoneyPanel::rowLeft(int row) {
  // showRows clears the payment label for rows past the timeline's end, so an empty label means
  // there is no payment to store an amount for.
  if (m_pmt[row]->text().isEmpty()) return;  // a row past the timeline's end
  emit rowEntered({m_fm[row], m_fm[row]->text(), m_fmOnEntry, m_fmPayment});
}

void AttackMoneyPanel::showSettings(const Cinfo& info) {
  m_base->setText(currencyText(m_regional, info.GetFM(0, Cinfo::kFMBase, m_planOne).number(), 2));
  m_growth->setText(
      percentText(m_regional, info.GetFM(0, Cinfo::kFMGrowth, m_planOne).number(), 2));
}

void AttackMoneyPanel::setTimelineLength(int last) {
  // setRange can clamp the bar's value and fire valueChanged; the flag keeps leaveMovingRow from
  // storing an edit during that.
  m_rebuilding = true;
  // The top row may go to last - 4 so the bottom row reaches the last payment: last 30 gives 1 to
  // 26. With last of 5 or less the test fails and the maximum is last itself, e.g. last 3 gives 1
  // to 3.
  m_scroll->setRange(1, 1 < last - 4 ? last - 4 : last);
  m_rebuilding = false;
  if (m_firstShown == 0) m_firstShown = 1;
}

void AttackMoneyPanel::showRows(const Cinfo& info, const Cdyninfo& dyn, int current, int last,
                                bool rebuilding) {
  // The planned series runs to the horizon + 1; a payoff that a negative Attack Money pushed
  // past it has no planned amount, and its rows show none.
  const int plannedMonths = dyn.GetMaxDebtTime() + 2;
  // The focused box keeps what the user is typing while it still shows that payment.
  const int focused = focusedRow();
  // Only an edit made outside a rebuild is protected from being overwritten.
  const bool typing = focused >= 0 && !rebuilding && m_fm[focused]->isModified();
  for (int k = 0; k < 5; ++k) {
    const int n = m_firstShown + k;
    QLabel* pmt = m_pmt[k];
    EditBox* fm = m_fm[k];
    if (n > last) {
      pmt->clear();
      fm->clear();
      continue;
    }
    // Payment numbers start at 1 and months at 0, so payment 1 reads month 0.
    const auto month = static_cast<int16_t>(n - 1);
    pmt->setText(QString::number(n));
    // The typed text is kept only while the box still shows the payment it was typed for; a box
    // that has scrolled to another payment is refilled.
    if (!(typing && k == focused && n == m_fmPayment))
      fm->setText(month < plannedMonths ? currencyText(m_regional, dyn.GetFM(month), 2)
                                        : QString());
    const QPalette& system = m_page->palette();
    // An override row is red whatever else holds; the payment on view gets button colours only
    // when it has no override.
    if (info.IsFMOverride(month, m_planOne) != -1)
      paintRow(pmt, fm, QColor(255, 0, 0), controls::readableOn(QColor(255, 0, 0), Qt::white));
    else if (n == current)
      paintRow(pmt, fm, system.color(QPalette::Button), system.color(QPalette::ButtonText));
    else
      paintRow(pmt, fm, system.color(QPalette::Base), system.color(QPalette::Text));
  }
  // Without this, leaving the box would compare the new payment's figure with the old payment's
  // entry text and report a change that was never typed.
  if (focused >= 0 && m_firstShown + focused != m_fmPayment) {
    // Another payment is under the box now: leaving it compares with that payment's figure.
    m_fmOnEntry = m_fm[focused]->text();
    m_fmPayment = m_firstShown + focused;
  }
}

void AttackMoneyPanel::clearRows() {
  for (int k = 0; k < 5; ++k) {
    m_pmt[k]->clear();
    m_fm[k]->clear();
  }
}

void AttackMoneyPanel::follow(int payment, bool rebuilding) {
  m_rebuilding = rebuilding;
  // Setting a new value runs the bar's own change handling.
  m_scroll->setValue(std::min(payment, m_scroll->maximum()));
  m_rebuilding = false;
}

void AttackMoneyPanel::keepEntryTexts() {
  m_baseOnEntry = m_base->text();
  m_growthOnEntry = m_growth->text();
  const int k = focusedRow();
  if (k < 0) return;
  m_fmOnEntry = m_fm[k]->text();
  m_fmPayment = m_firstShown + k;
}

int AttackMoneyPanel::focusedRow() const {
  for (int k = 0; k < 5; ++k) {
    if (m_fm[k]->hasFocus()) return k;
  }
  // -1 when no row box has the focus.
  return -1;
}

void AttackMoneyPanel::leaveMovingRow(int first) {
  // The rows are about to show other payments under the focused box. What the user typed
  // there belongs to the payment it was typed for and is stored for that one, once the move
  // is over; the box then holds the new payment's figure, which leaving it does not store.
  const int k = focusedRow();
  // Nothing to carry over when no row has the focus, during a rebuild, or when the focused row
  // will still show the same payment after the move.
  if (k < 0 || m_rebuilding || first + k == m_fmPayment) return;
  EditBox* fm = m_fm[k];
  if (!fm->isModified()) return;
  // Cleared so that the figure the box is about to show for the new payment is not taken as typed.
  fm->setModified(false);
  // Queued so that the entry is emitted after the scroll has finished; the box is null because the
  // row no longer shows that payment.
  QMetaObject::invokeMethod(
      this,
      [this, entry = AttackMoneyEntry{nullptr, fm->text(), m_fmOnEntry, m_fmPayment}] {
        emit rowEntered(entry);
      },
      Qt::QueuedConnection);
}

}  // namespace torvane
