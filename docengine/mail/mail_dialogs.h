// The library side of the mail dialogs.
#pragma once

#include "docengine/mail/mail_ui.h"

namespace vemo::mail {

// The mail dialogs' windowing half, or null (with a note on standard error) when no window can
// be shown; what names the dialog in the note.
MailUi* mailUi(const char* what);

// Makes the e-mail dialog, not yet shown; its "Setup ..." opens the options dialog.
void createEmailDialog(int32_t owner, const std::string& file, const std::string& section,
                       const EmailFields& fields);

// Shows the e-mail dialog made by createEmailDialog: true after Send, which set the last e-mail
// fields; false after Cancel or when there is no dialog to show.
bool showEmailDialog();

}  // namespace vemo::mail
