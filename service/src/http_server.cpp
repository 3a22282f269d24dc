#include "http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cors.h"
#include "json_util.h"

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often deadlines are checked; a deadline is kept to within this.
constexpr milliseconds kTick{100};
// Bytes read from one connection per wake-up, so that one fast sender does
// not starve the others.
constexpr size_t kReadSlice = 64 * 1024;
constexpr size_t kReadsPerWake = 16;
// What a refused client may still send while it reads the refusal (closing
// with unread bytes would reset the connection, and with it the refusal).
constexpr size_t kDiscardLimit = 16 * 1024 * 1024;

// Waits for the socket to become writable; false on time-out, error or a closed peer.
bool wait_writable(int fd, milliseconds limit) {
  pollfd p{fd, POLLOUT, 0};
  int n;
  do {
    n = ::poll(&p, 1, static_cast<int>(limit.count()));
  } while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & POLLOUT) != 0;
}

void address_of(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(serv);
}

// One request already read whole (the forwarded head, then the body), and
// the connection to answer on.
class RequestStream final : public httplib::Stream {
 public:
  RequestStream(int fd, std::string head, const std::string& body, milliseconds write_limit)
      : fd_(fd), head_(std::move(head)), body_(body), write_limit_(write_limit) {}

  bool is_readable() const override { return offset_ < head_.size() + body_.size(); }
  bool is_writable() const override { return wait_writable(fd_, write_limit_); }

  ssize_t read(char* ptr, size_t size) override {
    const std::string& part = offset_ < head_.size() ? head_ : body_;
    const size_t start = offset_ < head_.size() ? offset_ : offset_ - head_.size();
    const size_t n = std::min(size, part.size() - start);
    std::memcpy(ptr, part.data() + start, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0 || errno == EINTR) {
        if (n >= 0) return n;
        continue;
      }
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_writable(fd_, write_limit_)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) address_of(addr, len, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) address_of(addr, len, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string head_;
  const std::string& body_;
  milliseconds write_limit_;
  size_t offset_ = 0;
};

std::string reason_phrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// A complete answer that closes the connection, with the cross-origin
// headers the page needs to read it.
std::string closing_answer(const Refusal& refusal, const std::string& origin) {
  std::string body = "{\"detail\":";
  append_json_string(body, refusal.detail);
  body += "}";
  std::string out = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reason_phrase(refusal.status) + "\r\n";
  for (const auto& [name, value] : cors_headers(origin)) out += name + ": " + value + "\r\n";
  if (refusal.status == 503) out += "Retry-After: 1\r\n";
  out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n";
  return out + body;
}

}  // namespace

// The event thread's connections. Each is in one phase at a time, and only
// the thread that the phase names touches it.
class HttpServer::EventLoop {
 public:
  explicit EventLoop(HttpServer& server) : server_(server), limits_(server.limits_) {}
  ~EventLoop() {
    for (auto& [fd, peer] : peers_) ::close(fd);
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
  }

  bool run();

 private:
  enum class Phase {
    Waiting,  // kept alive between requests (event thread; idle deadline)
    Reading,  // a request has begun: head, then body (event thread; request deadline)
    Serving,  // a worker handles the complete request (worker; not watched)
    Closing,  // refused: the answer is out, what still arrives is dropped (event thread; linger)
  };
  struct Peer {
    int fd;
    Phase phase = Phase::Waiting;
    Clock::time_point deadline;
    std::string input;  // read and not yet part of a request
    std::optional<RequestHead> head;
    std::optional<ChunkedDecoder> chunks;
    std::string body;
    size_t body_reserved = 0;  // counted against the body memory
    size_t served = 0;
    size_t discarded = 0;
  };

