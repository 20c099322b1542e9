/*
 * Shows the mail dialogs with Qt: each method maps the owner handle to a widget through
 * dialogs::ownerWidget and runs a modal dialog with exec. createEmailDialog builds the e-mail
 * dialog and keeps it in email_ until runEmailDialog takes it out, so each one is shown at most
 * once.
 */
#include "docengine/mail/qt_mail_ui.h"

#include <QInputDialog>
#include <QLineEdit>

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
  // Moved out first, so the dialog is destroyed on every return and a second run returns false.
  const std::unique_ptr<EmailDialog> dialog = std::move(email_);
  if (dialog->exec() != QDialog::Accepted) return false;
  sent = dialog->sent();
  return true;
}

bool QtMailUi::askPassword(int32_t owner, const std::string& title, const std::string& prompt,
                           std::string& password) {
  QInputDialog dialog(dialogs::ownerWidget(owner));
  dialog.setObjectName(QStringLiteral("passwordPrompt"));
  dialog.setWindowTitle(dialogs::qtText(title));
  dialog.setLabelText(dialogs::qtText(prompt));
  dialog.setTextEchoMode(QLineEdit::Password);
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setAccessibleName(dialogs::qtText(prompt));
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.textValue().toStdString();
  return true;
}

}  // namespace vemo::mail
