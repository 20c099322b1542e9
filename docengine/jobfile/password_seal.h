// The document password as the job header keeps it: never the password itself, but a 4-byte
// random salt and a 16-byte Argon2id hash of the password with that salt (20 bytes, the size of
// the header's field). The engine seals; the viewer checks a typed password against it.
#pragma once

#include <string_view>

#include "docengine/jobfile/job_records.h"

namespace vemo::jobfile {

// Sets passwordLength and passwordSealed for password (already trimmed); an empty password
// clears both (20 spaces, length 0). False when hashing failed (out of memory); the header is
// then left locked with a seal no password matches, never open.
bool sealPassword(JobHeader& header, std::string_view password);

// True when the header has a password.
bool isLocked(const JobHeader& header);

// True when password (trimmed) opens the header's document; always true for an open one.
bool passwordMatches(const JobHeader& header, std::string_view password);

}  // namespace vemo::jobfile
