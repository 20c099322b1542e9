#include "docengine/engine/viewer_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
  if (const std::string beside = pf::libraryFolder() + "vemo"; isExecutableFile(beside))
    return beside;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry would mean the current folder; a viewer is never taken from there.
    if (dir.empty()) continue;
    if (const std::string candidate = std::string(dir) + "/vemo"; isExecutableFile(candidate))
      return candidate;
  }
  return {};
}

bool startDetached(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return false;
  // Everything the child needs is prepared before fork: after it, only exec and _exit.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The viewer's standard streams go to /dev/null: holding the caller's output open would keep
  // `program | tail` waiting until the preview closes.
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return false;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(devNull);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(devNull);
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
    ::execv(program.c_str(), argv.data());
    const char failed = 1;  // the pipe closes without this byte when exec succeeds
    (void)!::write(ready[1], &failed, 1);
    ::_exit(127);
  }
  ::close(devNull);
  ::close(ready[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  char failed = 0;
  ssize_t n;
  while ((n = ::read(ready[0], &failed, 1)) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
  return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vemo::engine
