// The exported senders and the attachment encoder.
#include <algorithm>
#include <string>

#include "docengine/include/vemo32.h"
#include "docengine/mail/email_fields.h"
#include "docengine/mail/mail_dialogs.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_encoding.h"
#include "docengine/mail/smtp_session.h"
#include "docengine/platform/counted_text.h"
#include "docengine/platform/profile_file.h"

namespace mail = vemo::mail;

namespace {

std::string textOf(const char* text) {
  return text ? text : "";
}

bool hasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// A field that would end up in a header or command line of its own must not hold a line break;
// recipients may (they separate addresses).
bool safeFields(const std::string& reply, const std::string& subject, const std::string& files,
                const std::string& names) {
  return !hasLineBreak(reply) && !hasLineBreak(subject) && !hasLineBreak(files) &&
         !hasLineBreak(names);
}

// The progress window and a connection dialled here, both closed however the send ends.
class SendRun {
 public:
  SendRun() : progress_(zqProgressInitZ(0, "Sending EMail")) {}
  ~SendRun() {
    zqProgressShutdown(progress_);
    if (dialled_ != 0) rsHangUpConnection(dialled_);
  }
  int32_t progress() const { return progress_; }
  void show(int percent, const std::string& status) {
    zqProgressSetZ(progress_, percent, status.c_str());
  }
  bool cancelled() const { return zqProgressIsCancelled(progress_) != 0; }
  void dialled(int32_t connection) { dialled_ = connection; }

 private:
  int32_t progress_;
  int32_t dialled_ = 0;
};

int32_t composeAndSend(SendRun& run, mail::SmtpMessage message, const mail::EmailFields& fields,
                       const std::string& names) {
  run.show(20, "Preparing Attachments");
  message.body = mail::composeBody(fields.note, fields.attachments, names, run.progress());
  run.show(60, "Sending");
  message.recipients = fields.recipients;
  message.subject = fields.subject;
  return mail::runSmtpSession(message, run.progress());
}

int32_t sendEx(const char* server, const char* reply, const char* entry, const char* user,
               const char* password, const char* recipients, const char* subject, const char* note,
               const char* files, const char* names, bool showRecipients) {
  mail::EmailFields& fields = mail::lastEmailFields();
  fields = {textOf(recipients), textOf(subject), textOf(note), textOf(files)};
  const std::string displayNames = textOf(names);
  mail::SmtpMessage message;
  message.server = mail::trimSpaces(textOf(server));
  message.reply = mail::trimSpaces(textOf(reply));
  message.showRecipients = showRecipients;
  if (!safeFields(message.reply, fields.subject, fields.attachments, displayNames))
    return VM_LINE_BREAK;

  SendRun run;
  run.show(0, "Validating E-Mail Options");
  if (const std::string dial = mail::trimSpaces(textOf(entry)); !dial.empty()) {
    run.show(0, "Dialing Connection " + dial + " ...");
    const int32_t position = rsValidEntry(dial.c_str());
    if (position == 0) return VM_NO_ENTRY;
    if (rsActiveConnections() == 0) {
      const int32_t connection = rsDialEntryEx(position, user, password);
      if (connection == 0) return VM_DIAL_FAILED;
      run.dialled(connection);
    }
  }
  if (run.cancelled()) return VM_CANCELLED;
  return composeAndSend(run, message, fields, displayNames);
}

}  // namespace

extern "C" {

int32_t vmSendMailEx(int32_t, const char* server, const char* reply, const char* entry,
                     const char* user, const char* password, const char* recipients,
                     const char* subject, const char* note, const char* files, const char* names) {
  return sendEx(server, reply, entry, user, password, recipients, subject, note, files, names,
                false);
}

int32_t vmSendBlindEx(int32_t, const char* server, const char* reply, const char* entry,
                      const char* user, const char* password, const char* recipients,
                      const char* subject, const char* note, const char* files, const char* names,
                      int32_t) {
  return sendEx(server, reply, entry, user, password, recipients, subject, note, files, names,
                true);
}

int32_t vmSendMail(int32_t ownerWindow, const char* recipients, const char* file,
                   const char* section, const char* subject, const char* note, const char* files,
                   const char* names, int32_t showDialog) {
  const mail::OptionsPlace place = mail::optionsPlace(textOf(file), textOf(section));
  if (!mail::optionsComplete(mail::loadMailOptions(place)) &&
      vmSMTPOptions(ownerWindow, file, section) == 0)
    return VM_NO_OPTIONS;
  mail::EmailFields& fields = mail::lastEmailFields();
  std::string displayNames = textOf(names);
  if (showDialog != 0) {
    mail::createEmailDialog(ownerWindow, mail::trimSpaces(textOf(file)),
                            mail::trimSpaces(textOf(section)),
                            {textOf(recipients), textOf(subject), textOf(note), textOf(files)});
    if (!mail::showEmailDialog()) return VM_CANCELLED;
    // Names pair with files by position; a changed list leaves them unmatched.
    if (!vemo::platform::sameNameIgnoringCase(mail::trimSpaces(fields.attachments),
                                              mail::trimSpaces(textOf(files))))
      displayNames.clear();
  } else {
    fields = {textOf(recipients), textOf(subject), textOf(note), textOf(files)};
  }

  SendRun run;
  run.show(0, "Retrieving E-Mail Options");
  const mail::MailOptions options = mail::loadMailOptions(place);
  mail::SmtpMessage message;
  message.server = mail::trimSpaces(options.server);
  message.port = options.port;
  message.reply = mail::trimSpaces(options.reply);
  if (!safeFields(message.reply, fields.subject, fields.attachments, displayNames))
    return VM_LINE_BREAK;
  if (options.dial) {
    const int32_t position = rsValidEntry(options.entry.c_str());
    if (position == 0) return VM_NO_ENTRY;
    if (rsActiveConnections() == 0) {
      std::string password = options.password;
      if (password.empty()) {
        VPTEXT typed = nullptr;
        const std::string prompt =
            "Please enter the password for your Ras Account: " + options.user;
        const int32_t ok =
            ZQINPUTBOX(ownerWindow, "Password Needed", prompt.c_str(), "", &typed, 1);
        password = std::string(vemo::platform::countedTextView(typed));
        vpFreeText(typed);
        if (ok == 0) return VM_CANCELLED;
      }
      run.show(0, "Dialing " + options.entry + "...");
      const int32_t connection = rsDialEntryEx(position, options.user.c_str(), password.c_str());
      std::fill(password.begin(), password.end(), '\0');
      if (connection == 0) return VM_DIAL_FAILED;
      run.dialled(connection);
    }
  }
  if (run.cancelled()) return VM_CANCELLED;
  return composeAndSend(run, message, fields, displayNames);
}

int32_t ZQFILETOMIME(const char* input, const char* output, const char* displayName,
                     const char* boundaryLine, int32_t progress) {
  return mail::encodeFileToMime(textOf(input), textOf(output), textOf(displayName),
                                textOf(boundaryLine), progress)
             ? 1
             : 0;
}

}  // extern "C"
