/*
 * Splits buffered server bytes into SMTP replies. next() scans for line ends from where the last
 * scan stopped, checks each line with replyLineCode and keeps the text after the code. It returns
 * the whole reply once a line without "-" arrives. A finished reply is erased from the buffer and
 * every offset is reset to zero, so offsets always count from the start of the reply being read.
 */
#include "docengine/mail/smtp_reply.h"

#include <utility>

namespace vemo::mail {

// Only the first three characters are read as digits. For example, "250-ok" gives 250 with
// continued set, "2500 ok" fails at the fourth character, and "099" fails the range check.
// continued is written only when a code is returned.
int replyLineCode(std::string_view line, bool& continued) {
  if (line.size() < 3) return 0;
  for (std::size_t i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return 0;
  const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  if (code < 100 || code > 599) return 0;
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return 0;
  continued = line.size() > 3 && line[3] == '-';
  return code;
}

ReplyParser::Reply ReplyParser::next() {
  for (;;) {
    // Searching from m_searched rather than m_lineStart scans each byte once, even when next() is
    // called after every small add().
    const std::size_t end = m_buffer.find('\n', m_searched);
    if (end == std::string::npos) {
      // Only the new bytes are searched next time.
      m_searched = m_buffer.size();
      // The byte limit also holds for a line that has no end yet, so a server sending endless
      // bytes without a newline is stopped instead of buffered.
      return {m_buffer.size() - m_replyStart > kReplyByteLimit ? Status::TooLong
                                                                : Status::Incomplete,
              0,
              {}};
    }
    m_searched = end + 1;
    // Both limits count from the reply's start: the bytes through this line end, and the lines
    // including this one, so a 513th line fails however short it is.
    if (end + 1 - m_replyStart > kReplyByteLimit || ++m_lines > kReplyLineLimit)
      return {Status::TooLong, 0, {}};
    std::string_view line(m_buffer.data() + m_lineStart, end - m_lineStart);
    // A bare "\n" ending is accepted as well as "\r\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_lineStart = end + 1;
    bool continued = false;
    const int code = replyLineCode(line, continued);
    if (code == 0) return {Status::NotSmtp, 0, {}};
    // A line of just "250" yields an empty text.
    m_text.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view());
    if (continued) continue;
    // Drop the reply read; what follows it stays for the next one.
    m_buffer.erase(0, m_lineStart);
    m_replyStart = m_lineStart = m_searched = m_lines = 0;
    return {Status::Complete, code, std::exchange(m_text, {})};
  }
}

}  // namespace vemo::mail
