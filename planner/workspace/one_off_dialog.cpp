/*
 * Edits the plan's list of one-off lump sums as a two-column table of month and amount texts. The
 * constructor fills the table from the given payments, and only confirm turns the texts back into
 * OneOffPayment values. Each row must read as a month and a number, and then CheckOneOff checks
 * the whole list against the plan's start month. The first problem found is shown with its cell
 * selected. m_payments and m_isOK change only when every check passes.
 */
#include "planner/workspace/one_off_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "planner/controls/message_box.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/figure_text.h"
#include "planner/workspace/terms_dialog.h"

namespace torvane {

OneOffDialog::OneOffDialog(const Regional& regional, controls::MessageBoxService& boxes,
                           std::chrono::year_month start,
                           const std::vector<OneOffPayment>& payments, QWidget* parent)
    : Form(parent), m_regional(regional), m_boxes(boxes), m_start(start) {
  setObjectName(QStringLiteral("frmOneOff"));
  setWindowTitle(tr("One-Off Payments"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* intro = new QLabel(tr("Lump sums such as a tax refund or a bonus: each is added to its "
                              "month's Attack Money in Plan 1 and Plan 2.  Months are typed as "
                              "YYYY-MM, the plan starts in %1.")
                               .arg(QString::fromStdString(MonthText(start))));
  intro->setWordWrap(true);

  // The table has no parent until the layout below installs it in the dialog.
  m_table = new QTableWidget(0, 2);
  m_table->setObjectName(QStringLiteral("gOneOff"));
  m_table->setAccessibleName(tr("One-off payments"));
  m_table->setHorizontalHeaderLabels({tr("Month (YYYY-MM)"), tr("Amount")});
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_table->verticalHeader()->hide();
  m_table->setTabKeyNavigation(false);  // Tab leaves the table; arrows move in it
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setToolTip(tr("Type over a cell or press F2 to change it."));
  m_table->setMinimumHeight(140);

  auto* add = new QPushButton(tr("&Add"));
  add->setObjectName(QStringLiteral("btnAdd"));
  add->setAccessibleName(tr("Add one-off payment"));
  m_remove = new QPushButton(tr("&Remove"));
  m_remove->setObjectName(QStringLiteral("btnRemove"));
  m_remove->setAccessibleName(tr("Remove one-off payment"));
  auto* side = new QVBoxLayout;
  side->addWidget(add);
  side->addWidget(m_remove);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_table, 1);
  middle->addLayout(side);

  auto* ok = new QPushButton(tr("&OK"));
  ok->setObjectName(QStringLiteral("OKButton"));
  auto* cancel = new QPushButton(tr("&Cancel"));
  cancel->setObjectName(QStringLiteral("CancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  for (const OneOffPayment& payment : payments) {
    addRow(QString::fromStdString(MonthText(payment.month)),
           currencyText(m_regional, payment.amount, 2));
  }
  // Remove is usable only while there is a row to remove; addRow and the Remove handler keep it
  // that way.
  m_remove->setEnabled(m_table->rowCount() > 0);

  // A new row starts empty, and its month cell opens for editing at once.
  connect(add, &QPushButton::clicked, this, [this] {
    addRow(QString(), QString());
    const int last = m_table->rowCount() - 1;
    m_table->setCurrentCell(last, 0);
    m_table->setFocus(Qt::OtherFocusReason);
    m_table->editItem(m_table->item(last, 0));
  });
  connect(m_remove, &QPushButton::clicked, this, [this] {
    // With no current cell there is nothing to remove.
    if (m_table->currentRow() < 0) return;
    m_table->removeRow(m_table->currentRow());
    m_remove->setEnabled(m_table->rowCount() > 0);
  });
  connect(ok, &QPushButton::clicked, this, &OneOffDialog::confirm);
  connect(cancel, &QPushButton::clicked, this, &OneOffDialog::reject);
  setDefaultButton(ok);
  setCancelButton(cancel);
  resize(sizeHint().expandedTo(QSize(360, 0)));
}

void OneOffDialog::addRow(const QString& month, const QString& amount) {
  const int row = m_table->rowCount();
  m_table->insertRow(row);
  m_table->setItem(row, 0, new QTableWidgetItem(month));
  auto* amountItem = new QTableWidgetItem(amount);
  amountItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_table->setItem(row, 1, amountItem);
  m_remove->setEnabled(true);
}

// Shows the message, then selects the cell it is about so the user can correct it there.
void OneOffDialog::complain(const QString& text, int row, int col) {
  m_boxes.show(this, {.text = text, .title = tr("Error")});
  m_table->setCurrentCell(row, col);
  m_table->setFocus(Qt::OtherFocusReason);
}

void OneOffDialog::confirm() {
  std::vector<OneOffPayment> payments;
  for (int row = 0; row < m_table->rowCount(); ++row) {
    // A cell that never got an item reads as empty text, and spaces around a text are ignored.
    const auto cell = [this, row](int col) {
      const QTableWidgetItem* item = m_table->item(row, col);
      return item ? item->text().trimmed() : QString();
    };
    const std::optional<std::chrono::year_month> month = ReadMonth(cell(0));
    // Rows are checked from top to bottom, and the first bad cell ends the check. The messages
    // count rows from 1.
    if (!month) return complain(tr("Payment %1, Month: type the month as YYYY-MM.").arg(row + 1), row, 0);
    const std::optional<double> amount = entry::readNumber(m_regional, cell(1));
    if (!amount) return complain(tr("Payment %1, Amount must contain a number.").arg(row + 1), row, 1);
    payments.push_back({*month, *amount});
  }
  if (const std::optional<TermsProblem> problem = CheckOneOff(payments, m_start)) {
    // CheckOneOff names the field as one_off[index].month or one_off[index].amount, and the index
    // is the table row. For example, one_off[1].month gives the message Payment 2, Month and
    // selects cell (1, 0).
    static const QRegularExpression at(QStringLiteral("^one_off\\[(\\d+)\\]\\.(\\w+)$"));
    const QRegularExpressionMatch m = at.match(QString::fromStdString(problem->field));
    // A field that does not match goes to row 0. Its captured name is then empty, so it counts as
    // the amount column.
    const int row = m.hasMatch() ? m.captured(1).toInt() : 0;
    const bool isMonth = m.captured(2) == QLatin1String("month");
    const QString why = QString::fromStdString(problem->message);
    return complain((isMonth ? tr("Payment %1, Month: %2.") : tr("Payment %1, Amount %2."))
                        .arg(row + 1)
                        .arg(why),
                    row, isMonth ? 0 : 1);
  }
  // Only a fully checked list replaces the payments the caller reads.
  m_payments = std::move(payments);
  m_isOK = true;
  accept();
}

void OneOffDialog::reject() {
  // Resetting the flag makes a cancelled showing report no change, even after an earlier accepted
  // one.
  m_isOK = false;
  Form::reject();
}

}  // namespace torvane
