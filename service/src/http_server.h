#pragma once
// The HTTP server of the service: the library's request handling, on a
// connection loop of our own that bounds how long a client may take to send a
// request (head and body together), serves many requests per connection, and
// listens with a backlog sized for bursts of new connections. Errors the
// library answers itself (malformed request, body too large, path too long)
// carry a JSON `detail` like every other error.
#include <httplib.h>

#include <chrono>
#include <string>

namespace standin {

struct ServerLimits {
  size_t workers = 256;                          // connections served at once
  std::chrono::milliseconds request_read{30000};  // head and body of one request, as a whole
  std::chrono::milliseconds idle{5000};           // a kept-alive connection waiting for its next request
  std::chrono::milliseconds write{5000};          // each write of an answer
  size_t requests_per_connection = 1000;
  int listen_backlog = 1024;
  size_t max_body = 64 * 1024 * 1024;
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(ServerLimits limits = {});

  // Binds (port 0: a free port) and listens; the port, or -1.
  int bind(const std::string& host, int port);

 protected:
  bool process_and_close_socket(socket_t sock) override;

 private:
  // Waits for the first byte of a request; false when the connection stays
  // idle past the limit, closes, or the server stops.
  bool wait_for_request(socket_t sock, std::chrono::milliseconds limit) const;

  ServerLimits limits_;
};

// The detail of an error the library answered without a body.
std::string library_error_detail(int status);

}  // namespace standin
