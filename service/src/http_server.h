#pragma once
// The HTTP server of the service. One event thread owns every connection: it
// accepts, reads each request whole (head, then body) under one deadline and
// refuses malformed, oversized or unadmitted requests itself, so that idle,
// slow or hostile clients never hold a worker. Only a complete request goes to
// the worker pool, where the library routes it and writes the answer; the
// connection then returns to the event thread to wait for its next request.
// Errors the library answers itself carry a JSON `detail` like every other.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "request_framing.h"

namespace standin {

struct ServerLimits {
  size_t workers = 32;                            // requests handled at once
  size_t max_connections = 4096;                  // open connections, idle ones included
  std::chrono::milliseconds request_read{30000};  // head and body of one request, as a whole
  std::chrono::milliseconds idle{5000};           // a kept-alive connection waiting for its next request
  std::chrono::milliseconds write{5000};          // each write of an answer
  std::chrono::milliseconds linger{1000};         // after a refusal, for the client to read it
  size_t requests_per_connection = 1000;
  int listen_backlog = 1024;
  size_t max_head = 64 * 1024;
  size_t max_body = 64 * 1024 * 1024;
  size_t body_memory = 128 * 1024 * 1024;  // all bodies being read, together
};

// An answer given instead of reading a request's body.
struct Refusal {
  int status;
  std::string detail;
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(ServerLimits limits = {});
  ~HttpServer() override;

  // Binds (port 0: a free port) and listens; the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); false when the event loop could not start.
  bool serve();
  // From any thread.
  void stop();

  // Consulted once a request's head announces a body, before any of it is
  // read: a refusal is answered and the connection closed.
  using BodyAdmission = std::function<std::optional<Refusal>(const RequestHead&)>;
  void set_body_admission(BodyAdmission admission) { admission_ = std::move(admission); }

 private:
  class EventLoop;
  friend class EventLoop;
  // Runs one complete request through the library on the calling worker;
  // false when the connection must close afterwards.
  bool handle(int fd, const RequestHead& head, const std::string& body, bool last);

  ServerLimits limits_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> running_ = false;
  BodyAdmission admission_;
};

// The detail of an error the server answered without a route.
std::string library_error_detail(int status);

}  // namespace standin
