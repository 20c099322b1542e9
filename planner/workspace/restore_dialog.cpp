/*
 * Lists the backups it is given, one row each, and lets the user pick one to restore. A row whose
 * backup reports a problem is shown but disabled, and Restore is enabled only for a selected,
 * enabled row. Restoring asks through the message box service. Only on Yes does it keep the
 * backup's id in m_chosen and accept.
 */
#include "planner/workspace/restore_dialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "planner/controls/message_box.h"
#include "planner/workspace/figure_text.h"

namespace torvane {

namespace {
// Same order as the header labels set in the constructor.
enum Column { kWhen, kDebts, kOwed, kPayments };
}

// The duration's count is taken as seconds since the epoch and shown in the locale's short date
// and time format.
QString backupTime(const BackupSummary& backup) {
  const qint64 seconds = backup.when.time_since_epoch().count();
  return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

frmRestore::frmRestore(std::vector<BackupSummary> backups, const Regional& regional,
                       controls::MessageBoxService& boxes, bool unsavedChanges, QWidget* parent)
    : Form(parent), m_backups(std::move(backups)), m_boxes(boxes), m_unsaved(unsavedChanges) {
  setObjectName(QStringLiteral("frmRestore"));
  setWindowTitle(tr("Restore from Backup"));
  auto* column = new QVBoxLayout(this);
  auto* about = new QLabel(
      m_backups.empty()
          ? tr("There are no backups yet.  One is kept each time the plan is saved.")
          : tr("Each backup holds the plan and its recorded payments as they were when it was "
               "kept.  Restoring puts both back together; the current plan and payments are kept "
               "as a backup first."));
  about->setWordWrap(true);
  column->addWidget(about);

  m_list = new QTreeWidget;
  m_list->setObjectName(QStringLiteral("lstBackups"));
  m_list->setAccessibleName(tr("Backups"));
  m_list->setRootIsDecorated(false);
  m_list->setAllColumnsShowFocus(true);
  m_list->setHeaderLabels({tr("Kept"), tr("Debts"), tr("Total Owed"), tr("Payments")});
  // Rows are added in m_backups order, so a row's top-level index is its backup's index;
  // restoreChosen relies on this.
  for (const BackupSummary& b : m_backups) {
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(kWhen, backupTime(b));
    row->setText(kDebts, QString::number(b.debts));
    row->setText(kOwed, currencyText(regional, b.owed, 2));
    // A negative count stands for a payment log that could not be read.
    row->setText(kPayments, b.payments < 0 ? tr("unreadable") : QString::number(b.payments));
    for (int c = kDebts; c <= kPayments; ++c) row->setTextAlignment(c, Qt::AlignRight);
    if (!b.problem.empty()) {
      // Shown, so the user knows it is there, but it cannot be chosen.
      row->setDisabled(true);
      row->setToolTip(kWhen, tr("This backup cannot be restored: %1")
                                 .arg(QString::fromStdString(b.problem)));
    }
  }
  m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_list->header()->setStretchLastSection(false);
  column->addWidget(m_list, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_restore = new QPushButton(tr("&Restore"));
  m_restore->setObjectName(QStringLiteral("cmdRestore"));
  m_restore->setEnabled(false);
  auto* cancel = new QPushButton(tr("Cancel"));
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(m_restore);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  setDefaultButton(m_restore);
  setCancelButton(cancel);

  connect(m_restore, &QPushButton::clicked, this, &frmRestore::restoreChosen);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &frmRestore::selectionChanged);
  connect(m_list, &QTreeWidget::itemActivated, this, &frmRestore::restoreChosen);
  // At least seventy average characters wide, and as tall as the layout asks.
  resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 70, 0)));
}

void frmRestore::selectionChanged() {
  const QTreeWidgetItem* row = m_list->currentItem();
  // With no current row, or a disabled or unselected one, Restore stays off.
  m_restore->setEnabled(row != nullptr && !row->isDisabled() && row->isSelected());
}

void frmRestore::restoreChosen() {
  QTreeWidgetItem* row = m_list->currentItem();
  // itemActivated also lands here, so a missing or disabled row is checked again.
  if (row == nullptr || row->isDisabled()) return;
  const BackupSummary& b = m_backups.at(static_cast<size_t>(m_list->indexOfTopLevelItem(row)));
  QString text = tr("Restore the plan and its payments as they were on %1?\n\n"
                    "%2 debts, %3 payments recorded.  The current plan and payments are kept "
                    "as a backup first.")
                     .arg(backupTime(b))
                     .arg(b.debts)
                     .arg(b.payments);
  if (m_unsaved) text += tr("  Your unsaved changes are kept in it too.");
  const controls::Message ask{text, tr("Restore from Backup"), controls::Message::Buttons::YesNo};
  // Any answer but Yes leaves m_chosen as it was and the dialog open.
  if (m_boxes.show(this, ask) != controls::Answer::Yes) return;
  m_chosen = b.id;
  accept();
}

}  // namespace torvane
