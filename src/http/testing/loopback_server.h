// An HTTP server on 127.0.0.1 and a free port, for tests of the shell's HTTP clients.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace orvane::testing {

class LoopbackServer {
 public:
  // Register routes on `server` first, then call start().
  httplib::Server server;

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");  // listening from here on
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() is lost on a server whose accept loop has not begun yet.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~LoopbackServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "http://" + authority() + path; }

 private:
  int port_ = 0;
  std::thread thread_;
};

// A port on which nothing listens (bound without listening, then closed).
inline int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace orvane::testing
