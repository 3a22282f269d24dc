#include "http_server.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "byte_ranges.h"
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
// Bytes of a file handed to the socket per call, and calls per wake-up, so
// that one fast reader does not starve the others.
constexpr size_t kSendSlice = 256 * 1024;
constexpr size_t kSendsPerWake = 16;
// A request body past this size is large: the memory its handling took is
// handed back to the system afterwards.
constexpr size_t kLargeBody = 64 * 1024;

// Bytes handed to a socket that its peer has not yet acknowledged.
uint64_t unacknowledged(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 && n > 0 ? static_cast<uint64_t>(n) : 0;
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
// the answer the library writes, kept for the event thread to send.
class RequestStream final : public httplib::Stream {
 public:
  RequestStream(int fd, std::string head, const std::string& body) : fd_(fd), head_(std::move(head)), body_(body) {}

  bool is_readable() const override { return offset_ < head_.size() + body_.size(); }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    const std::string& part = offset_ < head_.size() ? head_ : body_;
    const size_t start = offset_ < head_.size() ? offset_ : offset_ - head_.size();
    const size_t n = std::min(size, part.size() - start);
    std::memcpy(ptr, part.data() + start, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    written_.append(ptr, size);
    return static_cast<ssize_t>(size);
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

  std::string take_written() { return std::move(written_); }

 private:
  int fd_;
  std::string head_;
  const std::string& body_;
  size_t offset_ = 0;
  std::string written_;
};

std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The head of an answer the server writes itself, with the cross-origin
// fields the page needs to read it.
std::string answer_head(int status, const std::string& origin, const Fields& fields, uint64_t length, bool keep,
                        bool http10) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  for (const auto& [name, value] : cors_headers(origin)) out += name + ": " + value + "\r\n";
  for (const auto& [name, value] : fields) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(length) + "\r\n";
  if (!keep) out += "Connection: close\r\n";
  else if (http10) out += "Connection: keep-alive\r\n";
  return out + "\r\n";
}

std::string detail_body(const std::string& detail) {
  std::string body = "{\"detail\":";
  append_json_string(body, detail);
  return body + "}";
}

// A complete answer that closes the connection.
std::string closing_answer(const Refusal& refusal, const std::string& origin) {
  const std::string body = detail_body(refusal.detail);
  Fields fields = {{"Content-Type", "application/json"}};
  if (refusal.status == 503) fields.emplace_back("Retry-After", "1");
  return answer_head(refusal.status, origin, fields, body.size(), false, false) + body;
}

// The origin the answer's cross-origin fields are for: none for the test
// routes, which no web page may drive.
std::string page_origin(const RequestHead& head) {
  return head.path.rfind("/__test/", 0) == 0 ? std::string() : head.field("Origin");
}

// The library keeps an HTTP/1.0 connection open when asked to but does not say
// so, and such a client closes unless the answer says it too.
void say_kept_alive(std::string& answer) {
  const size_t line_end = answer.find("\r\n");
  if (line_end != std::string::npos) answer.insert(line_end + 2, "Connection: keep-alive\r\n");
}

}  // namespace

// An answer as the event thread sends it: bytes, then perhaps a part of a
// file, whose descriptor it closes (counting the download as done) once sent.
struct HttpServer::Outgoing {
  std::string bytes;
  int file = -1;
  off_t offset = 0;
  uint64_t left = 0;
  std::atomic<size_t>* downloads = nullptr;  // counts this answer while its file is open
  bool keep = false;                         // the connection stays open afterwards

  Outgoing() = default;
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;
  Outgoing(Outgoing&& o) noexcept { *this = std::move(o); }
  Outgoing& operator=(Outgoing&& o) noexcept {
    if (this != &o) {
      close_file();
      bytes = std::move(o.bytes);
      file = std::exchange(o.file, -1);
      offset = o.offset;
      left = o.left;
      downloads = std::exchange(o.downloads, nullptr);
      keep = o.keep;
    }
    return *this;
  }
  ~Outgoing() { close_file(); }

