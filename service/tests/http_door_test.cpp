// The HTTP server's door, in process with limits of the test's own: requests
// are read whole outside the workers, refused at once when malformed or too
// large, and slow or idle clients never keep a normal one waiting.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "raw_client.h"
#include "request_framing.h"

namespace {

using namespace std::chrono_literals;
using standin::HttpServer;
using standin::ServerLimits;
using standin_test::RawClient;

constexpr size_t kMaxBody = 1024 * 1024;
constexpr const char* kGoodToken = "Bearer good";

// Limits under which any answer that comes at all came at once: no request
// deadline a test could be waiting for.
ServerLimits patient_limits() {
  ServerLimits limits;
  limits.workers = 1;
  limits.request_read = 24h;
  limits.idle = 24h;
  limits.max_body = kMaxBody;
  return limits;
}

// A file of `size` bytes (each byte its offset modulo 251), removed with the test.
class TempFile {
 public:
  explicit TempFile(size_t size)
      : path_(std::filesystem::temp_directory_path() / ("door-file-" + std::to_string(::getpid()))) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A server on a free loopback port with three routes: GET /ping, and POST
// /echo and /open answering the size of the body they got and its first
// bytes; and with the file `file` under /files/. Bodies are admitted only
// with the good token, but for /open's.
class RunningServer {
 public:
  explicit RunningServer(ServerLimits limits, std::filesystem::path file = {}) : server_(limits) {
    server_.Get("/ping",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.body.size()) + ":" + req.body.substr(0, 16), "text/plain");
    };
    server_.Post("/echo", echo);
    server_.Post("/open", echo);
    server_.set_body_admission([](const standin::RequestHead& head) -> standin::Admission {
      if (head.path == "/open") return {kMaxBody, std::nullopt};  // without a token
      if (head.field("Authorization") == kGoodToken) return {kMaxBody, std::nullopt, {}, false};
      return {kMaxBody, standin::Refusal{401, "请先登录"}};
    });
    server_.serve_files("/files/", [file](const standin::RequestHead&) {
      return standin::FileReply{
          ::open(file.c_str(), O_RDONLY | O_CLOEXEC), {{"Content-Type", "application/octet-stream"}}, 404, {}};
    });
    port_ = server_.bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_.serve(); });
  }
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  HttpServer server_;
  int port_;
  std::thread thread_;
};

std::string post_head(const std::string& extra) {
  return "POST /echo HTTP/1.1\r\nHost: x\r\nAuthorization: " + std::string(kGoodToken) + "\r\n" + extra + "\r\n";
}