  void watch(int fd, uint32_t events, int op);
  void accept_all();
  void read_from(Peer& peer);
  void advance(Peer& peer);
  bool read_head(Peer& peer);
  void read_body(Peer& peer);
  bool reserve_body(Peer& peer, size_t size);
  void release_body(Peer& peer);
  void start_serving(Peer& peer);
  void take_back_served();
  void refuse(Peer& peer, const Refusal& refusal);
  void close_peer(Peer& peer);
  void check_deadlines();

  HttpServer& server_;
  const ServerLimits& limits_;
  int epoll_fd_ = -1;
  std::unordered_map<int, std::unique_ptr<Peer>> peers_;
  size_t body_memory_ = 0;  // event thread only: workers hand bodies back through `served_`
  std::unique_ptr<httplib::ThreadPool> workers_;
  std::mutex served_mutex_;
  std::vector<std::pair<Peer*, bool>> served_;  // connections back from the workers, and whether they stay open
};

void HttpServer::EventLoop::watch(int fd, uint32_t events, int op) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  epoll_ctl(epoll_fd_, op, fd, &ev);
}

bool HttpServer::EventLoop::run() {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) return false;
  watch(server_.listen_fd_, EPOLLIN, EPOLL_CTL_ADD);
  watch(server_.wake_fd_, EPOLLIN, EPOLL_CTL_ADD);
  workers_ = std::make_unique<httplib::ThreadPool>(limits_.workers);
  auto next_check = Clock::now() + kTick;
  epoll_event events[256];
  while (server_.running_) {
    const int n = epoll_wait(epoll_fd_, events, 256, static_cast<int>(kTick.count()));
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == server_.listen_fd_) {
        accept_all();
      } else if (fd == server_.wake_fd_) {
        uint64_t count;
        if (::read(fd, &count, sizeof count) < 0) {
          // Nothing to take: another wake-up already drained it.
        }
        take_back_served();
      } else if (const auto it = peers_.find(fd); it != peers_.end()) {
        read_from(*it->second);
      }
    }
    if (Clock::now() >= next_check) {
      check_deadlines();
      next_check = Clock::now() + kTick;
    }
  }
  workers_->shutdown();  // lets the workers finish the requests they hold
  take_back_served();
  return true;
}

