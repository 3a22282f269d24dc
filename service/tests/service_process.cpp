/*
 * Runs the service executable as a child process with its standard output piped back, reads the
 * port from its first output line, and stops it with SIGTERM, turning to SIGKILL if it has not
 * exited within five seconds. Call start before reading port(). Because stop resets pid_ to -1, it
 * can run again without effect, including from the destructor. TempDir makes a unique directory
 * with mkdtemp and removes it recursively, ignoring errors.
 */
#include "service_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace standin_test {

ServiceProcess::ServiceProcess(std::string executable, std::vector<std::string> args)
    : executable_(std::move(executable)), args_(std::move(args)) {}

ServiceProcess::~ServiceProcess() { stop(); }

void ServiceProcess::start() {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  // Port 0 lets the system choose a free port, which the child then prints.
  std::vector<std::string> argv_text = {executable_, "--port", "0"};
  argv_text.insert(argv_text.end(), args_.begin(), args_.end());
  // These pointers point into argv_text, so it must stay alive until execv.
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The service goes with this process, even when it dies without cleaning up.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(executable_.c_str(), argv.data());
    // Only reached when execv fails. The parent then sees end of input without a listening line
    // and throws.
    _exit(127);
  }
  close(out[1]);

  // The service prints "orvane-standin listening on http://127.0.0.1:<port>".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Reads until a newline arrives, giving up after 60 seconds in total. The poll timeout is
  // recomputed on each pass so the deadline holds.
  while (line.find('\n') == std::string::npos) {
    pollfd p{out[0], POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // The port is the text after the last colon, for example ":41234" gives 41234.
  const auto colon = line.rfind(':');
  if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
    stop();
    throw std::runtime_error("service did not start: " + line);
  }
  port_ = std::atoi(line.c_str() + colon + 1);
}

void ServiceProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 200 checks 25 ms apart give a five-second grace period before SIGKILL.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "standin-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace standin_test