TEST(HttpDoor, FramingErrorsAreAnsweredAtOnceAndTheConnectionCloses) {
  RunningServer server(patient_limits());
  const std::string over = std::to_string(kMaxBody + 1);
  const std::vector<std::pair<std::string, int>> cases = {
      {post_head("Content-Length: " + over + "\r\n"), 413},
      {post_head("Content-Length: 1000000000000\r\n"), 413},
      {post_head("Content-Length: 99999999999999999999999999\r\n"), 413},
      {post_head("Content-Length: -5\r\n"), 400},
      {post_head("Content-Length: abc\r\n"), 400},
      {post_head("Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
      {post_head("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"), 400},
      {post_head("Transfer-Encoding: gzip\r\n"), 400},
      {post_head("Transfer-Encoding: gzip, chunked\r\n"), 400},
      {post_head("X-No-Colon\r\nContent-Length: 2\r\n"), 400},
      {post_head(" folded: line\r\nContent-Length: 2\r\n"), 400},
      {post_head(""), 411},
      {"GET /ping HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"NONSENSE\r\n\r\n", 400},
      {post_head(std::string("X-Big: ") + std::string(70 * 1024, 'a') + "\r\n"), 431},
      {post_head(std::string("X-Long-Line: ") + std::string(9000, 'a') + "\r\n"), 431},
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"TRACE /ping HTTP/1.1\r\nHost: x\r\n\r\n", 501},
      {"FOO /ping HTTP/1.1\r\nHost: x\r\n\r\n", 501},
      {"GET /ping HTTP/1.1\r\nHost: x\r\nX-Value: a\rb\r\n\r\n", 400},
      {std::string("GET /ping HTTP/1.1\r\nHost: x\r\nX-Value: a\0b\r\n\r\n", 45), 400},
      {"GET /p%zzing HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET /p%00ing HTTP/1.1\r\nHost: x\r\n\r\n", 400},
  };
  for (const auto& [request, status] : cases) {
    SCOPED_TRACE(request.substr(0, 120));
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.send_text(request);
    const auto answer = client.read_answer();
    EXPECT_EQ(answer.status, status);
    EXPECT_NE(answer.body.find("\"detail\""), std::string::npos) << answer.body;
    EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(client.closed_by_server());
  }
}

TEST(HttpDoor, SoundLengthsAndChunksReachTheRoute) {
  RunningServer server(patient_limits());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {post_head("Content-Length: 5\r\n") + "hello", "5:hello"},
      {post_head("Content-Length: 5\r\nContent-Length: 5\r\n") + "hello", "5:hello"},
      {post_head("Content-Length: 005\r\n") + "hello", "5:hello"},
      {post_head("Transfer-Encoding: chunked\r\n") + "3\r\nhel\r\n2;ext=1\r\nlo\r\n0\r\n\r\n", "5:hello"},
      {post_head("Transfer-Encoding: Chunked\r\n") + "5\r\nhello\r\n0\r\nX-Trailer: y\r\n\r\n", "5:hello"},
      {post_head("Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n") + "0\r\n\r\n", "0:"},
  };
  for (const auto& [request, echo] : cases) {
    SCOPED_TRACE(request);
    RawClient client(server.port());
    client.send_text(request);
    const auto answer = client.read_answer();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, echo);
  }
}

TEST(HttpDoor, ChunksDecodeTheSameHoweverTheyArriveSplit) {
  const std::string wire = "3\r\nhel\r\n2;ext=1\r\nlo\r\n0\r\nX-Trailer: y\r\n\r\nNEXT";
  const size_t body_end = wire.size() - 4;
  for (size_t split = 0; split <= wire.size(); ++split) {
    SCOPED_TRACE(split);
    standin::ChunkedDecoder decoder(kMaxBody);
    std::string body;
    const size_t first = decoder.feed(std::string_view(wire).substr(0, split), body);
    const size_t second = decoder.feed(std::string_view(wire).substr(first), body);
    EXPECT_EQ(decoder.status(), standin::ChunkedDecoder::Status::Done);
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(first + second, body_end);  // what follows belongs to the next request
  }
}

TEST(HttpDoor, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
  RunningServer server(patient_limits());
  RawClient client(server.port());
  client.send_text(post_head("Content-Length: 3\r\n") + "abc" + "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n" +
                   post_head("Transfer-Encoding: chunked\r\n") + "2\r\nde\r\n0\r\n\r\n");
  EXPECT_EQ(client.read_answer().body, "3:abc");
  EXPECT_EQ(client.read_answer().body, "pong");
  EXPECT_EQ(client.read_answer().body, "2:de");
}

TEST(HttpDoor, ChunkedBodyPastTheLimitIs413AndReadingStops) {
  RunningServer server(patient_limits());
  {
    // A chunk that announces more than the limit is refused before its data.
    RawClient client(server.port());
    client.send_text(post_head("Transfer-Encoding: chunked\r\n") + "100001\r\n");
    EXPECT_EQ(client.read_answer().status, 413);
    EXPECT_TRUE(client.closed_by_server());
  }
  {
    // Small chunks: refused once they add up past the limit, while the client
    // is still sending.
    RawClient client(server.port());
    client.send_text(post_head("Transfer-Encoding: chunked\r\n"));
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
    size_t sent = 0;
    while (!client.answer_waiting() && client.send_text(chunk)) sent += 0x4000;
    EXPECT_EQ(client.read_answer().status, 413);
    EXPECT_GT(sent, kMaxBody);
    EXPECT_TRUE(client.closed_by_server());
  }
}

