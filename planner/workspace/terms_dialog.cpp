/*
 * Builds a modal form for one debt's terms from three group boxes and a due-day row, fills it from
 * the given terms, and on OK turns it back into a DebtTerms in two passes. readTerms parses each
 * entry and stops at the first one it cannot read. checkedComplaint then takes the rule problem
 * CheckDebtTerms reports and points it back at the box or table cell that holds it. confirm shows
 * either kind of complaint, focuses the field and leaves the dialog open; only when both passes
 * find nothing does it store m_terms and set m_isOK. The note under the percentage minimum
 * re-reads the form on each change and asks the StartMinimumOf callback for the start month's
 * minimum.
 */
#include "planner/workspace/terms_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "planner/controls/edit_box.h"
#include "planner/controls/message_box.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/figure_text.h"

namespace torvane {

using controls::EditBox;

namespace {

// A caption and its box on one line of a grid; the caption's mnemonic reaches the box and a
// screen reader names the box by it.
EditBox* addEntry(QGridLayout* grid, int row, const QString& caption, const char* name,
                  const QString& tip) {
  auto* label = new QLabel(caption);
  auto* box = new EditBox;
  box->setObjectName(QLatin1String(name));
  // The accessible name drops the mnemonic and the colon, so "D&ue day (1-28):" is announced as
  // "Due day (1-28)".
  box->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
  box->setToolTip(tip);
  // With the box as buddy, the caption's Alt shortcut moves focus into the box.
  label->setBuddy(box);
  grid->addWidget(label, row, 0);
  grid->addWidget(box, row, 1);
  return box;
}

QString percentEntry(const Regional& regional, double fraction) {
  // The plan keeps rates as fractions, so 0.0525 is shown as 5.25 followed by a percent sign,
  // rounded by entry::roundedText to three decimals.
  return entry::roundedText(regional, fraction * 100, 3) + QLatin1Char('%');
}

}  // namespace

std::optional<std::chrono::year_month> ReadMonth(const QString& text) {
  const QString typed = text.trimmed();
  // ParseMonth is tried first; the slashed form below is only a fallback.
  if (auto month = ParseMonth(typed.toStdString())) return month;
  // The slashed fallback takes one or two month digits and four year digits, so "3/2028" gives
  // March 2028.
  static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
  const QRegularExpressionMatch match = slashed.match(typed);
  if (!match.hasMatch()) return std::nullopt;
  const std::chrono::year_month month{std::chrono::year{match.captured(2).toInt()},
                                      std::chrono::month{match.captured(1).toUInt()}};
  // "13/2028" or "0/2028" matches the pattern but is not a valid month, so it is refused here.
  if (!month.ok()) return std::nullopt;
  return month;
}

TermsDialog::TermsDialog(const Regional& regional, controls::MessageBoxService& boxes,
                         const QString& debt, std::chrono::year_month start,
                         const DebtTerms& terms, StartMinimumOf startMinimum, QWidget* parent)
    : Form(parent),
      m_regional(regional),
      m_boxes(boxes),
      m_start(start),
      m_startMinimum(std::move(startMinimum)) {
  setObjectName(QStringLiteral("frmTerms"));
  // With no debt name the title has no trailing dash.
  setWindowTitle(debt.isEmpty() ? tr("Debt Terms") : tr("Debt Terms - %1").arg(debt));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* intro = new QLabel(tr("All terms are optional; a debt without them keeps its one rate "
                              "and its Minimum Payment.  Months are typed as YYYY-MM, the plan "
                              "starts in %1.")
                               .arg(QString::fromStdString(MonthText(start))));
  intro->setWordWrap(true);

  auto* due = new QGridLayout;
  m_dueDay = addEntry(due, 0, tr("D&ue day (1-28):"), "blkDueDay",
                      tr("The day of the month the payment is due, for the calendar; empty "
                         "for none (the 1st)."));
  // Two characters are enough for any day from 1 to 28.
  m_dueDay->setMaxLength(2);
  // The empty third column takes the spare width, so the caption and box stay at their natural
  // size on the left.
  due->setColumnStretch(2, 1);

  m_ok = new QPushButton(tr("&OK"));
  m_ok->setObjectName(QStringLiteral("OKButton"));
  m_cancel = new QPushButton(tr("&Cancel"));
  m_cancel->setObjectName(QStringLiteral("CancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  // Each create call assigns the member pointers that the tab order and showTerms below rely on,
  // so the layout must be built first.
  layout->addWidget(createPromotion());
  layout->addWidget(createRateChanges());
  layout->addWidget(createMinimum());
  layout->addLayout(due);
  layout->addLayout(buttons);

  connect(m_ok, &QPushButton::clicked, this, &TermsDialog::confirm);
  connect(m_cancel, &QPushButton::clicked, this, &TermsDialog::reject);
  setDefaultButton(m_ok);
  setCancelButton(m_cancel);

  // Top to bottom, as the window reads.
  QWidget* order[] = {m_promo,       m_promoUntil, m_promoRate, m_deferred,  m_rates,
                      m_addRate,     m_removeRate, m_minimum,   m_percent,   m_floor,
                      m_plusInterest, m_dueDay,    m_ok,        m_cancel};
  // Chains each widget to the next, giving the top-to-bottom order listed above.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  m_promo->setFocus();

  // Filled before the note's signals are connected, so loading the boxes does not rebuild the note
  // once per field; the single call below does it once.
  showTerms(terms);
  for (EditBox* box : {m_percent, m_floor})
    connect(box, &EditBox::textChanged, this, &TermsDialog::updateMinimumNote);
  connect(m_plusInterest, &QCheckBox::toggled, this, &TermsDialog::updateMinimumNote);
  connect(m_minimum, &QGroupBox::toggled, this, &TermsDialog::updateMinimumNote);
  updateMinimumNote();
  // Keeps the natural height but makes the window at least 380 pixels wide.
  resize(sizeHint().expandedTo(QSize(380, 0)));
}

QGroupBox* TermsDialog::createPromotion() {
  m_promo = new QGroupBox(tr("&Promotional rate"));
  m_promo->setObjectName(QStringLiteral("grpPromo"));
  // While unchecked the group's boxes are disabled, and readTerms leaves promo unset however they
  // were filled.
  m_promo->setCheckable(true);
  auto* grid = new QGridLayout(m_promo);
  m_promoUntil = addEntry(grid, 0, tr("Until (YYYY-MM):"), "blkPromoUntil",
                          tr("The last month of the promotion, that month included."));
  m_promoRate = addEntry(grid, 1, tr("Rate (%):"), "blkPromoRate",
                         tr("The annual rate during the promotion; often 0."));
  m_deferred = new QCheckBox(tr("&Deferred interest"));
  m_deferred->setObjectName(QStringLiteral("chkDeferred"));
  m_deferred->setToolTip(
      tr("Interest at the usual rate is added up during the promotion and charged the month "
         "after it when anything is still owed then."));
  grid->addWidget(m_deferred, 2, 0, 1, 2);
  return m_promo;
}

QGroupBox* TermsDialog::createRateChanges() {
  auto* group = new QGroupBox(tr("Rate changes"));
  m_rates = new QTableWidget(0, 2);
  m_rates->setObjectName(QStringLiteral("gRates"));
  m_rates->setAccessibleName(tr("Rate changes"));
  m_rates->setHorizontalHeaderLabels({tr("From (YYYY-MM)"), tr("Rate (%)")});
  m_rates->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_rates->verticalHeader()->hide();
  // Tab leaves the table; the arrow keys move between its cells.
  m_rates->setTabKeyNavigation(false);
  m_rates->setSelectionMode(QAbstractItemView::SingleSelection);
  m_rates->setToolTip(tr("From the month on, that month included, the annual rate is the rate "
                         "given.  Type over a cell or press F2 to change it."));
  m_rates->setMinimumHeight(96);
  m_addRate = new QPushButton(tr("&Add"));
  m_addRate->setObjectName(QStringLiteral("btnAddRate"));
  m_addRate->setAccessibleName(tr("Add rate change"));
  m_removeRate = new QPushButton(tr("&Remove"));
  m_removeRate->setObjectName(QStringLiteral("btnRemoveRate"));
  m_removeRate->setAccessibleName(tr("Remove rate change"));
  auto* side = new QVBoxLayout;
  side->addWidget(m_addRate);
  side->addWidget(m_removeRate);
  side->addStretch();
  auto* row = new QHBoxLayout(group);
  row->addWidget(m_rates, 1);
  row->addLayout(side);

  // Adds an empty row and opens the editor on its From cell, so the month can be typed at once.
  connect(m_addRate, &QPushButton::clicked, this, [this] {
    addRateRow(QString(), QString());
    const int last = m_rates->rowCount() - 1;
    m_rates->setCurrentCell(last, 0);
    m_rates->setFocus(Qt::OtherFocusReason);
    m_rates->editItem(m_rates->item(last, 0));
  });
  connect(m_removeRate, &QPushButton::clicked, this, [this] {
    const int current = m_rates->currentRow();
    // With no current row there is nothing to remove.
    if (current < 0) return;
    m_rates->removeRow(current);
    // Remove stays disabled while the table is empty; addRateRow enables it again.
    m_removeRate->setEnabled(m_rates->rowCount() > 0);
  });
  return group;
}

QGroupBox* TermsDialog::createMinimum() {
  m_minimum = new QGroupBox(tr("Percentage &minimum"));
  m_minimum->setObjectName(QStringLiteral("grpMinimum"));
  m_minimum->setCheckable(true);
  auto* grid = new QGridLayout(m_minimum);
  m_percent = addEntry(grid, 0, tr("Share of balance (%):"), "blkPercent",
                       tr("The month's minimum is this share of the balance the month starts "
                          "with, but at least the floor."));
  m_floor = addEntry(grid, 1, tr("Floor:"), "blkFloor",
                     tr("The smallest minimum payment, whatever the balance."));
  m_plusInterest = new QCheckBox(tr("Plus the month's &interest"));
  m_plusInterest->setObjectName(QStringLiteral("chkPlusInterest"));
  grid->addWidget(m_plusInterest, 2, 0, 1, 2);
  m_minimumNote = new QLabel;
  m_minimumNote->setObjectName(QStringLiteral("txtMinimumNote"));
  m_minimumNote->setWordWrap(true);
  grid->addWidget(m_minimumNote, 3, 0, 1, 2);
  return m_minimum;
}

void TermsDialog::showTerms(const DebtTerms& terms) {
  // The group is checked exactly when the terms have a promotion; otherwise its boxes keep their
  // empty text.
  m_promo->setChecked(terms.promo.has_value());
  if (terms.promo) {
    m_promoUntil->setText(QString::fromStdString(MonthText(terms.promo->until)));
    m_promoRate->setText(percentEntry(m_regional, terms.promo->rate));
    m_deferred->setChecked(terms.promo->deferred);
  }
  for (const RateChange& change : terms.rates) {
    addRateRow(QString::fromStdString(MonthText(change.from)),
               percentEntry(m_regional, change.rate));
  }
  // Matches Remove to whether any change was loaded.
  m_removeRate->setEnabled(m_rates->rowCount() > 0);
  m_minimum->setChecked(terms.minimum.has_value());
  if (terms.minimum) {
    m_percent->setText(percentEntry(m_regional, terms.minimum->percent));
    m_floor->setText(currencyText(m_regional, terms.minimum->floor, 2));
    m_plusInterest->setChecked(terms.minimum->plusInterest);
  }
  // A due day of 0 means none, so the box is left empty rather than showing 0.
  if (terms.dueDay != 0) m_dueDay->setText(QString::number(terms.dueDay));
}

void TermsDialog::addRateRow(const QString& from, const QString& rate) {
  const int row = m_rates->rowCount();
  m_rates->insertRow(row);
  m_rates->setItem(row, 0, new QTableWidgetItem(from));
  auto* rateItem = new QTableWidgetItem(rate);
  rateItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_rates->setItem(row, 1, rateItem);
  // There is now at least one row, so Remove can be used.
  m_removeRate->setEnabled(true);
}

void TermsDialog::updateMinimumNote() {
  QString note = tr("A debt with a percentage minimum has its Minimum Payment set to the start "
                    "month's minimum.");
  // The complaint is thrown away: while the form is half typed or unreadable, the note simply
  // stays at its first sentence.
  Complaint ignored;
  // The callback is an std::function and may be empty, in which case the figure is never added.
  if (m_minimum->isChecked() && m_startMinimum) {
    if (const std::optional<DebtTerms> shown = readTerms(ignored)) {
      // The callback returns nothing when it cannot work out the figure; the note then keeps only
      // the general sentence.
      if (const std::optional<double> minimum = m_startMinimum(*shown)) {
        note += QLatin1Char(' ') +
                tr("With these terms it is %1.").arg(currencyText(m_regional, *minimum, 2));
      }
    }
  }
  m_minimumNote->setText(note);
}

std::optional<DebtTerms> TermsDialog::readTerms(Complaint& complaint) const {
  // Stores where the problem is and returns an empty result, so each check can end the read with
  // one return. A row and column of -1 mean a plain box rather than a table cell.
  const auto refuse = [&complaint](QString text, QWidget* where, int row = -1, int col = -1) {
    complaint = {std::move(text), where, row, col};
    return std::optional<DebtTerms>();
  };
  DebtTerms terms;
  if (m_promo->isChecked()) {
    const std::optional<std::chrono::year_month> until = ReadMonth(m_promoUntil->text());
    if (!until) return refuse(tr("Promotional rate, Until: type the month as YYYY-MM."), m_promoUntil);
    QString rateText = m_promoRate->text().trimmed();
    // An empty promotional rate is read as 0%.
    if (rateText.isEmpty()) rateText = QStringLiteral("0");
    const std::optional<double> rate = entry::readRate(m_regional, rateText);
    if (!rate) return refuse(tr("Promotional rate, Rate must contain a number."), m_promoRate);
    // Typed per cent becomes a fraction: 19.99 is kept as 0.1999.
    terms.promo = Promotion{*until, *rate / 100, m_deferred->isChecked()};
  }
  for (int row = 0; row < m_rates->rowCount(); ++row) {
    // A row without an item reads as empty text, which then goes through ReadMonth like any other
    // text.
    const auto cell = [this, row](int col) {
      const QTableWidgetItem* item = m_rates->item(row, col);
      return item ? item->text() : QString();
    };
    const std::optional<std::chrono::year_month> from = ReadMonth(cell(0));
    if (!from) {
      return refuse(tr("Rate change %1, From: type the month as YYYY-MM.").arg(row + 1), m_rates,
                    row, 0);
    }
    const std::optional<double> rate = entry::readRate(m_regional, cell(1));
    if (!rate)
      return refuse(tr("Rate change %1, Rate must contain a number.").arg(row + 1), m_rates, row, 1);
    // Changes are collected in table order here; the sort below reorders them.
    terms.rates.push_back({*from, *rate / 100});
  }
  if (m_minimum->isChecked()) {
    const std::optional<double> percent = entry::readRate(m_regional, m_percent->text());
    if (!percent)
      return refuse(tr("Percentage minimum, Share of balance must contain a number."), m_percent);
    QString floorText = m_floor->text().trimmed();
    // An empty floor is read as 0.
    if (floorText.isEmpty()) floorText = QStringLiteral("0");
    const std::optional<double> floor = entry::readNumber(m_regional, floorText);
    if (!floor) return refuse(tr("Percentage minimum, Floor must contain a number."), m_floor);
    terms.minimum = PercentMinimum{*percent / 100, *floor, m_plusInterest->isChecked()};
  }
  // Rate changes may be typed in any order; they apply in month order.
  std::stable_sort(terms.rates.begin(), terms.rates.end(),
                   [](const RateChange& a, const RateChange& b) { return a.from < b.from; });
  const QString day = m_dueDay->text().trimmed();
  if (!day.isEmpty()) {
    bool whole = false;
    // toInt refuses text such as "1a" or "1.5"; a readable number such as 30 or -3 is not refused
    // by readTerms, which only rejects unreadable text and 0.
    terms.dueDay = day.toInt(&whole);
    if (!whole || terms.dueDay == 0)
      return refuse(tr("Due day must be a whole number from 1 to 28."), m_dueDay);
  }
  return terms;
}

std::optional<TermsDialog::Complaint> TermsDialog::checkedComplaint(const DebtTerms& terms) const {
  // Runs the plan's own rules; a problem comes back as a field path and a message.
  const std::optional<TermsProblem> problem = CheckDebtTerms(terms, m_start);
  if (!problem) return std::nullopt;
  const QString field = QString::fromStdString(problem->field);
  const QString why = QString::fromStdString(problem->message);
  // A path such as "terms.rates[2].rate" yields the index 2 and the member name "rate".
  static const QRegularExpression rateField(QStringLiteral("^terms\\.rates\\[(\\d+)\\]\\.(\\w+)$"));
  if (const QRegularExpressionMatch m = rateField.match(field); m.hasMatch()) {
    // Rows are read in table order and sorted by month; find the row the change came from.
    const RateChange& change = terms.rates[m.captured(1).toUInt()];
    int row = 0;
    // The last row whose month matches wins. If no row matches, row 0 is reported.
    for (int r = 0; r < m_rates->rowCount(); ++r) {
      const QTableWidgetItem* item = m_rates->item(r, 0);
      if (item && ReadMonth(item->text()) == change.from) row = r;
    }
    const bool isMonth = m.captured(2) == QLatin1String("from");
    return Complaint{(isMonth ? tr("Rate change %1, From: %2.") : tr("Rate change %1, Rate %2."))
                         .arg(row + 1)
                         .arg(why),
                     m_rates, row, isMonth ? 0 : 1};
  }
  struct Named {
    const char* field;
    const char* caption;
    QWidget* where;
  };
  // QT_TR_NOOP only marks the captions for translation; they are translated when used, at the tr
  // call in the loop.
  const Named fields[] = {
      {"terms.promo.until", QT_TR_NOOP("Promotional rate, Until: %1."), m_promoUntil},
      {"terms.promo.rate", QT_TR_NOOP("Promotional rate, Rate %1."), m_promoRate},
      {"terms.minimum.floor", QT_TR_NOOP("Percentage minimum, Floor %1."), m_floor},
      {"terms.due_day", QT_TR_NOOP("Due day: %1."), m_dueDay}};
  // Answered with its own text, because the rule's message would give the range as a fraction.
  if (field == QLatin1String("terms.minimum.percent")) {
    // The box takes per cent, not the fraction the plan keeps.
    return Complaint{tr("Percentage minimum, Share of balance must be from 0% to 100%."),
                     m_percent};
  }
  for (const Named& named : fields) {
    if (field == QLatin1String(named.field)) return Complaint{tr(named.caption).arg(why), named.where};
  }
  // An unknown field is shown by its raw path, with focus on OK.
  return Complaint{QStringLiteral("%1 %2.").arg(field, why), m_ok};
}

void TermsDialog::confirm() {
  Complaint complaint;
  std::optional<DebtTerms> terms = readTerms(complaint);
  if (terms) {
    // The rule check runs only on terms that were read in full.
    if (std::optional<Complaint> checked = checkedComplaint(*terms)) {
      complaint = *checked;
      // Dropping the terms sends both kinds of complaint through the single error branch below.
      terms.reset();
    }
  }
  if (!terms) {
    m_boxes.show(this, {.text = complaint.text, .title = tr("Error")});
    // Back to the value that is wrong, ready to be typed over.
    if (complaint.row >= 0) m_rates->setCurrentCell(complaint.row, complaint.col);
    complaint.where->setFocus(Qt::OtherFocusReason);
    // Only edit boxes have their text selected; the table has no text to select.
    if (auto* box = qobject_cast<EditBox*>(complaint.where)) box->selectAll();
    return;
  }
  // Stored before accept, so terms() already holds the result when the dialog's exec returns.
  m_terms = *terms;
  m_isOK = true;
  accept();
}

void TermsDialog::reject() {
  // Cancel is connected here, so it also clears IsOK.
  m_isOK = false;
  Form::reject();
}

}  // namespace torvane
