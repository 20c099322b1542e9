#include "docengine/mail/mime_headers.h"

#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_encoding.h"

namespace vemo::mail {

namespace {

// Bytes of UTF-8 per encoded word: 39 bytes make 52 Base64 characters, so "=?utf-8?B?...?="
// stays within 64 and a header line within 76.
constexpr std::size_t kWordBytes = 39;
constexpr std::size_t kLongWordBytes = 600;  // a display name's word: within a 998-byte line
constexpr std::size_t kParameterChars = 60;  // percent-encoded characters per continuation
constexpr std::size_t kQuotedLine = 75;      // before the soft break's "="

bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text as encoded words of at most wordBytes each, each holding whole UTF-8 sequences.
std::vector<std::string> encodedWords(std::string_view text, std::size_t wordBytes = kWordBytes) {
  std::vector<std::string> words;
  while (!text.empty()) {
    std::size_t n = std::min(wordBytes, text.size());
    while (n < text.size() && n > 1 && continuationByte(text[n])) --n;
    words.push_back("=?utf-8?B?" + base64Text(text.substr(0, n)) + "?=");
    text.remove_prefix(n);
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

char hexDigit(unsigned v) {
  return "0123456789ABCDEF"[v & 15];
}

std::string percentEncoded(std::string_view text) {
  static constexpr std::string_view kPlain = "!#$&+-.^_`|~";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
        kPlain.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += hexDigit(u >> 4);
      out += hexDigit(u);
    }
  }
  return out;
}

// "; attribute*0*=utf-8''..." continuations of at most kParameterChars, never splitting "%XX".
void appendExtendedParameter(std::string_view attribute, std::string_view value,
                             std::vector<std::string>& lines) {
  std::string encoded = percentEncoded(value);
  lines.back() += ";";
  for (std::size_t i = 0, at = 0; at < encoded.size(); ++i) {
    std::size_t n = std::min(kParameterChars, encoded.size() - at);
    if (n < encoded.size() - at) {
      if (encoded[at + n - 1] == '%') n -= 1;
      else if (encoded[at + n - 2] == '%') n -= 2;
    }
    const bool last = at + n == encoded.size();
    // A value that fits one line needs no continuation number (some readers know no other).
    const std::string part = i == 0 && last ? "*=" : "*" + std::to_string(i) + "*=";
    lines.push_back(" " + std::string(attribute) + part + (i == 0 ? "utf-8''" : "") +
                    encoded.substr(at, n) + (last ? "" : ";"));
    at += n;
  }
}

}  // namespace

std::string base64Text(std::string_view bytes) {
  std::string out;
  base64Into(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  return out;
}

bool needsEncoding(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (u < 0x20 && c != '\t') || u == 0x7F) return true;
  }
  return text.find("=?") != std::string_view::npos;
}

std::vector<std::string> textHeader(std::string_view name, std::string_view value) {
  const std::string head = std::string(name) + ": ";
  if (!needsEncoding(value)) return {head + std::string(value)};
  std::vector<std::string> lines;
  for (const auto& word : encodedWords(value))
    lines.push_back((lines.empty() ? head : std::string(" ")) + word);
  return lines;
}

std::string envelopeAddress(std::string_view item) {
  const std::string trimmed = trimSpaces(item);
  const auto open = trimmed.rfind('<');
  if (open == std::string::npos || trimmed.back() != '>') return trimmed;
  return trimSpaces(std::string_view(trimmed).substr(open + 1, trimmed.size() - open - 2));
}

std::vector<std::string> addressHeader(std::string_view name,
                                       const std::vector<std::string>& addresses) {
  std::vector<std::string> shown;
  for (const auto& item : addresses) {
    const std::string trimmed = trimSpaces(item);
    if (trimmed.empty()) continue;
    const auto open = trimmed.rfind('<');
    if (open == std::string::npos || trimmed.back() != '>') {
      shown.push_back(trimmed);
      continue;
    }
    std::string display = trimSpaces(std::string_view(trimmed).substr(0, open));
    if (display.size() >= 2 && display.front() == '"' && display.back() == '"')
      display = display.substr(1, display.size() - 2);
    const std::string box = "<" + envelopeAddress(trimmed) + ">";
    if (display.empty())
      shown.push_back(box);
    else if (needsEncoding(display))
      // One word for the whole name where it fits a line: readers that keep the blank between
      // two words of a name (Python's among them) would show one that is not there.
      shown.push_back(joined(encodedWords(display, kLongWordBytes)) + " " + box);
    else
      shown.push_back(quotedParameter(display) + " " + box);
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < shown.size(); ++i)
    lines.push_back((i == 0 ? std::string(name) + ": " : std::string(" ")) + shown[i] +
                    (i + 1 < shown.size() ? "," : ""));
  if (lines.empty()) lines.push_back(std::string(name) + ": ");
  return lines;
}

std::vector<std::string> attachmentHeaders(std::string_view name) {
  if (!needsEncoding(name)) {
    const std::string quoted = quotedParameter(name);
    return {"Content-Type: application/octet-stream; name=" + quoted,
            "Content-Transfer-Encoding: base64",
            "Content-Disposition: attachment; filename=" + quoted};
  }
  std::vector<std::string> lines{"Content-Type: application/octet-stream"};
  appendExtendedParameter("name", name, lines);
  lines.push_back("Content-Transfer-Encoding: base64");
  lines.push_back("Content-Disposition: attachment");
  appendExtendedParameter("filename", name, lines);
  return lines;
}

void appendQuotedPrintable(std::string_view line, std::vector<std::string>& out) {
  std::string current;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto u = static_cast<unsigned char>(line[i]);
    const bool blank = u == ' ' || u == '\t';
    // Blanks at the end of a line would be dropped on the way; they are encoded there.
    const bool plain = (u >= 33 && u <= 126 && u != '=') || (blank && i + 1 < line.size());
    std::string token = plain ? std::string(1, line[i])
                              : std::string{'=', hexDigit(u >> 4), hexDigit(u)};
    if (current.size() + token.size() > kQuotedLine) {
      out.push_back(current + "=");
      current.clear();
    }
    current += token;
  }
  out.push_back(current);
}

}  // namespace vemo::mail
