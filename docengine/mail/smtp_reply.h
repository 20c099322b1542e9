// Cuts what an SMTP server sends into replies: lines "CODE text", continued while the code is
// followed by "-", the last line ending the reply. Bounded, so a hostile server cannot make a
// reply grow without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::mail {

inline constexpr std::size_t kReplyLineLimit = 512;
inline constexpr std::size_t kReplyByteLimit = std::size_t{64} * 1024;

class ReplyParser {
 public:
  enum class Status { Incomplete, Complete, NotSmtp, TooLong };
  struct Reply {
    Status status = Status::Incomplete;
    int code = 0;                    // 100..599 when Complete
    std::vector<std::string> lines;  // the text of each line, after its code and separator
  };

  // Adds bytes as received.
  void add(std::string_view bytes) { m_buffer.append(bytes); }
  // The next reply when a complete one is in (it is consumed); Incomplete when more bytes are
  // needed; NotSmtp or TooLong when the bytes cannot be a reply (the parser is spent then).
  Reply next();
  // True while bytes past the last complete reply wait to be read.
  bool pending() const { return !m_buffer.empty(); }

 private:
  std::string m_buffer;
  std::size_t m_replyStart = 0;  // where the reply being read begins
  std::size_t m_lineStart = 0;   // where its next line begins
  std::size_t m_searched = 0;    // bytes already searched for a line end
  std::size_t m_lines = 0;       // lines of the reply so far
  std::vector<std::string> m_text;
};

// The code of one reply line (without its line end): 100..599, followed by nothing, a space
// or "-" (continued); 0 when the line is not a reply line.
int replyLineCode(std::string_view line, bool& continued);

}  // namespace vemo::mail
