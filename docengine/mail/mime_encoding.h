// The body of an outgoing message as MIME multipart: the note as plain text, then each
// attached file in Base64, streamed from a part file so memory does not grow with the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vemo::mail {

inline constexpr const char* kBoundary = "===================6B9767D121AE=========";

// An encoded attachment part in a temporary file whose name is removed as soon as it is open:
// the file lives while this holds it, and nothing is left behind however the send ends.
class PartFile {
 public:
  explicit PartFile(int fd = -1) : m_fd(fd) {}
  ~PartFile();
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&& other) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  int fd() const { return m_fd; }
  std::size_t lines = 0;  // lines written, each ended by CR LF
  uint64_t bytes = 0;

 private:
  int m_fd;
};

// Body lines in order: text lines held here, attachment parts read back from their files.
class MessageBody {
 public:
  void addLine(std::string line);
  void addPart(PartFile part);
  std::size_t lineCount() const { return m_lines; }
  uint64_t byteCount() const { return m_bytes; }
  // Calls visit with each line (without its line end) until it returns false. False when visit
  // stopped it or a part file could not be read.
  bool forEachLine(const std::function<bool(std::string_view)>& visit) const;

 private:
  std::vector<std::variant<std::string, PartFile>> m_pieces;
  std::size_t m_lines = 0;
  uint64_t m_bytes = 0;
};

// ZQFILETOMIME: writes one attachment part of input to output (lines ended by CR LF): the part
// headers, the file in Base64 lines of 57 bytes each, an empty line and boundaryLine. Progress
// shows in the progress window `progress`, whose cancel stops the encoding; 0 encodes without
// a window. Nothing is opened
// for writing until every check passed (input a readable regular file, output absent or a
// regular file other than input, no line break in the name). False when refused, when a file
// could not be written, or when the user cancelled; an unfinished output is removed.
bool encodeFileToMime(const std::string& input, const std::string& output,
                      const std::string& displayName, const std::string& boundaryLine,
                      int32_t progress);

// 0 when every non-empty item of the attachment list names a readable regular file, else
// VM_BAD_ATTACHMENT.
int32_t checkAttachments(const std::string& files);

// Composes the body: the text part with the note, then a part for each file of the list
// (";" or "," between names; empty items skipped), named by the display name at its position
// when there is one. 0, or VM_BAD_ATTACHMENT, VM_PART_FILE, VM_CANCELLED.
int32_t composeBody(const std::string& note, const std::string& files,
                    const std::string& displayNames, int32_t progress, MessageBody& body);

// Items of a list separated by ";" or ",", each trimmed of spaces (empty ones kept).
std::vector<std::string> splitList(const std::string& list);

// Standard Base64 of n bytes in place of out's text.
void base64Into(const unsigned char* in, std::size_t n, std::string& out);

// A MIME parameter value as a quoted string: "\" and the double quote escaped by "\".
std::string quotedParameter(std::string_view value);

}  // namespace vemo::mail
