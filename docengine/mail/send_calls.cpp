// The exported senders and the attachment encoder.
#include <algorithm>
#include <cstring>
#include <string>

#include "docengine/include/vemo32.h"
#include "docengine/mail/email_fields.h"
#include "docengine/mail/mail_dialogs.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mail_password.h"
#include "docengine/mail/mime_encoding.h"
#include "docengine/mail/smtp_session.h"
#include "docengine/platform/counted_text.h"
#include "docengine/platform/profile_file.h"

namespace mail = vemo::mail;

namespace {

// A null pointer reads as an empty string.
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
  // The progress window opens with the SendRun; the destructor closes it and hangs up only a
  // connection recorded through dialled, never one that was found already open.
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

// Refusals that need no connection: a line break where it would start a header or command of
// its own, an attachment that cannot be read.
int32_t refusal(const std::string& reply, const mail::EmailFields& fields,
                const std::string& names) {
  // Line breaks are checked before checkAttachments reads anything; a nonzero result from either
  // check is the refusal.
  if (!safeFields(reply, fields.subject, fields.attachments, names)) return VM_LINE_BREAK;
  return mail::checkAttachments(fields.attachments);
}

// What went wrong in the last send, in words.
std::string& lastError() {
  // One text for the whole process, replaced by every finished call, so the pointer that
  // vmSMTPLastErrorZ hands out may not survive the next send.
  static std::string text;
  return text;
}

// The words for a result the session gave none for.
std::string describe(int32_t result) {
  switch (result) {
    case VM_OK:
      return {};
    case VM_NO_OPTIONS:
      return "The mail options are not complete.";
    case VM_CANCELLED:
      return "The mail was cancelled.";
    case VM_NO_ENTRY:
      return "The dial-up entry does not exist.";
    case VM_DIAL_FAILED:
      return "Dialling failed.";
    case VM_LINE_BREAK:
      return "The reply address, subject or an attachment name holds a line break.";
    case VM_NOT_SMTP:
      return "The server did not answer as a mail server.";
    case VM_REPLY_TOO_LONG:
      return "The server's reply was too long.";
    case VM_DEADLINE:
      return "The server took too long.";
    case VM_BAD_ATTACHMENT:
      return "An attachment is missing or cannot be read.";
    case VM_PART_FILE:
      return "An attachment could not be prepared in the temporary folder.";
    // A result at or above VM_NETWORK_ERROR carries an errno added to that base, which strerror
    // names; any other unknown result reads as a server refusal with its number.
    default:
      if (result >= VM_NETWORK_ERROR)
        return "The network failed: " + std::string(std::strerror(result - VM_NETWORK_ERROR)) + ".";
      return "The server refused the mail (" + std::to_string(result) + ").";
  }
}

// Records words for every result a send returns: the session's own words when it gave them, else
// describe's, and an empty text for VM_OK.
int32_t finished(int32_t result, std::string why = {}) {
  lastError() = why.empty() ? describe(result) : std::move(why);
  return result;
}

int32_t composeAndSend(SendRun& run, mail::SmtpMessage& message, const mail::EmailFields& fields,
                       const std::string& names) {
  // composeBody writes the whole body into message.body; recipients and subject are filled in only
  // after it returns 0.
  run.show(20, "Preparing Attachments");
  if (const int32_t refused =
          mail::composeBody(fields.note, fields.attachments, names, run.progress(), message.body);
      refused != 0)
    return finished(refused);
  run.show(60, "Sending");
  message.recipients = fields.recipients;
  message.subject = fields.subject;
  std::string why;
  // why holds the session's own explanation, if any, which finished prefers over describe.
  const int32_t result = mail::runSmtpSession(message, run.progress(), &why);
  return finished(result, why);
}

// Sends with the settings passed in, not the options file. The fields land in lastEmailFields
// before any refusal, so they are kept even when nothing is sent.
int32_t sendEx(const char* server, const char* reply, const char* entry, const char* user,
               const char* password, const char* recipients, const char* subject, const char* note,
               const char* files, const char* names, bool showRecipients) {
  mail::EmailFields& fields = mail::lastEmailFields();
  fields = {textOf(recipients), textOf(subject), textOf(note), textOf(files)};
  const std::string displayNames = textOf(names);
  mail::SmtpMessage message;
  // Port, security and login are not set here, unlike in vmSendMail.
  message.server = mail::trimSpaces(textOf(server));
  message.reply = mail::trimSpaces(textOf(reply));
  message.showRecipients = showRecipients;
  if (const int32_t refused = refusal(message.reply, fields, displayNames); refused != 0)
    return finished(refused);

  SendRun run;
  run.show(0, "Validating E-Mail Options");
  // A blank entry means no dialling; a named entry must exist, and it is dialled with the caller's
  // user and password only when no connection is active.
  if (const std::string dial = mail::trimSpaces(textOf(entry)); !dial.empty()) {
    run.show(0, "Dialing Connection " + dial + " ...");
    const int32_t position = rsValidEntry(dial.c_str());
    // rsValidEntry gives 0 for an unknown entry, else a position that rsDialEntryEx takes.
    if (position == 0) return finished(VM_NO_ENTRY);
    if (rsActiveConnections() == 0) {
      const int32_t connection = rsDialEntryEx(position, user, password);
      if (connection == 0) return finished(VM_DIAL_FAILED);
      run.dialled(connection);
    }
  }
  // Cancel is checked here once; after this, the progress handle goes on to composeBody and
  // runSmtpSession.
  if (run.cancelled()) return finished(VM_CANCELLED);
  return composeAndSend(run, message, fields, displayNames);
}

}  // namespace

