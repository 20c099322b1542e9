#include "docengine/mail/mail_dialogs.h"

#include "docengine/dialogs/ui_module.h"

namespace vemo::mail {

MailUi* mailUi(const char* what) {
  return static_cast<MailUi*>(dialogs::uiPart("vemoMailUi", what));
}

bool showEmailDialog() {
  auto* ui = mailUi("Send Internet EMail dialog");
  EmailFields sent;
  if (!ui || !ui->runEmailDialog(sent)) return false;
  lastEmailFields() = sent;
  return true;
}

}  // namespace vemo::mail
