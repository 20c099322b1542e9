#include "docengine/mail/qt_mail_ui.h"

#include "docengine/mail/options_dialog.h"

namespace vemo::mail {

bool QtMailUi::optionsDialog(const OptionsDialogRequest& request) {
  OptionsDialog dialog(dialogs::ownerWidget(request.owner), request);
  return dialog.exec() == QDialog::Accepted;
}

void QtMailUi::createEmailDialog(const EmailDialogRequest& request) {
  QWidget* owner = dialogs::ownerWidget(request.owner);
  email_.reset();
  email_ = std::make_unique<EmailDialog>(owner, owner, request);
}

bool QtMailUi::runEmailDialog(EmailFields& sent) {
  if (!email_) return false;
  const std::unique_ptr<EmailDialog> dialog = std::move(email_);
  if (dialog->exec() != QDialog::Accepted) return false;
  sent = dialog->sent();
  return true;
}

}  // namespace vemo::mail