extern "C" {

// The first argument is unused; showRecipients is false here and true in vmSendBlindEx, whose last
// argument is unused too.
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

// Sends with the options stored for file and section. Incomplete options open vmSMTPOptions once,
// and only a 0 from it stops the send; the options are then loaded again without a second
// completeness check.
int32_t vmSendMail(int32_t ownerWindow, const char* recipients, const char* file,
                   const char* section, const char* subject, const char* note, const char* files,
                   const char* names, int32_t showDialog) {
  const mail::OptionsPlace place = mail::optionsPlace(textOf(file), textOf(section));
  if (!mail::optionsComplete(mail::loadMailOptions(place)) &&
      vmSMTPOptions(ownerWindow, file, section) == 0)
    return finished(VM_NO_OPTIONS);
  mail::EmailFields& fields = mail::lastEmailFields();
  std::string displayNames = textOf(names);
  // After the dialog, fields is read back from lastEmailFields with no assignment here, so the
  // edited values come from there.
  if (showDialog != 0) {
    mail::createEmailDialog(ownerWindow, mail::trimSpaces(textOf(file)),
                            mail::trimSpaces(textOf(section)),
                            {textOf(recipients), textOf(subject), textOf(note), textOf(files)});
    // Closing the dialog stops the send before the progress window opens.
    if (!mail::showEmailDialog()) return finished(VM_CANCELLED);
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
  message.security = options.security;
  message.login = options.login;
  message.plainLogin = options.plainLogin;
  // The reply address checked here is the stored one, trimmed.
  if (const int32_t refused = refusal(message.reply, fields, displayNames); refused != 0)
    return finished(refused);
  if (options.dial) {
    const int32_t position = rsValidEntry(options.entry.c_str());
    if (position == 0) return finished(VM_NO_ENTRY);
    if (rsActiveConnections() == 0) {
      // Copied, so the overwrite below leaves the stored options untouched.
      std::string password = options.password;
      // An empty stored dial-up password is typed into an input box; the text is copied and freed
      // before ok is checked, so it is freed on cancel too.
      if (password.empty()) {
        VPTEXT typed = nullptr;
        const std::string prompt =
            "Please enter the password for your Ras Account: " + options.user;
        const int32_t ok =
            ZQINPUTBOX(ownerWindow, "Password Needed", prompt.c_str(), "", &typed, 1);
        password = std::string(vemo::platform::countedTextView(typed));
        vpFreeText(typed);
        if (ok == 0) return finished(VM_CANCELLED);
      }
      run.show(0, "Dialing " + options.entry + "...");
      const int32_t connection = rsDialEntryEx(position, options.user.c_str(), password.c_str());
      // Overwrites this copy as soon as dialling is done, whether it succeeded or not.
      std::fill(password.begin(), password.end(), '\0');
      if (connection == 0) return finished(VM_DIAL_FAILED);
      run.dialled(connection);
    }
  }
  if (run.cancelled()) return finished(VM_CANCELLED);
  // Server, port and login form the key of the kept password, for findPassword as well as for
  // keepPasswordForRun and forgetPassword below.
  const mail::MailAccount account{message.server, message.port, message.login};
  if (!message.login.empty()) {
    // Refused before a password is asked for that could not be used.
    if (message.security == mail::Security::None && !message.plainLogin)
      return finished(VM_PLAIN_LOGIN,
                      "The mail options ask for a login without TLS, which they do not allow.");
    // A password that is found is used without asking.
    if (auto kept = mail::findPassword(account)) {
      message.password = std::move(*kept);
    } else {
      // Asked once a run: what is typed here lives in this process only.
      auto* ui = mail::mailUi("mail password prompt");
      const std::string prompt =
          "Please enter the password of " + message.login + " on " + message.server + ":";
      // With no mail UI to ask, the send ends as cancelled with its own reason.
      if (!ui)
        return finished(VM_CANCELLED, "No password is kept for " + message.login +
                                          " and no window can ask for it.");
      // A refused prompt ends the send with no password kept.
      if (!ui->askPassword(ownerWindow, "Password Needed", prompt, message.password))
        return finished(VM_CANCELLED);
      mail::keepPasswordForRun(account, message.password);
    }
  }
  const int32_t result = composeAndSend(run, message, fields, displayNames);
  // Clears the password held in message, whatever the result.
  std::fill(message.password.begin(), message.password.end(), '\0');
  // A refused password is of no use: the next send asks again.
  if (result == VM_LOGIN_REFUSED) mail::forgetPassword(account);
  return result;
}

// Empty after a successful send; otherwise the words of the last result.
const char* vmSMTPLastErrorZ(void) {
  return lastError().c_str();
}

// Null arguments become empty strings; returns 1 when encodeFileToMime succeeds, else 0.
int32_t ZQFILETOMIME(const char* input, const char* output, const char* displayName,
                     const char* boundaryLine, int32_t progress) {
  return mail::encodeFileToMime(textOf(input), textOf(output), textOf(displayName),
                                textOf(boundaryLine), progress)
             ? 1
             : 0;
}

}  // extern "C"
