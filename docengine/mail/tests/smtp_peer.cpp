/*
 * Runs helper programs for the mail tests, each as a forked child whose standard output comes back
 * through a pipe. SmtpPeer starts the Python SMTP peer with its mode, folder and rules, reads the
 * port it listens on from its output, and ends it with SIGTERM when destroyed. TestAuthority calls
 * openssl to make a throw-away authority and certificates signed by it. outputOf returns a
 * program's whole output, and resultWithin runs a call in a child under a time limit.
 */
#include "docengine/mail/tests/smtp_peer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vemo::testing {

namespace {

// Forks and execs argv with standard output on a new pipe and hands back the read end; if exec
// fails, the child exits with 127.
pid_t start(const std::vector<std::string>& argv, int& readEnd) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    // Only standard output may hold the pipe: a daemon the program leaves behind would keep it
    // open under another number, and the reader would wait for it.
    ::close(pipeFds[1]);
    ::close(pipeFds[0]);
    // execv takes a null-terminated array and does no PATH search, so argv[0] must be a full path.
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
  // The peer first prints its port as a decimal number. No number, or a stream that cannot be
  // opened, leaves the port at 0, and the constructor throws.
  if (!stream || std::fscanf(stream, "%d", &port_) != 1) port_ = 0;
  // Closing the stream also closes the pipe's read end.
  if (stream) std::fclose(stream);
  if (port_ == 0) throw std::runtime_error("the SMTP peer did not start");
}

SmtpPeer::~SmtpPeer() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

namespace {

// Drains the output to end of file so openssl never blocks on a full pipe; any exit other than 0
// throws with the subcommand's name.
void runOpenssl(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/openssl"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int out = -1;
  const pid_t pid = start(argv, out);
  char chunk[4096];
  while (::read(out, chunk, sizeof chunk) > 0) {
  }
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("openssl " + arguments.front() + " failed");
}

// Options for a new P-256 key, written without a passphrase.
const std::vector<std::string> kNewKey = {"-newkey", "ec", "-pkeyopt",
                                          "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

// Makes a self-signed authority valid for two days and marked CA:TRUE, with its key kept beside it
// in the folder.
TestAuthority::TestAuthority(const std::string& folder) : folder_(folder) {
  std::vector<std::string> args = {"req", "-x509"};
  args.insert(args.end(), kNewKey.begin(), kNewKey.end());
  args.insert(args.end(), {"-keyout", folder_ + "/ca.key", "-out", caFile(), "-subj",
                           "/CN=Throw-away test authority", "-days", "2", "-addext",
                           "basicConstraints=critical,CA:TRUE", "-addext",
                           "keyUsage=critical,keyCertSign,cRLSign"});
  runOpenssl(args);
}

// Makes a key and a signing request with CN set to dnsName, plus an extension file naming dnsName
// as the DNS alternative name and allowing server use. The authority then signs it for the given
// number of days, and the result comes back as "cert=" and "key=" entries for the peer's options.
std::vector<std::string> TestAuthority::certificate(const std::string& name,
                                                    const std::string& dnsName, int days) const {
  const std::string base = folder_ + "/" + name;
  std::vector<std::string> args = {"req", "-new"};
  args.insert(args.end(), kNewKey.begin(), kNewKey.end());
  args.insert(args.end(),
              {"-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + dnsName});
  runOpenssl(args);
  {
    FILE* ext = std::fopen((base + ".ext").c_str(), "w");
    std::fprintf(ext, "subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\n", dnsName.c_str());
    std::fclose(ext);
  }
  runOpenssl({"x509", "-req", "-in", base + ".csr", "-CA", caFile(), "-CAkey",
              folder_ + "/ca.key", "-CAcreateserial", "-out", base + ".pem", "-days",
              std::to_string(days), "-extfile", base + ".ext"});
  return {"cert=" + base + ".pem", "key=" + base + ".key"};
}

// Reads until end of file and then reaps the child; the exit status is ignored.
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

// Only the low eight bits of the call's result survive the exit status, so results count only from
// 0 to 255. The parent polls every 50 ms, seconds * 20 times: with seconds at 2 that is 40 polls,
// about two seconds. A timeout kills and reaps the child, and both a timeout and a signal death
// return -1.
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
