// The exported mail option and dialog calls.
#include <string>

#include "docengine/dialup/dialup_service.h"
#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_dialogs.h"
#include "docengine/mail/mail_password.h"
#include "docengine/platform/counted_text.h"

namespace mail = vemo::mail;
namespace pf = vemo::platform;

namespace {

// A null pointer becomes an empty string.
std::string textOf(const char* text) {
  return text ? text : "";
}
// A null VPTEXT pointer also becomes an empty string.
std::string countedAt(const VPTEXT* text) {
  return text ? std::string(pf::countedTextView(*text)) : std::string();
}

// The Save button's work: check, then write to the file and section the dialog holds.
std::string saveEntry(const mail::OptionsEntry& entry, const std::string& file,
                      const std::string& section) {
  // A non-empty check message is returned unchanged and nothing is saved.
  if (std::string message = mail::checkOptionsEntry(entry); !message.empty()) return message;
  std::string error;
  const mail::MailOptions options = mail::optionsFromEntry(entry);
  if (!mail::saveMailOptions(mail::optionsPlace(file, section), options, error))
    return "The options could not be saved: " + error;
  // A password is stored only after the options are saved, and only when both a login and a
  // password were entered. It is keyed by server, port and login.
  if (!options.login.empty() && !entry.loginPassword.empty())
    mail::keepPassword({options.server, options.port, options.login}, entry.loginPassword);
  // An empty string tells the dialog that the save succeeded.
  return {};
}

}  // namespace

extern "C" {

int32_t vmSMTPOptions(int32_t ownerWindow, const char* file, const char* section) {
  mail::OptionsDialogRequest request;
  request.owner = ownerWindow;
  request.file = mail::trimSpaces(textOf(file));
  request.section = mail::trimSpaces(textOf(section));
  request.entries = vemo::dialup::entryNames();
  request.options = mail::loadMailOptions(mail::optionsPlace(request.file, request.section));
  const mail::MailOptions& o = request.options;
  // This is true only when a password is already stored for the loaded server, port and login.
  request.passwordKept = !o.login.empty() && mail::findPassword({o.server, o.port, o.login});
  request.save = saveEntry;
  auto* ui = mail::mailUi("SMTP EMail Options dialog");
  // Returns 0 when the mail UI cannot be found or the dialog returns false.
  return ui && ui->optionsDialog(request) ? 1 : 0;
}

int16_t vpSMTPOptions(int32_t ownerWindow) {
  // Uses the fixed file "vemo.ini" and section "smtp".
  return static_cast<int16_t>(vmSMTPOptions(ownerWindow, "vemo.ini", "smtp"));
}

int32_t vmSMTPOptionsValid(const char* file, const char* section) {
  return mail::optionsComplete(
             mail::loadMailOptions(mail::optionsPlace(textOf(file), textOf(section))))
             ? 1
             : 0;
}

int32_t vmSMTPBuild(void) {
  return 5;
}

VPTEXT vmSMTPLastEMailField(int32_t field) {
  return pf::newCountedText(mail::lastEmailField(field));
}

const char* vmSMTPLastEMailFieldZ(int32_t field) {
  // Every call overwrites this one string, so the pointer from an earlier call then refers to the
  // new text.
  static std::string kept;
  kept = mail::lastEmailField(field);
  return kept.c_str();
}

int32_t DLGEMAIL_CREATE(int32_t ownerWindow, const VPTEXT* file, const VPTEXT* section,
                        const VPTEXT* recipients, const VPTEXT* subject, const VPTEXT* note,
                        const VPTEXT* attachments) {
  // Only creates the dialog through the mail UI, and returns 0 in every case.
  mail::createEmailDialog(
      ownerWindow, countedAt(file), countedAt(section),
      {countedAt(recipients), countedAt(subject), countedAt(note), countedAt(attachments)});
  return 0;
}

}  // extern "C"
