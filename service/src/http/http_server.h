#pragma once
// The HTTP server of the service. One event thread owns every connection: it
// accepts, reads each request whole (head, then body) under one deadline and
// refuses malformed, oversized or unadmitted requests itself, so that idle,
// slow or hostile clients never hold a worker. Only a complete request goes to
// the worker pool, where the library routes it and builds the answer (or a
// file route opens its file); the event thread writes the answer, a file
// straight from disk, as fast as the client reads it, then waits for the
// connection's next request. Errors the library answers itself carry a JSON
// `detail` like every other.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "request_framing.h"

namespace standin {

struct ServerLimits {
  size_t workers = 32;                            // requests handled at once
  size_t max_connections = 4096;                  // open connections, idle ones included
  std::chrono::milliseconds request_read{30000};  // a request's head, from its first byte, as a whole
  // A body is timed by its progress, not its total: each stretch of this
  // length must bring at least `body_progress` bytes, else it is a 408, so a
  // large upload on a slow link is read however long it takes.
  std::chrono::milliseconds body_stall{20000};
  size_t body_progress = 1024;
  std::chrono::milliseconds idle{5000};  // a kept-alive connection waiting for its next request
  // An answer the client takes none of for this long is dropped: progress is
  // what the client acknowledges, so a slow reader on a slow link keeps its
  // answer, and a closing connection is kept while the client takes the
  // answer's tail.
  std::chrono::milliseconds write{30000};
  std::chrono::milliseconds linger{1000};  // after a refusal, for the client to read it
  size_t requests_per_connection = 1000;
  int listen_backlog = 1024;
  size_t max_head = 64 * 1024;
  size_t max_body = 64 * 1024 * 1024;
  size_t body_memory = 128 * 1024 * 1024;  // all bodies being read, together
  // A body's memory past this much comes from half the budget only, so that
  // large bodies, however many and however stalled, leave the other half to
  // the small ones every page sends.
  size_t small_body = 64 * 1024;
  // Bodies of requests without a token (sign-ins among them) take at most
  // this much of the budget together: however many a client stalls, the rest
  // stays for signed-in writes.
  size_t anonymous_body_memory = 16 * 1024 * 1024;
  size_t max_downloads = 64;  // file answers being sent at once
};

// An answer given instead of reading a request's body.
struct Refusal {
  int status;
  std::string detail;
};

// What a request may send, decided on its head alone.
struct Admission {
  uint64_t max_body;               // a larger body is a 413
  std::optional<Refusal> refusal;  // answered instead of reading the body
  std::string too_large = {};      // that 413's detail, when not the general one
  bool anonymous = true;           // sent without a valid token: from the anonymous share
};

// What a file route answers: an open regular file (which the server closes)
// sent whole or in the range asked for, or else `status` with `body`.
struct FileReply {
  int fd = -1;
  std::vector<std::pair<std::string, std::string>> fields;  // Content-Type, Content-Disposition
  int status = 404;
  std::string body;  // of the Content-Type in `fields`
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
  // read: a refusal is answered and the connection closed. Without one, any
  // body up to the server's limit is read.
  using BodyAdmission = std::function<Admission(const RequestHead&)>;
  void set_body_admission(BodyAdmission admission) { admission_ = std::move(admission); }

  // GET and HEAD under `prefix` are answered by `source` (on a worker) with a
  // file, which the event thread then sends; other methods there are a 405.
  using FileSource = std::function<FileReply(const RequestHead&)>;
  void serve_files(std::string prefix, FileSource source);

 private:
  class EventLoop;
  friend class EventLoop;
  struct Outgoing;
  // Answers one complete request, read from `fd`, on the calling worker.
  Outgoing answer(int fd, const RequestHead& head, const std::string& body, bool last);
  Outgoing file_answer(const RequestHead& head, bool last);

  ServerLimits limits_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> running_ = false;
  std::atomic<size_t> downloads_ = 0;  // file answers being sent
  BodyAdmission admission_;
  std::string files_prefix_;
  FileSource files_;
};

// The detail of an error the server answered without a route.
std::string library_error_detail(int status);

}  // namespace standin
