/*
 * Implements endpoints as listening Unix stream sockets, each a file named by its number inside
 * channelFolder. open binds a random number, retrying on collisions, and the destructor closes the
 * socket and removes its file. Each message uses its own connection. It sends eight bytes holding
 * the data number and the text length plus one, both little-endian, then the text and its NUL, and
 * is answered by a single acknowledgement byte. handleOne accepts a connection, checks the peer's
 * user, and hands one frame to the handler. send writes a frame and keeps serving its own endpoint
 * while waiting for the answer.
 */
#include "docengine/platform/message_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vemo::platform {

namespace {

constexpr uint8_t kAck = 0x06;
constexpr int kFrameTimeoutMs = 2000;  // a peer that connected must deliver its frame quickly

bool privateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  // An existing path is accepted only if it is a directory (lstat does not follow a link), owned
  // by this user, and closed to group and others.
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path must hold the path and its NUL, so a path as long as the buffer is refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string endpointPath(const std::string& folder, int32_t number) {
  return folder + "/" + std::to_string(number);
}

int32_t freshNumber() {
  uint32_t r = 0;
  if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
    r = static_cast<uint32_t>(::getpid()) * 2654435761u ^ static_cast<uint32_t>(std::rand());
  // The top bit is cleared to keep numbers positive, and zero becomes 1, because send refuses
  // targets that are not positive.
  const auto n = static_cast<int32_t>(r & 0x7FFFFFFF);
  return n == 0 ? 1 : n;
}

void setTimeouts(int fd, int ms) {
  // These timeouts bound every recv and send on the socket, so a peer that stalls in the middle of
  // a frame fails the transfer after two seconds.
  timeval tv{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool readAll(int fd, void* buf, std::size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const void* buf, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

void putLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* p) {
  // The last byte is widened before the shift, so a value of 0x80 or more does not shift into the
  // sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::string channelFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string folder = std::string(runtime) + "/vemo";
    return privateFolder(folder) ? folder : std::string();
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  const std::string folder = base + "/vemo-" + std::to_string(::getuid());
  return privateFolder(folder) ? folder : std::string();
}

std::unique_ptr<MessageEndpoint> MessageEndpoint::open(Handler handler) {
  const std::string folder = channelFolder();
  if (folder.empty()) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int32_t number = freshNumber();
    const std::string path = endpointPath(folder, number);
    sockaddr_un addr;
    if (!fillAddress(path, addr)) return nullptr;
    // Non-blocking, so an accept that finds no pending connection fails at once instead of
    // waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EADDRINUSE) continue;  // a number in use (or left by a crashed process)
      return nullptr;
    }
    if (::listen(fd, 16) != 0) {
      ::close(fd);
      ::unlink(path.c_str());
      return nullptr;
    }
    return std::unique_ptr<MessageEndpoint>(
        new MessageEndpoint(fd, number, path, std::move(handler)));
  }
  return nullptr;
}

MessageEndpoint::MessageEndpoint(int listenFd, int32_t number, std::string path, Handler handler)
    : listenFd_(listenFd), number_(number), path_(std::move(path)), handler_(std::move(handler)) {}

MessageEndpoint::~MessageEndpoint() {
  ::close(listenFd_);
  ::unlink(path_.c_str());
}

bool MessageEndpoint::handleOne(int timeoutMs) {
  pollfd pfd{listenFd_, POLLIN, 0};
  if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  ucred cred{};
  socklen_t len = sizeof cred;
  // SO_PEERCRED gives the user of the connecting process. A connection from any other user is
  // closed before anything is read.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
    ::close(fd);
    return false;
  }
  setTimeouts(fd, kFrameTimeoutMs);
  uint8_t head[8];
  bool handled = false;
  if (readAll(fd, head, sizeof head)) {
    const auto dataNumber = static_cast<int32_t>(getLE32(head));
    const uint32_t count = getLE32(head + 4);
    // count includes the NUL, so it ranges from 1 for an empty text to kMaxMessageText + 1, and
    // its last byte must be that NUL. The handler gets the text up to its first NUL.
    if (count >= 1 && count <= kMaxMessageText + 1) {
      std::vector<char> payload(count);
      if (readAll(fd, payload.data(), count) && payload.back() == '\0') {
        handler_(dataNumber, std::string(payload.data()));
        // The acknowledgement is sent only after the handler returns, and the sender waits for it,
        // so a send completes only once the message has been handled.
        writeAll(fd, &kAck, 1);
        handled = true;
      }
    }
  }
  ::close(fd);
  return handled;
}

bool MessageEndpoint::send(int32_t target, int32_t dataNumber, std::string_view text,
                           int timeoutMs) {
  // Text after the first NUL is dropped, because the receiver would stop reading there anyway.
  text = text.substr(0, text.find('\0'));
  if (target <= 0 || text.size() > kMaxMessageText) return false;
  const std::string folder = channelFolder();
  sockaddr_un addr;
  if (folder.empty() || !fillAddress(endpointPath(folder, target), addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  setTimeouts(fd, kFrameTimeoutMs);
  std::vector<uint8_t> frame(8 + text.size() + 1);
  putLE32(frame.data(), static_cast<uint32_t>(dataNumber));
  // The length field counts the NUL: "hi" is sent with a length of 2 + 1 = 3.
  putLE32(frame.data() + 4, static_cast<uint32_t>(text.size() + 1));
  std::memcpy(frame.data() + 8, text.data(), text.size());
  frame.back() = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      !writeAll(fd, frame.data(), frame.size())) {
    ::close(fd);
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool acknowledged = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd pfds[2] = {{fd, POLLIN, 0}, {listenFd_, POLLIN, 0}};
    // An interrupted poll simply recomputes the time left and waits again.
    if (::poll(pfds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    // handleOne(0) takes only the connection that poll has already reported, so serving it does
    // not extend the wait.
    if (pfds[1].revents & POLLIN) handleOne(0);
    if (pfds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      uint8_t ack = 0;
      // A hang-up or error without the acknowledgement byte ends the wait as a failure rather than
      // polling on until the deadline.
      acknowledged = ::recv(fd, &ack, 1, 0) == 1 && ack == kAck;
      break;
    }
  }
  ::close(fd);
  return acknowledged;
}

}  // namespace vemo::platform