TEST(HttpDoor, ABodyIsAdmittedBeforeItIsRead) {
  RunningServer server(patient_limits());
  RawClient client(server.port());
  // No token: refused on the head alone, though none of the body was sent.
  client.send_text("POST /echo HTTP/1.1\r\nHost: x\r\nOrigin: http://127.0.0.1:5173\r\nContent-Type: text/plain\r\n"
                   "Content-Length: 800000\r\n\r\n");
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 401);
  EXPECT_NE(answer.body.find("请先登录"), std::string::npos);
  EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: http://127.0.0.1:5173"), std::string::npos);
  EXPECT_TRUE(client.closed_by_server());
}

TEST(HttpDoor, BodiesBeingReadShareOneMemoryBudget) {
  ServerLimits limits = patient_limits();
  limits.body_memory = kMaxBody / 2;
  RunningServer server(limits);
  RawClient large(server.port());
  large.send_text(post_head("Content-Length: " + std::to_string(kMaxBody) + "\r\n"));
  const std::string piece(0x4000, 'x');
  while (!large.answer_waiting() && large.send_text(piece)) {
  }
  const auto refused = large.read_answer();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.head.find("Retry-After: 1"), std::string::npos);
  // Its share is given back with the refusal.
  RawClient small(server.port());
  small.send_text(post_head("Content-Length: 5\r\n") + "hello");
  EXPECT_EQ(small.read_answer().body, "5:hello");
}

TEST(HttpDoor, SlowAndIdleClientsDoNotKeepANormalOneWaiting) {
  RunningServer server(patient_limits());  // one worker
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<RawClient>(server.port()));
    slow.back()->send_text("GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: ");  // a head never finished
    slow.push_back(std::make_unique<RawClient>(server.port()));
    slow.back()->send_text(post_head("Content-Length: 100\r\n") + "only a part");  // a body never finished
    slow.push_back(std::make_unique<RawClient>(server.port()));
    slow.back()->send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(slow.back()->read_answer().status, 200);  // then kept open, idle
  }
  for (int i = 0; i < 5; ++i) {
    RawClient client(server.port());
    client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.read_answer().body, "pong");
  }
}

TEST(HttpDoor, ARequestPastItsDeadlineIs408AndTheConnectionCloses) {
  ServerLimits limits = patient_limits();
  limits.request_read = 200ms;
  RunningServer server(limits);
  RawClient client(server.port());
  client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n");
  // However long the client keeps trickling lines, the deadline answers and closes.
  while (!client.answer_waiting() && client.send_text("X-Slow: 1\r\n")) std::this_thread::sleep_for(20ms);
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 408);
  EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(client.closed_by_server());
}

TEST(HttpDoor, AnIdleConnectionIsClosedWithoutAnAnswer) {
  ServerLimits limits = patient_limits();
  limits.idle = 100ms;
  RunningServer server(limits);
  RawClient client(server.port());
  client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client.read_answer().body, "pong");
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(client.read_answer().status, 0);
}

TEST(HttpDoor, Http10KeepsTheConnectionOnlyWhenAskedInAnyCase) {
  RunningServer server(patient_limits());
  RawClient kept(server.port());
  for (int i = 0; i < 2; ++i) {
    kept.send_text("GET /ping HTTP/1.0\r\nconnection: keep-alive\r\n\r\n");
    const auto answer = kept.read_answer();
    EXPECT_EQ(answer.body, "pong");
    EXPECT_NE(answer.head.find("Connection: keep-alive"), std::string::npos) << answer.head;
  }
  RawClient closed(server.port());
  closed.send_text("GET /ping HTTP/1.0\r\n\r\n");
  EXPECT_EQ(closed.read_answer().body, "pong");
  EXPECT_TRUE(closed.closed_by_server());
  RawClient asked_to_close(server.port());
  asked_to_close.send_text("GET /ping HTTP/1.1\r\nConnection: Close\r\n\r\n");
  EXPECT_EQ(asked_to_close.read_answer().body, "pong");
  EXPECT_TRUE(asked_to_close.closed_by_server());
}

