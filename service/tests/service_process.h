#pragma once
// Starts the real orvane-standin executable on a free loopback port and stops
// it again (it also ends when this process dies); used by the contract tests
// and the benchmark.
#include <sys/types.h>

#include <string>
#include <vector>

namespace standin_test {

class ServiceProcess {
 public:
  ServiceProcess(std::string executable, std::vector<std::string> args);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;

  // Starts the service with "--port 0" and waits for its "listening" line.
  void start();
  // SIGTERM, then waits for the exit (SIGKILL after a grace period).
  void stop();
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  std::string executable_;
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A fresh temporary directory, removed with everything in it when dropped.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace standin_test
