// Text in any language on a 7-bit road: header words (RFC 2047), parameters (RFC 2231) and
// quoted-printable text lines, each output line ready to send (continuations begin with a space).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo::mail {

// Standard Base64 of bytes, on one line.
std::string base64Text(std::string_view bytes);

// True when text cannot stand in a header as it is: bytes beyond ASCII, control characters, or
// something that would read as an encoded word.
bool needsEncoding(std::string_view text);

// "Name: value", the value as UTF-8 encoded words folded over lines when it needs encoding.
std::vector<std::string> textHeader(std::string_view name, std::string_view value);

// "Name: " followed by addresses ("Display Name <box@host>" or "box@host"), display names
// beyond ASCII as encoded words, one address a line. Empty items are left out.
std::vector<std::string> addressHeader(std::string_view name,
                                       const std::vector<std::string>& addresses);

// The mailbox of an address item: what its angle brackets hold, else the item, trimmed.
std::string envelopeAddress(std::string_view item);

// The attachment part's header lines for a file shown as name: quoted parameters for a plain
// ASCII name, RFC 2231 UTF-8 parameters in continuations otherwise.
std::vector<std::string> attachmentHeaders(std::string_view name);

// One text line as quoted-printable lines of at most 76 characters (soft breaks end in "=").
void appendQuotedPrintable(std::string_view line, std::vector<std::string>& out);

}  // namespace vemo::mail