TEST(HttpDoor, AtTheConnectionCapTheOldestUnfinishedRequestGivesWay) {
  ServerLimits limits = patient_limits();
  limits.max_connections = 20;
  RunningServer server(limits);
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (int i = 0; i < 40; ++i) {
    stalled.push_back(std::make_unique<RawClient>(server.port()));
    stalled.back()->send_text("GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: ");  // a head never finished
  }
  for (int i = 0; i < 3; ++i) {
    RawClient client(server.port());
    client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.read_answer().body, "pong");
  }
  // The first to come gave way first (closed, with a 503 if it had been read
  // from yet); the last is still open.
  EXPECT_TRUE(stalled.front()->answer_waiting());
  EXPECT_NE(stalled.front()->read_answer().status, 200);
  EXPECT_FALSE(stalled.back()->answer_waiting());
}

TEST(HttpDoor, LargeBodiesLeaveRoomForSmallOnes) {
  ServerLimits limits = patient_limits();
  limits.body_memory = kMaxBody;
  limits.small_body = 16 * 1024;
  RunningServer server(limits);
  // One large body, sent all but its last byte, may not take the whole budget.
  RawClient large(server.port());
  large.send_text(post_head("Content-Length: " + std::to_string(kMaxBody) + "\r\n"));
  const std::string piece(0x4000, 'x');
  for (size_t sent = 0; sent + piece.size() < kMaxBody && !large.answer_waiting() && large.send_text(piece);)
    sent += piece.size();
  EXPECT_EQ(large.read_answer().status, 503);
  RawClient small(server.port());
  small.send_text(post_head("Content-Length: 5\r\n") + "hello");
  EXPECT_EQ(small.read_answer().body, "5:hello");
}

std::string file_bytes(size_t offset, size_t length) {
  std::string out(length, '\0');
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>((offset + i) % 251);
  return out;
}

TEST(HttpDoor, AFileIsSentWholeOrInTheOneRangeAsked) {
  constexpr size_t kSize = 300000;
  const TempFile file(kSize);
  RunningServer server(patient_limits(), file.path());
  std::string thousand = "bytes=0-";
  for (int i = 0; i < 999; ++i) thousand += ",0-";
  struct Case {
    std::string range;
    int status;
    size_t offset, length;
  };
  const std::vector<Case> cases = {
      {"", 200, 0, kSize},
      {"bytes=0-3", 206, 0, 4},
      {"bytes=299990-", 206, 299990, 10},
      {"bytes=-10", 206, 299990, 10},
      {"bytes=100-200000000", 206, 100, kSize - 100},
      {"bytes=0-,0-", 206, 0, kSize},    // overlapping ranges are one
      {"bytes=10-19, 0-9", 206, 0, 20},  // touching ones too
      {thousand, 416, 0, 0},             // not a thousand copies of the file
      {"bytes=0-1,5-6", 416, 0, 0},      // two separate parts
      {"bytes=300000-", 416, 0, 0},      // past the end
      {"bytes=5-1", 416, 0, 0},
      {"bytes=abc", 416, 0, 0},
      {"lines=0-3", 200, 0, kSize},  // another unit is ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range.substr(0, 40));
    RawClient client(server.port());
    client.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\n" + (c.range.empty() ? "" : "Range: " + c.range + "\r\n") +
                     "\r\n");
    const auto answer = client.read_answer();
    const std::string& body = answer.body;
    ASSERT_EQ(answer.status, c.status) << answer.head;
    const std::map<int, std::string> phrases = {{200, "OK"}, {206, "Partial Content"}, {416, "Range Not Satisfiable"}};
    EXPECT_EQ(answer.head.substr(0, answer.head.find("\r\n")),
              "HTTP/1.1 " + std::to_string(c.status) + " " + phrases.at(c.status));
    if (c.status == 416) {
      EXPECT_NE(answer.head.find("Content-Range: bytes */300000"), std::string::npos) << answer.head;
      continue;
    }
    EXPECT_TRUE(body == file_bytes(c.offset, c.length)) << body.size();
    if (c.status == 206) {
      EXPECT_NE(answer.head.find("Content-Range: bytes " + std::to_string(c.offset) + "-" +
                                 std::to_string(c.offset + c.length - 1) + "/300000"),
                std::string::npos)
          << answer.head;
    }
  }
  // On a kept connection, the next request is answered after the file.
  RawClient client(server.port());
  client.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\n\r\nGET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client.read_answer().status, 206);
  EXPECT_EQ(client.read_answer().body, "pong");
  // Only GET and HEAD.
  RawClient post(server.port());
  post.send_text(post_head("Content-Length: 0\r\n").replace(5, 5, "/files/x"));
  const auto refused = post.read_answer();
  EXPECT_EQ(refused.status, 405);
  EXPECT_NE(refused.head.find("Allow: GET, HEAD"), std::string::npos) << refused.head;
}

