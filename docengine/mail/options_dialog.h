// The "SMTP EMail Options" dialog.
#pragma once

#include "docengine/dialogs/qt_dialog.h"
#include "docengine/mail/mail_ui.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vemo::mail {

// Holds its own copy of the request in request_, so the caller's request need not outlive the
// dialog; the constructor sets every widget pointer.
class OptionsDialog : public dialogs::UnitDialog {
 public:
  OptionsDialog(QWidget* owner, const OptionsDialogRequest& request);

 private:
  void updateDialControls();
  void save();

  OptionsDialogRequest request_;
  // Out of sight; save reads both back.
  QLabel* file_;
  QLabel* section_;
  QLineEdit* server_;
  QLineEdit* port_;
  QLineEdit* reply_;
  QRadioButton* direct_;
  QRadioButton* dial_;
  QComboBox* entries_;
  QLineEdit* user_;
  QLineEdit* password_;
  QComboBox* security_;
  QLineEdit* login_;
  QLineEdit* loginPassword_;
};

}  // namespace vemo::mail