  void close_file() {
    if (file >= 0) ::close(file);
    if (downloads) --*downloads;
    file = -1;
    downloads = nullptr;
  }
};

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
    Sending,  // the answer is being written (event thread; write deadline, from the last progress)
    Closing,  // the last answer is out, what still arrives is dropped (event thread; linger, or
              // while the client keeps taking the answer's tail)
  };
  struct Peer {
    int fd;
    Phase phase = Phase::Waiting;
    Clock::time_point deadline;
    bool watched = false;  // in the epoll set
    // Place among the connections that may give way to a new one (waiting,
    // reading a head, or closing), oldest first. A body being read is not
    // among them while it keeps arriving.
    std::list<Peer*>::iterator in_line;
    bool lined_up = false;
    std::string input;  // read and not yet part of a request
    std::optional<RequestHead> head;
    std::optional<ChunkedDecoder> chunks;
    uint64_t max_body = 0;
    std::string too_large;        // the 413's detail
    size_t body_progress = 0;     // bytes of the body since its deadline last moved
    Clock::time_point last_read;  // when bytes of the request last arrived
    std::string body;
    size_t body_reserved = 0;  // counted against the body memory
    bool anonymous = true;     // the body counts against the anonymous share too
    size_t served = 0;
    size_t discarded = 0;
    Outgoing out;
    // Progress of the answers: bytes handed to the socket, and how many of
    // them the client had acknowledged when last looked at.
    uint64_t handed = 0;
    uint64_t acknowledged = 0;
    // The last answer is out of our hands but not yet all taken by the
    // client: the connection is kept while the client keeps taking it.
    bool draining = false;
  };

  void watch(Peer& peer, uint32_t events);
  void unwatch(Peer& peer);
  void enter(Peer& peer, Phase phase, milliseconds limit);
  void leave_line(Peer& peer);
  Peer* stalled_body();
  void accept_all();
  bool make_room();
  void read_from(Peer& peer);
  void advance(Peer& peer);
  bool read_head(Peer& peer);
  void read_body(Peer& peer);
  void note_body_progress(Peer& peer, size_t bytes);
  bool reserve_body(Peer& peer, size_t size);
  void release_body(Peer& peer);
  void start_serving(Peer& peer);
  void take_back_served();
  void write_to(Peer& peer);
  void answer_sent(Peer& peer);
  void refuse(Peer& peer, const Refusal& refusal);
  void close_peer(Peer& peer);
  bool took_some(Peer& peer);
  bool still_taking(Peer& peer);
  void check_deadlines();
  size_t bulk(size_t reserved) const { return reserved > limits_.small_body ? reserved - limits_.small_body : 0; }

  HttpServer& server_;
  const ServerLimits& limits_;
  int epoll_fd_ = -1;
  std::unordered_map<int, std::unique_ptr<Peer>> peers_;
  std::list<Peer*> line_;
  size_t body_memory_ = 0;       // event thread only: workers hand bodies back through `served_`
  size_t bulk_memory_ = 0;       // the part of it past each body's small share
  size_t anonymous_memory_ = 0;  // the part of it for bodies sent without a token
  std::unique_ptr<httplib::ThreadPool> workers_;
  std::mutex served_mutex_;
  std::vector<std::pair<Peer*, Outgoing>> served_;  // connections back from the workers, with their answers
};

void HttpServer::EventLoop::watch(Peer& peer, uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = peer.fd;
  epoll_ctl(epoll_fd_, peer.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, peer.fd, &ev);
  peer.watched = true;
}

void HttpServer::EventLoop::unwatch(Peer& peer) {
  if (peer.watched) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, peer.fd, nullptr);
  peer.watched = false;
}

// Starts a phase with its deadline; a connection waiting, reading or closing
// goes to the end of the line of those that may give way (unless its client
// is still taking an answer).
void HttpServer::EventLoop::enter(Peer& peer, Phase phase, milliseconds limit) {
  peer.phase = phase;
  peer.deadline = Clock::now() + limit;
  leave_line(peer);
  peer.lined_up = (phase == Phase::Waiting || phase == Phase::Reading || phase == Phase::Closing) && !peer.draining;
  if (peer.lined_up) peer.in_line = line_.insert(line_.end(), &peer);
}

void HttpServer::EventLoop::leave_line(Peer& peer) {
  if (peer.lined_up) line_.erase(peer.in_line);
  peer.lined_up = false;
}

bool HttpServer::EventLoop::run() {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) return false;
  for (const int fd : {server_.listen_fd_, server_.wake_fd_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
  }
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
        Peer& peer = *it->second;
        if (peer.phase == Phase::Sending) write_to(peer);
        else read_from(peer);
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
    if (peers_.size() >= limits_.max_connections && !make_room()) {
      ::close(fd);
      continue;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // no Nagle stall between head and body writes
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    enter(*peer, Phase::Waiting, limits_.idle);
    watch(*peer, EPOLLIN | EPOLLRDHUP);
    peers_.emplace(fd, std::move(peer));
  }
}