TEST(HttpDoor, ClientsNotReadingTheirFilesHoldNoWorker) {
  const TempFile file(8 * 1024 * 1024);
  ServerLimits limits = patient_limits();  // one worker, no write deadline
  limits.max_downloads = 4;
  RunningServer server(limits, file.path());
  std::vector<std::unique_ptr<RawClient>> readers;
  for (int i = 0; i < 4; ++i) {
    readers.push_back(std::make_unique<RawClient>(server.port()));
    readers.back()->send_text("GET /files/x HTTP/1.1\r\nHost: x\r\n\r\n");  // and never read
  }
  for (int i = 0; i < 3; ++i) {
    RawClient client(server.port());
    client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.read_answer().body, "pong");
  }
  // Past the bound, a download is turned away until one ends.
  RawClient fifth(server.port());
  fifth.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto busy = fifth.read_answer();
  EXPECT_EQ(busy.status, 503);
  EXPECT_NE(busy.head.find("Retry-After: 1"), std::string::npos);
}

// The body of a file answer as a client reads it: at full speed, except for
// a stretch from `slow_from` bytes on, lasting `slow_for`, when it takes
// `piece` bytes at a time and rests `rest` after each. "" when the connection
// ended before the whole body came.
struct ReadingPace {
  size_t slow_from;
  std::chrono::milliseconds slow_for;
  size_t piece;
  std::chrono::milliseconds rest;
};
std::string read_file_at(RawClient& client, const ReadingPace& pace) {
  std::string wire;
  size_t head_end = std::string::npos, length = 0;
  std::optional<std::chrono::steady_clock::time_point> slow_until;
  for (;;) {
    const bool slow = wire.size() >= pace.slow_from && (!slow_until || std::chrono::steady_clock::now() < *slow_until);
    if (slow && !slow_until) slow_until = std::chrono::steady_clock::now() + pace.slow_for;
    const std::string got = client.read_some(slow ? pace.piece : 1 << 20);
    if (got.empty()) return {};
    wire += got;
    if (head_end == std::string::npos && (head_end = wire.find("\r\n\r\n")) != std::string::npos) {
      head_end += 4;
      const auto at = wire.find("Content-Length: ");
      length = std::stoul(wire.substr(at + 16));
    }
    if (head_end != std::string::npos && wire.size() >= head_end + length) return wire.substr(head_end);
    if (slow) std::this_thread::sleep_for(pace.rest);
  }
}

TEST(HttpDoor, AReaderThatKeepsTakingItsFileGetsItWhole) {
  // Far more than the socket buffers hold; once they have grown, read for a
  // while far slower than they drain.
  constexpr size_t kSize = 32 * 1024 * 1024;
  const TempFile file(kSize);
  ServerLimits limits = patient_limits();
  limits.write = 2s;  // a reader taking nothing for this long would be dropped
  limits.idle = 200ms;
  RunningServer server(limits, file.path());
  const ReadingPace pace{8 * 1024 * 1024, 6s, 16 * 1024, 50ms};
  for (const std::string connection : {"keep-alive", "close"}) {
    SCOPED_TRACE(connection);
    RawClient client(server.port());
    client.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\nConnection: " + connection + "\r\n\r\n");
    const std::string body = read_file_at(client, pace);
    EXPECT_EQ(body.size(), kSize);
    EXPECT_TRUE(body == file_bytes(0, kSize));
  }
}

