// Composes a message body from an arbitrary note, display name and attached file: no body line
// may hold a line break (it would start lines of its own on the wire), the attachment's name must
// read back from its quoted header, and its Base64 lines must decode to the file's bytes.
// Input: the display name, a NUL, the note, a NUL, then the file's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mail_options.h"
#include "docengine/mail/mime_encoding.h"

namespace {

std::string decodeBase64Line(std::string_view line) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0, count = 0;
  for (const char c : line) {
    if (c == '=') break;
    const auto v = alphabet.find(c);
    if (v == std::string::npos) __builtin_trap();
    bits = bits << 6 | static_cast<unsigned>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xff);
    }
  }
  return out;
}

// The value of a quoted MIME parameter at the end of a header line.
std::string unquoted(std::string_view header) {
  const auto open = header.find('"');
  if (open == std::string_view::npos || header.back() != '"') __builtin_trap();
  std::string out;
  for (std::size_t i = open + 1; i + 1 < header.size(); ++i) {
    if (header[i] == '\\') ++i;
    else if (header[i] == '"') __builtin_trap();  // an unescaped quote ends the value early
    out += header[i];
  }
  return out;
}

const std::string& attachmentPath() {
  static const std::string path = [] {
    // Memory-backed when the machine has it: a file per run on disk would slow the fuzzer.
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string folder = base + "/mime-fuzz-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    ::setenv("TMPDIR", folder.c_str(), 1);
    return folder + "/attached.bin";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto first = rest.find('\0');
  if (first == std::string_view::npos) return 0;
  const std::string names(rest.substr(0, first));
  rest.remove_prefix(first + 1);
  const auto second = rest.find('\0');
  if (second == std::string_view::npos) return 0;
  const std::string note(rest.substr(0, second));
  const std::string_view bytes = rest.substr(second + 1);
  const std::string& path = attachmentPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());

  static const int32_t progress = zqProgressInitZ(0, "Fuzz");
  vemo::mail::MessageBody body;
  const int32_t result = vemo::mail::composeBody(note, path, names, progress, body);
  if (result == VM_LINE_BREAK) return 0;
  if (result != 0) __builtin_trap();
  const std::string name = vemo::mail::splitList(names).front();
  const std::string quoted = vemo::mail::quotedParameter(name.empty() ? "attached.bin" : name);
  std::vector<std::string> lines;
  if (!body.forEachLine([&](std::string_view line) {
        if (line.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
        lines.emplace_back(line);
        return true;
      }))
    __builtin_trap();
  // The text part's headers and the note's lines (split as the composer splits them), then the
  // attachment's part, whatever the note holds.
  std::string text = vemo::mail::trimSpaces(note);
  std::size_t noteLines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++noteLines;
  const std::string separator = std::string("--") + vemo::mail::kBoundary;
  std::size_t at = 4 + noteLines;
  if (lines.size() < at + 7 || lines[0] != separator || lines[at] != separator ||
      lines[at + 1] != "Content-Type: application/octet-stream; name=" + quoted ||
      lines[at + 2] != "Content-Transfer-Encoding: base64" ||
      lines[at + 3] != "Content-Disposition: attachment; filename=" + quoted ||
      unquoted(lines[at + 3]) != (name.empty() ? "attached.bin" : name) || !lines[at + 4].empty() ||
      lines.back() != separator + "--" || !lines[lines.size() - 2].empty())
    __builtin_trap();
  std::string decoded;
  for (at += 5; at + 2 < lines.size(); ++at) decoded += decodeBase64Line(lines[at]);
  if (decoded != bytes) __builtin_trap();
  return 0;
}
