/*
 * Keeps one process-wide EmailFields, created on first use as a function-local static.
 * lastEmailField returns a copy of field 0 to 3.
 */
#include "docengine/mail/email_fields.h"

namespace vemo::mail {

EmailFields& lastEmailFields() {
  static EmailFields fields;
  return fields;
}

std::string lastEmailField(int32_t field) {
  const EmailFields& f = lastEmailFields();
  switch (field) {
    case 0:
      return f.recipients;
    case 1:
      return f.subject;
    case 2:
      return f.note;
    case 3:
      return f.attachments;
    default:
      return {};
  }
}

}  // namespace vemo::mail
