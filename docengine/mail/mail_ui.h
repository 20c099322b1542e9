// What the library asks of its windowing half for the mail dialogs (see ../dialogs/ui_module.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "docengine/mail/email_fields.h"
#include "docengine/mail/mail_options.h"

namespace vemo::mail {

inline constexpr const char* kSetupTitle = "SMTP Setup";

struct OptionsDialogRequest {
  int32_t owner = 0;
  std::string file, section;  // as given, trimmed; Save writes to them
  std::vector<std::string> entries;
  MailOptions options;
  bool passwordKept = false;  // a login password is kept for the stored account
  // Checks and saves the boxes (a login password typed goes to the keyring, never the file):
  // empty when saved, else the message to show.
  std::function<std::string(const OptionsEntry&, const std::string& file,
                            const std::string& section)>
      save;
};

struct EmailDialogRequest {
  int32_t owner = 0;
  std::string file, section;  // for "Setup ..."
  EmailFields fields;         // attachments as one text, split into the list
  // Opens the options dialog over the e-mail dialog (its native window id).
  std::function<void(int32_t dialogWindow, const std::string& file, const std::string& section)>
      setup;
};

class MailUi {
 public:
  virtual ~MailUi() = default;
  // true when the user saved.
  virtual bool optionsDialog(const OptionsDialogRequest& request) = 0;
  // Creates the e-mail dialog without showing it (replacing one not yet shown).
  virtual void createEmailDialog(const EmailDialogRequest& request) = 0;
  // Shows the created dialog modally and disposes of it: true after Send, with sent set.
  virtual bool runEmailDialog(EmailFields& sent) = 0;
  // Asks for a password, shown masked: true after OK, with password set.
  virtual bool askPassword(int32_t owner, const std::string& title, const std::string& prompt,
                           std::string& password) = 0;
};

}  // namespace vemo::mail
