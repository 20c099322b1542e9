/*
 * Connects the mail calls to the mail UI module, which is looked up by name. createEmailDialog
 * fills a request whose setup callback opens the SMTP options dialog owned by the e-mail dialog's
 * window. showEmailDialog runs the dialog and copies the sent fields into the process-wide last
 * fields only when it succeeds.
 */
#include "docengine/mail/mail_dialogs.h"

#include "docengine/dialogs/ui_module.h"
#include "docengine/include/vemo32.h"

namespace vemo::mail {

MailUi* mailUi(const char* what) {
  return static_cast<MailUi*>(dialogs::uiPart("vemoMailUi", what));
}

void createEmailDialog(int32_t owner, const std::string& file, const std::string& section,
                       const EmailFields& fields) {
  EmailDialogRequest request;
  request.owner = owner;
  request.file = file;
  request.section = section;
  request.fields = fields;
  request.setup = [](int32_t dialogWindow, const std::string& f, const std::string& s) {
    vmSMTPOptions(dialogWindow, f.c_str(), s.c_str());
  };
  if (auto* ui = mailUi("Send Internet EMail dialog")) ui->createEmailDialog(request);
}

bool showEmailDialog() {
  auto* ui = mailUi("Send Internet EMail dialog");
  EmailFields sent;
  if (!ui || !ui->runEmailDialog(sent)) return false;
  lastEmailFields() = sent;
  return true;
}

}  // namespace vemo::mail
