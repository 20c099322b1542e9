// The fields of the last e-mail, kept for the process: set by the e-mail dialog's Send and by
// the send calls, read back by the caller.
#pragma once

#include <cstdint>
#include <string>

namespace vemo::mail {

struct EmailFields {
  std::string recipients;
  std::string subject;
  std::string note;
  std::string attachments;  // file paths joined by ";"
};

EmailFields& lastEmailFields();

// Field 0 recipients, 1 subject, 2 note, 3 attachments; empty for any other number.
std::string lastEmailField(int32_t field);

}  // namespace vemo::mail
