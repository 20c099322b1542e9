#include "docengine/engine/viewer_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "docengine/platform/folders.h"

namespace vemo::engine {

namespace pf = vemo::platform;

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> viewerArguments(int16_t mode, const std::string& path,
                                         const std::string& printer) {
  if (mode & 1) return {"-P", path};
  if (mode & 8) return {"-PA", path};
  if (mode & 16) return {"-F", path};
  if (mode & 32) return {"-E", path};
  if (mode & 64) return {"-S", printer + "," + path};
  return {path};
}

std::string viewerProgram() {
  if (const char* chosen = std::getenv("VEMO_VIEWER"); chosen && *chosen) return chosen;
  if (std::string beside = pf::libraryFolder() + "vemo"; isExecutableFile(beside))
    return beside;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry would mean the current folder; a viewer is never taken from there.
    if (dir.empty()) continue;
    if (std::string candidate = std::string(dir) + "/vemo"; isExecutableFile(candidate))
      return candidate;
  }
  return {};
}

ViewerStart startDetached(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return ViewerStart::NotFound;
  // Everything the children need is prepared before fork: after it, only async-signal-safe
  // calls.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The viewer's standard streams go to /dev/null: holding the caller's output open would keep
  // `program | tail` waiting until the preview closes.
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return ViewerStart::NotStarted;
  int ready[2];   // viewer -> watcher: a byte once it runs; kExecFailed when exec failed
  int report[2];  // watcher -> caller: the outcome
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(devNull);
    return ViewerStart::NotStarted;
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    for (int fd : {devNull, ready[0], ready[1]}) ::close(fd);
    return ViewerStart::NotStarted;
  }
  const std::string readyEntry = std::string(kReadyFdVariable) + "=" + std::to_string(ready[1]);
  std::vector<char*> envp;
  const std::string readyPrefix = std::string(kReadyFdVariable) + "=";
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, readyPrefix.c_str(), readyPrefix.size()) != 0) envp.push_back(*e);
  }
  envp.push_back(const_cast<char*>(readyEntry.c_str()));
  envp.push_back(nullptr);
  constexpr char kExecFailed = 2;

  const pid_t watcher = ::fork();
  if (watcher < 0) {
    for (int fd : {devNull, ready[0], ready[1], report[0], report[1]}) ::close(fd);
    return ViewerStart::NotStarted;
  }
  if (watcher == 0) {
    // The watcher: starts the viewer in a session of its own, waits for its word, reports and
    // ends, so the viewer is left to init.
    ::setsid();
    const pid_t viewer = ::fork();
    if (viewer == 0) {
      for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
      // The ready end stays open across exec for the viewer to write to.
      ::fcntl(ready[1], F_SETFD, 0);
      ::execve(program.c_str(), argv.data(), envp.data());
      (void)!::write(ready[1], &kExecFailed, 1);
      ::_exit(127);
    }
    ::close(ready[1]);
    char outcome = static_cast<char>(ViewerStart::Started);
    if (viewer < 0) {
      outcome = static_cast<char>(ViewerStart::NotStarted);
    } else {
      pollfd waitFor{ready[0], POLLIN, 0};
      int polled;
      while ((polled = ::poll(&waitFor, 1, kReadyWaitMs)) < 0 && errno == EINTR) {
      }
      char word = 0;
      ssize_t n = 0;
      if (polled > 0) {
        while ((n = ::read(ready[0], &word, 1)) < 0 && errno == EINTR) {
        }
      }
      if (n == 1 && word == kExecFailed) {
        outcome = static_cast<char>(ViewerStart::NotStarted);
      } else if (n == 0 && polled > 0) {
        // It closed its end without a word: ended, most likely. A failure counts; a viewer that
        // did its work and ended, or one that only closed the descriptor, does not.
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 100 && done == 0; ++i) {
          done = ::waitpid(viewer, &status, WNOHANG);
          if (done == 0) ::usleep(10000);
        }
        if (done == viewer && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
          outcome = static_cast<char>(ViewerStart::Failed);
      }
    }
    (void)!::write(report[1], &outcome, 1);
    ::_exit(0);
  }
  for (int fd : {devNull, ready[0], ready[1], report[1]}) ::close(fd);
  int status = 0;
  while (::waitpid(watcher, &status, 0) < 0 && errno == EINTR) {
  }
  char outcome = static_cast<char>(ViewerStart::NotStarted);
  ssize_t n;
  while ((n = ::read(report[0], &outcome, 1)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n != 1) return ViewerStart::NotStarted;
  return static_cast<ViewerStart>(outcome);
}

}  // namespace vemo::engine