// At the cap, the connection that has waited, read a head or lingered
// longest gives way, else a body that has stalled; never one that makes
// progress. A crowd of half-sent heads cannot keep out a request sent whole,
// nor cut off an upload that keeps coming (without a connection to spare, the
// new one is closed).
bool HttpServer::EventLoop::make_room() {
  Peer* yielding = line_.empty() ? stalled_body() : line_.front();
  if (!yielding) return false;
  Peer& oldest = *yielding;
  if (oldest.phase == Phase::Reading) {
    const std::string answer =
        closing_answer({503, library_error_detail(503)}, oldest.head ? page_origin(*oldest.head) : "");
    if (::send(oldest.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
      // Gone or not reading: closed all the same.
    }
  }
  close_peer(oldest);
  return true;
}

// The body being read that has gone longest without a byte, if that is long
// enough to call it stalled (a tenth of the time it may take to bring any).
HttpServer::EventLoop::Peer* HttpServer::EventLoop::stalled_body() {
  const auto stalled_since = Clock::now() - limits_.body_stall / 10;
  Peer* oldest = nullptr;
  for (auto& [fd, peer] : peers_) {
    const bool stalled = peer->phase == Phase::Reading && !peer->lined_up && peer->last_read <= stalled_since;
    if (stalled && (!oldest || peer->last_read < oldest->last_read)) oldest = peer.get();
  }
  return oldest;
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
    if (peer.phase == Phase::Waiting) enter(peer, Phase::Reading, limits_.request_read);
    peer.last_read = Clock::now();
    if (peer.head) note_body_progress(peer, static_cast<size_t>(n));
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
    const int overlong = overlong_line(peer.input);
    const int status = overlong ? overlong : 431;
    if (overlong || peer.input.size() > limits_.max_head) refuse(peer, {status, library_error_detail(status)});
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
  peer.max_body = limits_.max_body;
  peer.too_large = library_error_detail(413);
  if (server_.admission_) {
    Admission admission = server_.admission_(head);
    if (admission.refusal) {
      refuse(peer, *admission.refusal);
      return false;
    }
    peer.max_body = std::min<uint64_t>(admission.max_body, limits_.max_body);
    if (!admission.too_large.empty()) peer.too_large = std::move(admission.too_large);
    peer.anonymous = admission.anonymous;
  }
  if (head.framing == BodyFraming::Length && head.content_length > peer.max_body) {
    refuse(peer, {413, peer.too_large});
    return false;
  }
  // From here on the body is timed by its progress, and gives way to a new
  // connection only once it stalls.
  peer.deadline = Clock::now() + limits_.body_stall;
  peer.body_progress = 0;
  leave_line(peer);
  if (head.framing == BodyFraming::Chunked) peer.chunks.emplace(peer.max_body);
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
  const size_t most = head.framing == BodyFraming::Length ? head.content_length : peer.max_body;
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
    refuse(peer, {status, status == 413 ? peer.too_large : library_error_detail(status)});
  } else if (peer.chunks->status() == ChunkedDecoder::Status::Done) {
    start_serving(peer);
  }
}

// A body that keeps arriving, however slowly, keeps its connection.
void HttpServer::EventLoop::note_body_progress(Peer& peer, size_t bytes) {
  peer.body_progress += bytes;
  if (peer.body_progress < limits_.body_progress) return;
  peer.body_progress = 0;
  peer.deadline = Clock::now() + limits_.body_stall;
}

bool HttpServer::EventLoop::reserve_body(Peer& peer, size_t size) {
  const size_t bulk_after = bulk_memory_ - bulk(peer.body_reserved) + bulk(size);
  const size_t anonymous_after = anonymous_memory_ + (peer.anonymous ? size - peer.body_reserved : 0);
  if (body_memory_ - peer.body_reserved + size > limits_.body_memory || bulk_after > limits_.body_memory / 2 ||
      anonymous_after > limits_.anonymous_body_memory) {
    refuse(peer, {503, library_error_detail(503)});
    return false;
  }
  body_memory_ += size - peer.body_reserved;
  bulk_memory_ = bulk_after;
  anonymous_memory_ = anonymous_after;
  peer.body_reserved = size;
  peer.body.reserve(size);
  return true;
}

void HttpServer::EventLoop::release_body(Peer& peer) {
  body_memory_ -= peer.body_reserved;
  bulk_memory_ -= bulk(peer.body_reserved);
  if (peer.anonymous) anonymous_memory_ -= peer.body_reserved;
  peer.anonymous = true;
  peer.body_reserved = 0;
  std::string().swap(peer.body);
  peer.head.reset();
  peer.chunks.reset();
}