void HttpServer::EventLoop::accept_all() {
  for (;;) {
    const int fd = ::accept4(server_.listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none left (or out of descriptors: the backlog holds the rest)
    if (peers_.size() >= limits_.max_connections) {
      ::close(fd);
      continue;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // no Nagle stall between head and body writes
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    peer->deadline = Clock::now() + limits_.idle;
    watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
    peers_.emplace(fd, std::move(peer));
  }
}

void HttpServer::EventLoop::read_from(Peer& peer) {
  char buffer[kReadSlice];
  for (size_t reads = 0; reads < kReadsPerWake; ++reads) {
    const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) return close_peer(peer);  // the client closed or failed: nothing left to answer
    if (peer.phase == Phase::Closing) {
      peer.discarded += static_cast<size_t>(n);
      if (peer.discarded > kDiscardLimit) return close_peer(peer);
      continue;
    }
    if (peer.phase == Phase::Waiting) {
      peer.phase = Phase::Reading;
      peer.deadline = Clock::now() + limits_.request_read;
    }
    peer.input.append(buffer, static_cast<size_t>(n));
    advance(peer);
    if (peer.phase != Phase::Reading && peer.phase != Phase::Waiting) return;
  }
}

// Moves what has been read into the request: its head, then its body.
void HttpServer::EventLoop::advance(Peer& peer) {
  if (!peer.head && !read_head(peer)) return;
  read_body(peer);
}

bool HttpServer::EventLoop::read_head(Peer& peer) {
  const auto end = head_end(peer.input);
  if (!end) {
    if (peer.input.size() > limits_.max_head) refuse(peer, {431, library_error_detail(431)});
    return false;
  }
  if (*end > limits_.max_head) {
    refuse(peer, {431, library_error_detail(431)});
    return false;
  }
  HeadParse parsed = parse_head(std::string_view(peer.input).substr(0, *end), limits_.max_body);
  peer.input.erase(0, *end);
  peer.head = std::move(parsed.head);
  if (parsed.error) {
    refuse(peer, {parsed.error, library_error_detail(parsed.error)});
    return false;
  }
  const RequestHead& head = *peer.head;
  if (head.framing == BodyFraming::None) return true;
  if (server_.admission_) {
    if (auto refusal = server_.admission_(head)) {
      refuse(peer, *refusal);
      return false;
    }
  }
  if (head.framing == BodyFraming::Chunked) peer.chunks.emplace(limits_.max_body);
  if (head.expects_continue && peer.input.empty()) {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (::send(peer.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
      // A client that cannot take it sends its body after its own wait.
    }
  }
  return true;
}

void HttpServer::EventLoop::read_body(Peer& peer) {
  const RequestHead& head = *peer.head;
  if (head.framing == BodyFraming::None) return start_serving(peer);
  // Memory is set aside as the body arrives (not as it is announced), growing
  // by doubling up to its declared length or the limit.
  const size_t needed = peer.body.size() + peer.input.size();
  const size_t most = head.framing == BodyFraming::Length ? head.content_length : limits_.max_body;
  if (needed > peer.body_reserved && !reserve_body(peer, std::min(most, std::max(needed, 2 * peer.body_reserved))))
    return;
  if (head.framing == BodyFraming::Length) {
    const size_t n = std::min<size_t>(head.content_length - peer.body.size(), peer.input.size());
    peer.body.append(peer.input, 0, n);
    peer.input.erase(0, n);
    if (peer.body.size() == head.content_length) start_serving(peer);
    return;
  }
  const size_t used = peer.chunks->feed(peer.input, peer.body);  // adds no more than it is given
  peer.input.erase(0, used);
  if (peer.chunks->status() == ChunkedDecoder::Status::Failed) {
    const int status = peer.chunks->error_status();
    refuse(peer, {status, library_error_detail(status)});
  } else if (peer.chunks->status() == ChunkedDecoder::Status::Done) {
    start_serving(peer);
  }
}

bool HttpServer::EventLoop::reserve_body(Peer& peer, size_t size) {
  if (body_memory_ - peer.body_reserved + size > limits_.body_memory) {
    refuse(peer, {503, library_error_detail(503)});
    return false;
  }
  body_memory_ += size - peer.body_reserved;
  peer.body_reserved = size;
  peer.body.reserve(size);
  return true;
}

void HttpServer::EventLoop::release_body(Peer& peer) {
  body_memory_ -= peer.body_reserved;
  peer.body_reserved = 0;
  std::string().swap(peer.body);
  peer.head.reset();
  peer.chunks.reset();
}

void HttpServer::EventLoop::start_serving(Peer& peer) {
  peer.phase = Phase::Serving;
  watch(peer.fd, 0, EPOLL_CTL_DEL);
  Peer* p = &peer;
  workers_->enqueue([this, p] {
    const bool last = p->served + 1 >= limits_.requests_per_connection;
    const bool keep = server_.handle(p->fd, *p->head, p->body, last);
    {
      std::lock_guard lock(served_mutex_);
      served_.emplace_back(p, keep);
    }
    const uint64_t one = 1;
    if (::write(server_.wake_fd_, &one, sizeof one) < 0) {
      // The counter is already non-zero: the event thread wakes anyway.
    }
  });
}

void HttpServer::EventLoop::take_back_served() {
  std::vector<std::pair<Peer*, bool>> back;
  {
    std::lock_guard lock(served_mutex_);
    back.swap(served_);
  }
  for (auto [peer, keep] : back) {
    ++peer->served;
    release_body(*peer);
    if (!keep) {
      close_peer(*peer);
      continue;
    }
    peer->phase = Phase::Waiting;
    peer->deadline = Clock::now() + limits_.idle;
    watch(peer->fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
    if (!peer->input.empty()) {  // the client sent its next request without waiting
      peer->phase = Phase::Reading;
      peer->deadline = Clock::now() + limits_.request_read;
      advance(*peer);
    }
  }
}

void HttpServer::EventLoop::refuse(Peer& peer, const Refusal& refusal) {
  const std::string origin = peer.head ? peer.head->field("Origin") : std::string();
  const bool test_route = peer.head && peer.head->path().rfind("/__test/", 0) == 0;
  const std::string answer = closing_answer(refusal, test_route ? std::string() : origin);
  if (::send(peer.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
    // The client is gone or not reading: it is closed all the same.
  }
  ::shutdown(peer.fd, SHUT_WR);
  release_body(peer);
  peer.input.clear();
  peer.phase = Phase::Closing;
  peer.deadline = Clock::now() + limits_.linger;
}

void HttpServer::EventLoop::close_peer(Peer& peer) {
  const int fd = peer.fd;
  release_body(peer);
  ::close(fd);  // also leaves the epoll set
  peers_.erase(fd);
}

void HttpServer::EventLoop::check_deadlines() {
  const auto now = Clock::now();
  std::vector<Peer*> due;
  for (auto& [fd, peer] : peers_)
    if (peer->phase != Phase::Serving && peer->deadline <= now) due.push_back(peer.get());
  for (Peer* peer : due) {
    if (peer->phase == Phase::Reading) refuse(*peer, {408, library_error_detail(408)});
    else close_peer(*peer);
  }
}

std::string library_error_detail(int status) {
  switch (status) {
    case 400: return "请求格式不正确";
    case 404: return "接口不存在";
    case 408: return "请求超时";
    case 411: return "请求缺少 Content-Length";
    case 413: return "请求体过大";
    case 414: return "请求地址过长";
    case 416: return "请求的范围无效";
    case 431: return "请求头过大";
    case 503: return "服务繁忙，请稍后重试";
    default: return "请求失败";
  }
}

HttpServer::HttpServer(ServerLimits limits) : limits_(limits) {
  set_payload_max_length(limits_.max_body);
  // Only what the answers' Keep-Alive header says: the event loop keeps these limits.
  set_keep_alive_max_count(limits_.requests_per_connection);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count());
  set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return HandlerResponse::Unhandled;
    std::string body = "{\"detail\":";
    append_json_string(body, library_error_detail(res.status));
    res.set_content(body + "}", "application/json");
    return HandlerResponse::Handled;
  }));
}

