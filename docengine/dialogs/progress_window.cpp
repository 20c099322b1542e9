/*
 * Shows a status line, a 0..100 bar and a cancel button. Cancelling only sets text on a hidden
 * marker label, which isCancelled compares against, so the window stays open until its owner
 * closes it.
 */
#include "docengine/dialogs/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace vemo::dialogs {

namespace {
const QString kCancelMark = QStringLiteral("cancel");
}

ProgressWindow::ProgressWindow(QWidget* owner, const QString& title)
    : UnitDialog(owner, title, 300, 85) {
  status_ = place(new QLabel, 25, 7, 250, 12);
  status_->setObjectName(QStringLiteral("status"));
  bar_ = place(new QProgressBar, 25, 20, 250, 15);
  bar_->setObjectName(QStringLiteral("bar"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  marker_ = place(new QLabel, 0, 0, 0, 0);
  marker_->setObjectName(QStringLiteral("marker"));
  marker_->hide();
  auto* cancel = place(new QPushButton(QStringLiteral("&Cancel")), 130, 50, 40, 14);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
}

void ProgressWindow::setProgress(int percent, const QString& status) {
  bar_->setValue(std::clamp(percent, 0, 100));
  status_->setText(status);
}

bool ProgressWindow::isCancelled() const {
  return marker_->text() == kCancelMark;
}

void ProgressWindow::reject() {
  // QDialog::reject is not called, so the dialog neither hides nor ends its event loop.
  marker_->setText(kCancelMark);
}

}  // namespace vemo::dialogs
