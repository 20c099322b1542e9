#include "docengine/mail/tests/smtp_peer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vemo::testing {

namespace {

pid_t start(const std::vector<std::string>& argv, int& readEnd) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  readEnd = pipeFds[0];
  return pid;
}

}  // namespace

SmtpPeer::SmtpPeer(const std::string& mode, const std::string& folder,
                   const std::vector<std::string>& rules) {
  std::vector<std::string> argv = {"/usr/bin/python3", SMTP_PEER_SCRIPT, mode, folder};
  argv.insert(argv.end(), rules.begin(), rules.end());
  int out = -1;
  pid_ = start(argv, out);
  FILE* stream = ::fdopen(out, "r");
  if (!stream || std::fscanf(stream, "%d", &port_) != 1) port_ = 0;
  if (stream) std::fclose(stream);
  if (port_ == 0) throw std::runtime_error("the SMTP peer did not start");
}

SmtpPeer::~SmtpPeer() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

std::string outputOf(const std::vector<std::string>& argv) {
  int out = -1;
  const pid_t pid = start(argv, out);
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  ::close(out);
  ::waitpid(pid, nullptr, 0);
  return text;
}

int resultWithin(const std::function<int()>& call, int seconds) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(call() & 0xff);
  int status = 0;
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (::waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(50'000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

}  // namespace vemo::testing