HttpServer::~HttpServer() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

int HttpServer::bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  for (addrinfo* a = found; a && listen_fd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR only: SO_REUSEPORT would let a second service share a port in use.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, limits_.listen_backlog) == 0) listen_fd_ = fd;
    else ::close(fd);
  }
  freeaddrinfo(found);
  if (listen_fd_ < 0) return -1;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
  std::string ip;
  int bound = -1;
  address_of(addr, len, ip, bound);
  return bound;
}

bool HttpServer::serve() {
  if (listen_fd_ < 0) return false;
  // Every open connection holds a descriptor: take what the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    limits_.max_connections = std::min<size_t>(limits_.max_connections, files.rlim_cur - limits_.workers * 2 - 64);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) return false;
  running_ = true;
  EventLoop loop(*this);
  return loop.run();
}

void HttpServer::stop() {
  running_ = false;
  const uint64_t one = 1;
  if (wake_fd_ >= 0 && ::write(wake_fd_, &one, sizeof one) < 0) {
    // The loop also notices within one tick.
  }
}

bool HttpServer::handle(int fd, const RequestHead& head, const std::string& body, bool last) {
  RequestStream stream(fd, head.forwarded(body.size()), body, limits_.write);
  bool closed = false;
  const bool written = process_request(stream, last, closed, nullptr);
  return written && !closed && !last;
}

}  // namespace standin