void HttpServer::EventLoop::start_serving(Peer& peer) {
  enter(peer, Phase::Serving, limits_.request_read);
  unwatch(peer);
  Peer* p = &peer;
  workers_->enqueue([this, p] {
    const bool last = p->served + 1 >= limits_.requests_per_connection;
    Outgoing out = server_.answer(p->fd, *p->head, p->body, last);
    {
      std::lock_guard lock(served_mutex_);
      served_.emplace_back(p, std::move(out));
    }
    const uint64_t one = 1;
    if (::write(server_.wake_fd_, &one, sizeof one) < 0) {
      // The counter is already non-zero: the event thread wakes anyway.
    }
  });
}

void HttpServer::EventLoop::take_back_served() {
  std::vector<std::pair<Peer*, Outgoing>> back;
  {
    std::lock_guard lock(served_mutex_);
    back.swap(served_);
  }
  for (auto& [peer, out] : back) {
    ++peer->served;
    release_body(*peer);
    peer->out = std::move(out);
    enter(*peer, Phase::Sending, limits_.write);
    write_to(*peer);
  }
}

// Writes what the socket takes now; the rest when it can take more.
void HttpServer::EventLoop::write_to(Peer& peer) {
  Outgoing& out = peer.out;
  for (size_t sends = 0; sends < kSendsPerWake; ++sends) {
    ssize_t n;
    if (!out.bytes.empty()) n = ::send(peer.fd, out.bytes.data(), out.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    else if (out.left > 0) n = ::sendfile(peer.fd, out.file, &out.offset, std::min<uint64_t>(out.left, kSendSlice));
    else return answer_sent(peer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return close_peer(peer);  // the client is gone, or the file ended early
    if (!out.bytes.empty()) out.bytes.erase(0, static_cast<size_t>(n));
    else out.left -= static_cast<uint64_t>(n);
    peer.handed += static_cast<uint64_t>(n);
    took_some(peer);  // the socket took more: progress already
    peer.deadline = Clock::now() + limits_.write;
  }
  watch(peer, EPOLLOUT);
}

// The answer is all in the socket, perhaps not yet all taken: a closing
// connection is then only half closed, and kept until the client has taken
// the rest (closing it with data unsent would cut the answer short).
void HttpServer::EventLoop::answer_sent(Peer& peer) {
  const bool keep = peer.out.keep;
  peer.out = Outgoing();
  peer.draining = unacknowledged(peer.fd) > 0;
  if (!keep && !peer.draining) return close_peer(peer);
  if (!keep) {
    ::shutdown(peer.fd, SHUT_WR);
    enter(peer, Phase::Closing, limits_.write);
    return watch(peer, EPOLLIN | EPOLLRDHUP);
  }
  enter(peer, Phase::Waiting, limits_.idle);
  watch(peer, EPOLLIN | EPOLLRDHUP);
  if (!peer.input.empty()) {  // the client sent its next request without waiting
    enter(peer, Phase::Reading, limits_.request_read);
    advance(peer);
  }
}

void HttpServer::EventLoop::refuse(Peer& peer, const Refusal& refusal) {
  const std::string answer = closing_answer(refusal, peer.head ? page_origin(*peer.head) : std::string());
  if (::send(peer.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
    // The client is gone or not reading: it is closed all the same.
  }
  ::shutdown(peer.fd, SHUT_WR);
  release_body(peer);
  peer.input.clear();
  enter(peer, Phase::Closing, limits_.linger);
}

void HttpServer::EventLoop::close_peer(Peer& peer) {
  const int fd = peer.fd;
  release_body(peer);
  if (peer.lined_up) line_.erase(peer.in_line);
  ::close(fd);  // also leaves the epoll set
  peers_.erase(fd);
}

// Whether the client acknowledged more of what its socket was handed since
// the last look: a slow reader's progress, seen even while the socket's
// buffer is too full to take more from us.
bool HttpServer::EventLoop::took_some(Peer& peer) {
  const uint64_t acknowledged = peer.handed - std::min(peer.handed, unacknowledged(peer.fd));
  const bool more = acknowledged > peer.acknowledged;
  peer.acknowledged = std::max(acknowledged, peer.acknowledged);
  return more;
}

// At a deadline: whether the connection is still delivering an answer its
// client keeps taking, however slowly.
bool HttpServer::EventLoop::still_taking(Peer& peer) {
  if (peer.phase == Phase::Sending) return took_some(peer);
  if (!peer.draining) return false;
  peer.draining = unacknowledged(peer.fd) > 0 && took_some(peer);
  return peer.draining;
}

void HttpServer::EventLoop::check_deadlines() {
  const auto now = Clock::now();
  std::vector<Peer*> due;
  for (auto& [fd, peer] : peers_)
    if (peer->phase != Phase::Serving && peer->deadline <= now) due.push_back(peer.get());
  for (Peer* peer : due) {
    if (peer->phase == Phase::Reading) refuse(*peer, {408, library_error_detail(408)});
    else if (still_taking(*peer)) peer->deadline = now + limits_.write;
    else close_peer(*peer);  // idle, lingered, or a reader that took nothing for the write deadline
  }
}

std::string library_error_detail(int status) {
  switch (status) {
    case 400: return "请求格式不正确";
    case 404: return "接口不存在";
    case 405: return "接口不支持该请求方法";
    case 408: return "请求超时";
    case 411: return "请求缺少 Content-Length";
    case 413: return "请求体过大";
    case 414: return "请求地址过长";
    case 416: return "请求的范围无效";
    case 431: return "请求头过大";
    case 501: return "不支持该请求方法";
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
    res.set_content(detail_body(library_error_detail(res.status)), "application/json");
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

void HttpServer::serve_files(std::string prefix, FileSource source) {
  files_prefix_ = std::move(prefix);
  files_ = std::move(source);
}

HttpServer::Outgoing HttpServer::answer(int fd, const RequestHead& head, const std::string& body, bool last) {
  if (files_ && head.path.rfind(files_prefix_, 0) == 0) return file_answer(head, last);
  RequestStream stream(fd, head.forwarded(body.size()), body);
  bool closed = false;
  Outgoing out;
  out.keep = process_request(stream, last, closed, nullptr) && !closed && !last;
  out.bytes = stream.take_written();
  if (out.keep && head.version == "HTTP/1.0") say_kept_alive(out.bytes);
  // What a large request built (its parsed body above all) is freed in many
  // small pieces, which the allocator would otherwise keep for this worker.
  if (body.size() > kLargeBody) malloc_trim(0);
  return out;
}

// Sent from the file by the event thread: the file's size costs no memory, and
// a client reading slowly holds no worker. The number sent at once is bounded.
HttpServer::Outgoing HttpServer::file_answer(const RequestHead& head, bool last) {
  Outgoing out;
  out.keep = !last && !head.closes();
  const bool http10 = head.version == "HTTP/1.0";
  const std::string origin = page_origin(head);
  auto error = [&](int status, Fields fields, std::string body) {
    if (fields.empty()) fields.emplace_back("Content-Type", "application/json");
    if (body.empty()) body = detail_body(library_error_detail(status));
    out.bytes = answer_head(status, origin, fields, body.size(), out.keep, http10);
    if (head.method != "HEAD") out.bytes += body;
    return std::move(out);
  };
  if (head.method != "GET" && head.method != "HEAD") return error(405, {{"Allow", "GET, HEAD"}}, {});
  FileReply reply = files_(head);
  if (reply.fd < 0) return error(reply.status, reply.fields, reply.body);
  out.file = reply.fd;
  struct stat st {};
  if (::fstat(out.file, &st) != 0 || !S_ISREG(st.st_mode)) return error(404, {}, {});
  if (++downloads_ > limits_.max_downloads) {
    --downloads_;
    return error(503, {{"Content-Type", "application/json"}, {"Retry-After", "1"}}, {});
  }
  out.downloads = &downloads_;
  const auto size = static_cast<uint64_t>(st.st_size);
  const FilePart part = requested_part(head.field("Range"), head.field("If-Range"), size);
  Fields fields = std::move(reply.fields);
  fields.emplace_back("Accept-Ranges", "bytes");
  if (part.status == 416) {
    out.close_file();
    return error(416, {{"Content-Type", "application/json"}, {"Content-Range", "bytes */" + std::to_string(size)}}, {});
  }
  if (part.status == 206)
    fields.emplace_back("Content-Range", "bytes " + std::to_string(part.offset) + "-" +
                                             std::to_string(part.offset + part.length - 1) + "/" +
                                             std::to_string(size));
  const uint64_t length = part.status == 206 ? part.length : size;
  out.bytes = answer_head(part.status, origin, fields, length, out.keep, http10);
  out.offset = static_cast<off_t>(part.offset);
  out.left = head.method == "HEAD" ? 0 : length;
  return out;
}

}  // namespace standin
