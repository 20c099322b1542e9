// The body of an outgoing message as MIME multipart: the note as plain text, then each
// attached file in Base64.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::mail {

inline constexpr const char* kBoundary = "===================6B9767D121AE=========";

// Writes one attachment part of input to output (lines ended by CR LF): the part headers, the
// file in Base64 lines of 57 bytes each, an empty line and boundaryLine. Progress shows in the
// progress window `progress` (a handle of zqProgressInit), whose cancel stops the encoding.
// False when a file could not be opened or written, or the user cancelled.
bool encodeFileToMime(const std::string& input, const std::string& output,
                      const std::string& displayName, const std::string& boundaryLine,
                      int32_t progress);

// The body lines: the text part with the note, then a part for each existing file of the
// list (";" or "," between names), named by the display name at its position when there is one.
std::vector<std::string> composeBody(const std::string& note, const std::string& files,
                                     const std::string& displayNames, int32_t progress);

// Items of a list separated by ";" or ",", each trimmed of spaces (empty ones kept).
std::vector<std::string> splitList(const std::string& list);

}  // namespace vemo::mail
