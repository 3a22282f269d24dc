#include "http_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "router.h"

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Set by an answer given before its request's body was read: the unread body
// must not be taken for the next request, so the connection closes.
thread_local bool close_after_answer = false;

// HTTP/1.1 bodies come with a length or in chunks; the library would
// otherwise wait for the client to close its side.
bool body_length_missing(const httplib::Request& req) {
  const bool has_body = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  return has_body && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding");
}

// Waits for the socket to become readable or writable; false on time-out,
// error or a closed peer.
bool wait_for(socket_t sock, short events, milliseconds limit) {
  if (limit.count() <= 0) return false;
  pollfd p{sock, events, 0};
  int n;
  do {
    n = ::poll(&p, 1, static_cast<int>(std::min<long long>(limit.count(), 1 << 30)));
  } while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & events) != 0;
}

void address_of(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(serv);
}

// One request's reads all end by one deadline, however the client spaces its
// bytes; each write has its own time-out. Reads are buffered, as the library
// reads the head one byte at a time.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, Clock::time_point read_deadline, milliseconds write_limit)
      : sock_(sock), read_deadline_(read_deadline), write_limit_(write_limit) {}

  bool is_readable() const override {
    return begin_ < end_ || wait_for(sock_, POLLIN, remaining());
  }
  bool is_writable() const override { return wait_for(sock_, POLLOUT, write_limit_); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!is_readable()) return -1;
      if (size >= sizeof buffer_) return receive(ptr, size);
      const ssize_t n = receive(buffer_, sizeof buffer_);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) address_of(addr, len, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) address_of(addr, len, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  milliseconds remaining() const {
    return std::chrono::duration_cast<milliseconds>(read_deadline_ - Clock::now());
  }
  ssize_t receive(char* ptr, size_t size) {
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  socket_t sock_;
  Clock::time_point read_deadline_;
  milliseconds write_limit_;
  char buffer_[4096];
  size_t begin_ = 0, end_ = 0;
};

// The library compresses an answer with brotli whenever the client accepts it, at
// brotli's highest quality: 300 ms for the 100 kB goal list of a large account, and
// a few milliseconds even for a small answer. gzip takes 2 ms for that list and
// shrinks JSON nearly as well, so the brotli offer is taken out of the request.
void decline_brotli(const httplib::Request& req) {
  auto& headers = const_cast<httplib::Request&>(req).headers;  // the library hands out the request it owns
  const auto found = headers.find("Accept-Encoding");
  if (found == headers.end()) return;
  std::string kept;
  size_t start = 0;
  const std::string& offer = found->second;
  while (start <= offer.size()) {
    size_t end = offer.find(',', start);
    if (end == std::string::npos) end = offer.size();
    std::string coding = offer.substr(start, end - start);
    coding.erase(0, coding.find_first_not_of(' '));
    if (!coding.empty() && coding.substr(0, coding.find_first_of(" ;")) != "br") kept += (kept.empty() ? "" : ", ") + coding;
    start = end + 1;
  }
  found->second = kept;
}

}  // namespace

std::string library_error_detail(int status) {
  switch (status) {
    case 400: return "请求格式不正确";
    case 404: return "Not Found";
    case 411: return "请求缺少 Content-Length";
    case 413: return "请求体过大";
    case 414: return "请求地址过长";
    case 416: return "请求的范围无效";
    default: return "请求失败";
  }
}

HttpServer::HttpServer(ServerLimits limits) : limits_(limits) {
  new_task_queue = [workers = limits_.workers] { return new httplib::ThreadPool(workers); };
  set_payload_max_length(limits_.max_body);
  // Only what the answers' Keep-Alive header says: the connection loop below keeps these limits.
  set_keep_alive_max_count(limits_.requests_per_connection);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count());
  set_tcp_nodelay(true);  // no Nagle stall between header and body writes
  // The library's default also sets SO_REUSEPORT, which would let a second
  // service share a port in use (and split the requests between the two).
  set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return HandlerResponse::Unhandled;
    write_error(res, res.status, library_error_detail(res.status));
    return HandlerResponse::Handled;
  }));
  set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    decline_brotli(req);
    if (!body_length_missing(req)) return HandlerResponse::Unhandled;
    write_error(res, 411, library_error_detail(411));
    res.set_header("Connection", "close");
    close_after_answer = true;
    return HandlerResponse::Handled;
  });
}

int HttpServer::bind(const std::string& host, int port) {
  if (port == 0) port = bind_to_any_port(host);
  else if (!bind_to_port(host, port)) port = -1;
  // The library listens with a backlog of 5; listening again only resizes it.
  if (port > 0 && ::listen(svr_sock_, limits_.listen_backlog) != 0) port = -1;
  return port;
}

bool HttpServer::wait_for_request(socket_t sock, milliseconds limit) const {
  // In slices, so that a stopping server does not wait for idle connections.
  const auto until = Clock::now() + limit;
  while (is_running()) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) return (p.revents & POLLIN) != 0;
  }
  return false;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  for (size_t served = 0; served < limits_.requests_per_connection; ++served) {
    if (!wait_for_request(sock, limits_.idle)) break;
    DeadlineStream stream(sock, Clock::now() + limits_.request_read, limits_.write);
    bool closed = false;
    const bool last = served + 1 == limits_.requests_per_connection;
    close_after_answer = false;
    ok = process_request(stream, last, closed, nullptr);
    if (!ok || closed || close_after_answer) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace standin