TEST(HttpDoor, AReaderThatTakesNothingIsDroppedAndFreesItsDownload) {
  const TempFile file(8 * 1024 * 1024);
  ServerLimits limits = patient_limits();
  limits.write = 300ms;
  limits.max_downloads = 1;
  RunningServer server(limits, file.path());
  RawClient stalled(server.port(), 16 * 1024);
  stalled.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\n\r\n");  // and never read
  // Once the stalled reader is dropped, another download is sent.
  int status = 503;
  while (status == 503) {
    RawClient next(server.port());
    next.send_text("GET /files/x HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n\r\n");
    status = next.read_answer().status;
    if (status == 503) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(status, 206);
  while (!stalled.read_some(1 << 20).empty()) {
  }  // the connection ends, whether reset or closed
}

TEST(HttpDoor, ABodyIsTimedByItsProgressAndTheHeadByItsWhole) {
  ServerLimits limits = patient_limits();
  limits.request_read = 1s;
  limits.body_stall = 1s;
  limits.body_progress = 1024;
  RunningServer server(limits);
  // Far longer than the head's deadline, but never a second without progress.
  RawClient slow(server.port());
  constexpr size_t kBody = 64 * 1024;
  slow.send_text(post_head("Content-Length: " + std::to_string(kBody) + "\r\n"));
  for (size_t sent = 0; sent < kBody; sent += 2048) {
    ASSERT_TRUE(slow.send_text(std::string(2048, 'x')));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(slow.read_answer().body, "65536:xxxxxxxxxxxxxxxx");
  // A body that stops is answered 408 once it has brought nothing for the stretch.
  RawClient stalled(server.port());
  stalled.send_text(post_head("Content-Length: 100\r\n") + "only a part");
  const auto answer = stalled.read_answer();
  EXPECT_EQ(answer.status, 408);
  EXPECT_TRUE(stalled.closed_by_server());
}

TEST(HttpDoor, AtTheConnectionCapABodyThatKeepsComingIsNotCutOff) {
  ServerLimits limits = patient_limits();
  limits.max_connections = 20;
  RunningServer server(limits);
  RawClient upload(server.port());
  constexpr size_t kBody = 256 * 1024;
  upload.send_text(post_head("Content-Length: " + std::to_string(kBody) + "\r\nExpect: 100-continue\r\n"));
  ASSERT_EQ(upload.read_answer().status, 100);  // its head is read: the body is awaited
  std::vector<std::unique_ptr<RawClient>> crowd;
  for (int i = 0; i < 40; ++i) {
    crowd.push_back(std::make_unique<RawClient>(server.port()));
    crowd.back()->send_text("GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: ");  // a head never finished
    if (i % 10 == 0) upload.send_text(std::string(kBody / 4, 'x'));
  }
  EXPECT_EQ(upload.read_answer().body, "262144:xxxxxxxxxxxxxxxx");
  RawClient client(server.port());
  client.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client.read_answer().body, "pong");
}

TEST(HttpDoor, BodiesWithoutATokenLeaveRoomForSignedInOnes) {
  ServerLimits limits = patient_limits();
  limits.body_memory = 256 * 1024;
  limits.anonymous_body_memory = 64 * 1024;
  RunningServer server(limits);
  // Far more stalled bodies without a token than the whole budget holds.
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (int i = 0; i < 80; ++i) {
    stalled.push_back(std::make_unique<RawClient>(server.port()));
    stalled.back()->send_text("POST /open HTTP/1.1\r\nHost: x\r\nContent-Length: 8192\r\n\r\n" +
                              std::string(4096, 'x'));
  }
  RawClient ping(server.port());  // by its answer, the stalled bodies have been read
  ping.send_text("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(ping.read_answer().body, "pong");
  RawClient signed_in(server.port());
  signed_in.send_text(post_head("Content-Length: 16384\r\n") + std::string(16384, 'y'));
  EXPECT_EQ(signed_in.read_answer().body, "16384:yyyyyyyyyyyyyyyy");
}

}  // namespace
