// The Qt half of the mail dialogs.
#pragma once

#include <memory>

#include "docengine/mail/email_dialog.h"
#include "docengine/mail/mail_ui.h"

namespace vemo::mail {

class QtMailUi final : public MailUi {
 public:
  bool optionsDialog(const OptionsDialogRequest& request) override;
  void createEmailDialog(const EmailDialogRequest& request) override;
  bool runEmailDialog(EmailFields& sent) override;
  bool askPassword(int32_t owner, const std::string& title, const std::string& prompt,
                   std::string& password) override;

  // The dialog made by createEmailDialog and not yet shown (for tests to look at).
  EmailDialog* pendingEmailDialog() const { return email_.get(); }

 private:
  std::unique_ptr<EmailDialog> email_;
};

}  // namespace vemo::mail
