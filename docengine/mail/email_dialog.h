// The "Send Internet EMail" dialog.
#pragma once

#include "docengine/dialogs/qt_dialog.h"
#include "docengine/mail/mail_ui.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace vemo::mail {

inline constexpr const char* kEmailTitle = "SMTP EMail";
inline constexpr const char* kNoRecipientText =
    "You must supply at lease one recipient's email address. If you have more than one "
    "recipient, separate their addresses with semi-colons or commas.";
inline constexpr const char* kNoSubjectText = "You must supply a subject line for your email.";

class EmailDialog : public dialogs::UnitDialog {
 public:
  // fileDialogOwner owns the "Attach File" dialog (the dialog itself when null).
  EmailDialog(QWidget* owner, QWidget* fileDialogOwner, const EmailDialogRequest& request);
  // The fields as Send set them.
  const EmailFields& sent() const { return sent_; }

 private:
  void send();
  void addFile();
  void removeFile();
  void setup();

  EmailDialogRequest request_;
  QWidget* fileDialogOwner_;
  EmailFields sent_;
  QLabel* file_;
  QLabel* section_;
  QPlainTextEdit* recipients_;
  QLineEdit* subject_;
  QPlainTextEdit* note_;
  QListWidget* files_;
};

}  // namespace vemo::mail
