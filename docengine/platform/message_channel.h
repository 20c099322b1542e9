// Message channel between the engine and the viewer: Unix-domain sockets in a private (0700)
// runtime folder. An endpoint is named by a positive 32-bit number; a message is a data number
// and a NUL-terminated text; a send is synchronous and returns once the receiver has handled the
// message and acknowledged it.
//
// Data numbers used between engine and viewer:
//   100 engine->viewer  position of a finished page's NewPage record (page ready)
//   101 engine->viewer  "document ready"
//   102 engine->viewer  progress value
//   103 viewer->engine  the viewer's endpoint number (handshake)
//   104 viewer->engine  the user cancelled
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vemo::platform {

inline constexpr int32_t kMsgPageReady = 100;
inline constexpr int32_t kMsgDocumentReady = 101;
inline constexpr int32_t kMsgProgress = 102;
inline constexpr int32_t kMsgViewerHello = 103;
inline constexpr int32_t kMsgCancel = 104;
inline constexpr std::string_view kDocumentReadyText = "document ready";

// Largest accepted text (bytes, without the NUL); longer messages are refused.
inline constexpr uint32_t kMaxMessageText = 64 * 1024;

// The private folder holding the endpoints: $XDG_RUNTIME_DIR/vemo when that is set, else
// $TMPDIR/vemo-<uid> (or /tmp/vemo-<uid>). Created with mode 0700; an existing folder is only
// used when it belongs to this user and nobody else can enter it. Empty on failure.
std::string channelFolder();

class MessageEndpoint {
 public:
  using Handler = std::function<void(int32_t dataNumber, const std::string& text)>;

  // Opens a new endpoint with a fresh number; nullptr when the folder or socket cannot be made.
  static std::unique_ptr<MessageEndpoint> open(Handler handler);
  ~MessageEndpoint();
  MessageEndpoint(const MessageEndpoint&) = delete;
  MessageEndpoint& operator=(const MessageEndpoint&) = delete;

  int32_t number() const { return number_; }
  // The listening socket, readable when a message waits (for an event loop's notifier).
  int fd() const { return listenFd_; }

  // Handles at most one pending message, waiting up to timeoutMs for one to arrive. Returns true
  // when a message was handled. Messages from other users are refused unhandled.
  bool handleOne(int timeoutMs = 0);

  // Sends a message to endpoint `target` and waits up to timeoutMs for its acknowledgement,
  // handling messages that arrive here meanwhile (so two endpoints sending to each other at once
  // do not wait on each other). False when the target is missing, refuses or does not answer.
  bool send(int32_t target, int32_t dataNumber, std::string_view text, int timeoutMs = 10000);

 private:
  MessageEndpoint(int listenFd, int32_t number, std::string path, Handler handler);
  int listenFd_;
  int32_t number_;
  std::string path_;
  Handler handler_;
};

}  // namespace vemo::platform
