// The progress window: a status line, a progress bar and a cancel button that marks the
// window cancelled without closing it.
#pragma once

#include "docengine/dialogs/qt_dialog.h"

class QLabel;
class QProgressBar;

namespace vemo::dialogs {

class ProgressWindow : public UnitDialog {
 public:
  ProgressWindow(QWidget* owner, const QString& title);
  // percent clamped to 0..100.
  void setProgress(int percent, const QString& status);
  bool isCancelled() const;

 protected:
  // The close box and Escape cancel like the button; the caller closes the window.
  void reject() override;

 private:
  QLabel* status_;
  QProgressBar* bar_;
  QLabel* marker_;
};

}  // namespace vemo::dialogs
