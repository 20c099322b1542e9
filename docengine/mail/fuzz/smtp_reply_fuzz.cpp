// Feeds arbitrary server bytes to the reply parser, whole and in pieces: the replies it finds
// must not depend on how the bytes arrived, codes must be 100..599, and it must never hold more
// than a bounded reply. Input: a byte choosing the piece size, then what the server sent.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "docengine/mail/smtp_reply.h"

namespace {

using vemo::mail::ReplyParser;

// Every reply found, ending with the status that stopped the parse.
std::vector<ReplyParser::Reply> parse(std::string_view bytes, std::size_t piece) {
  ReplyParser parser;
  std::vector<ReplyParser::Reply> found;
  for (std::size_t at = 0;; at += piece) {
    if (at < bytes.size()) parser.add(bytes.substr(at, piece));
    for (;;) {
      const ReplyParser::Reply r = parser.next();
      if (r.status == ReplyParser::Status::Complete) {
        if (r.code < 100 || r.code > 599) __builtin_trap();
        found.push_back(r);
        continue;
      }
      if (r.status != ReplyParser::Status::Incomplete || at >= bytes.size()) {
        found.push_back(r);
        return found;
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = parse(bytes, bytes.size() + 1);
  const auto pieces = parse(bytes, data[0] % 16 + 1);
  if (whole.size() != pieces.size()) __builtin_trap();
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (whole[i].status != pieces[i].status || whole[i].code != pieces[i].code) __builtin_trap();
  return 0;
}
