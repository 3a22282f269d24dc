#include "http/http_bridge.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "http/testing/loopback_server.h"
#include "http/testing/temp_folder.h"

namespace orvane::http {
namespace {

using nlohmann::json;

class HttpBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server;
    s.Get("/api/hello", [this](const httplib::Request& req, httplib::Response& res) {
      // hits_ counts requests on routes that a refused request must never reach.
      ++hits_;
      // Echoes the Cookie header back, so tests can see what the jar sent.
      res.set_header("X-Seen-Cookie", req.get_header_value("Cookie"));
      res.set_content("hello " + req.get_header_value("X-Name"), "text/plain");
    });
    s.Post("/api/echo", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits_;
      res.set_content(req.body, req.get_header_value("Content-Type"));
    });
    // A 204 answer with no body, for the bodiless path.
    s.Get("/api/nothing", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/api/set-cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=abc; Path=/; Max-Age=3600");
    });
    s.Get("/api/big", [](const httplib::Request&, httplib::Response& res) {
      // 3 MiB, three times the default 1 MiB per-exchange buffer, so the transfer has to pause and
      // resume.
      res.set_content(std::string(3 << 20, 'x'), "application/octet-stream");
    });
    // /api/hop/N redirects N times, then answers "arrived".
    s.Get(R"(/api/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      // For example, /api/hop/2 redirects to /api/hop/1, which redirects to /api/hop/0, which
      // answers "arrived": two redirects.
      int n = std::stoi(req.matches[1]);
      if (n == 0) return res.set_content("arrived", "text/plain");
      res.set_redirect(server_.url("/api/hop/" + std::to_string(n - 1)));
    });
    s.Get("/api/away", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/private/data"); });
    s.Get("/private/data", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content("secret", "text/plain");
    });
    s.Get("/api/slow", [this](const httplib::Request&, httplib::Response& res) {
      // The status and headers go out before this provider blocks, so the head arrives while the
      // body waits for release_slow.
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(slow_mutex_);
        slow_release_.wait(lock, [this] { return released_; });
        sink.done();
        return true;
      });
    });
    // Never answers until the test ends.
    s.Get("/api/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(slow_mutex_);
      slow_release_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    server_.start();
  }

  // Opens the stalled handlers so the server's threads can return.
  void TearDown() override { release_slow(); }

  void release_slow() {
    std::lock_guard lock(slow_mutex_);
    released_ = true;
    slow_release_.notify_all();
  }

  context::HttpCommandScopes loopback_scopes() const {
    return context::HttpCommandScopes(
        std::map<std::uint64_t, context::ScopeLists>{{1, {{"http://" + server_.authority() + "/api/*"}, {}}}});
  }

  // The transfers run on the main loop of this thread: it turns until `done`.
  static void run_until(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
  }

  // A call whose answer comes later; the answer lands in the returned slot.
  static std::shared_ptr<std::optional<Reply>> start(HttpBridge& bridge, std::string_view command, const json& args,
                                                     const std::string& page = "main") {
    // Shared so the callback can fill the slot after start has returned.
    auto slot = std::make_shared<std::optional<Reply>>();
    bridge.call(command, args, {1}, page, [slot](Reply r) { *slot = std::move(r); });
    return slot;
  }

  static Reply wait(const std::shared_ptr<std::optional<Reply>>& slot) {
    // Blocks until the reply lands; an answer that never comes hangs the test.
    run_until([&] { return slot->has_value(); });
    return **slot;
  }

  static Reply call(HttpBridge& bridge, std::string_view command, const json& args,
                    std::vector<std::uint64_t> scope_ids = {1}, const std::string& page = "main") {
    auto slot = std::make_shared<std::optional<Reply>>();
    bridge.call(command, args, scope_ids, page, [slot](Reply r) { *slot = std::move(r); });
    return wait(slot);
  }

  static json request(const std::string& url, json extra = json::object()) {
    // The body is null unless extra supplies "data"; update lets extra replace any field.
    json description = {{"url", url}, {"method", "GET"}, {"data", nullptr}};
    description.update(extra);
    return {{"clientConfig", description}};
  }

  // fetch + fetch_send; the head or the error.
  static Reply fetch_head(HttpBridge& bridge, const json& args, std::uint64_t* rid = nullptr,
                          const std::string& page = "main") {
    Reply fetched = call(bridge, "fetch", args, {1}, page);
    if (!fetched.ok) return fetched;
    // The send's answer carries the rid again, which is where rid is taken from.
    Reply head = call(bridge, "fetch_send", {{"rid", fetched.value}}, {1}, page);
    if (rid && head.ok) *rid = head.value["rid"].get<std::uint64_t>();
    return head;
  }

  static std::string read_all(HttpBridge& bridge, std::uint64_t rid) {
    std::string body;
    for (;;) {
      Reply chunk = call(bridge, "fetch_read_body", {{"rid", rid}});
      EXPECT_TRUE(chunk.ok) << chunk.error;
      if (!chunk.ok) return body;
      // Each chunk's data is a list of byte numbers, joined back into text.
      for (const json& b : chunk.value["data"]) body += static_cast<char>(b.get<int>());
      if (chunk.value["done"].get<bool>()) return body;
    }
  }

  static json pairs(std::vector<std::pair<std::string, std::string>> headers) {
    json list = json::array();
    for (const auto& [name, value] : headers) list.push_back(json::array({name, value}));
    return list;
  }

  static std::string header(const json& head, const std::string& name) {
    // Returns the first exact-case match, or "" when the header is absent.
    for (const json& pair : head["headers"])
      if (pair[0] == name) return pair[1];
    return "";
  }

  testing::LoopbackServer server_;
  testing::TempFolder temp_{"orvane-http"};
  const std::filesystem::path folder_ = temp_.path();
  // Atomic because the handlers run on the server's own threads.
  std::atomic<int> hits_{0};
  std::mutex slow_mutex_;
  std::condition_variable slow_release_;
  bool released_ = false;
};

TEST_F(HttpBridgeTest, FetchesWithHeadersAndReadsTheBodyToItsEnd) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  std::uint64_t rid = 0;
  Reply head =
      fetch_head(bridge, request(server_.url("/api/hello"), {{"headers", pairs({{"X-Name", "orvane"}})}}), &rid);
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(head.value["status"], 200);
  EXPECT_EQ(head.value["statusText"], "OK");
  EXPECT_EQ(head.value["url"], server_.url("/api/hello"));
  EXPECT_EQ(header(head.value, "Content-Type"), "text/plain");
  EXPECT_EQ(read_all(bridge, rid), "hello orvane");
  // A body read to its end frees the exchange.
  EXPECT_EQ(bridge.open_exchanges(), 0u);
}

TEST_F(HttpBridgeTest, AnAnswerWithoutABodyNeedsNoRead) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  Reply head = fetch_head(bridge, request(server_.url("/api/nothing")));
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(head.value["status"], 204);
  EXPECT_EQ(head.value["statusText"], "No Content");
  // The exchange is freed when the transfer ends, which can come after the head's answer, so the
  // loop turns until it does.
  run_until([&] { return bridge.open_exchanges() == 0; });
}

TEST_F(HttpBridgeTest, SendsTheBodyBytesUnchanged) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  json bytes = json::array();
  // The bytes include 0 and 255 and are not valid text, which checks that each byte is sent
  // unchanged.
  for (int b : {0, 1, 0xe4, 0xbd, 0xa0, 255, int('{'), int('}')}) bytes.push_back(b);
  // The lower-case "post" is accepted and sent as POST.
  json args =
      request(server_.url("/api/echo"),
              {{"method", "post"}, {"headers", pairs({{"Content-Type", "application/x-raw"}})}, {"data", bytes}});
  std::uint64_t rid = 0;
  Reply head = fetch_head(bridge, args, &rid);
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(header(head.value, "Content-Type"), "application/x-raw");
  EXPECT_EQ(read_all(bridge, rid), std::string("\0\1\xe4\xbd\xa0\xff{}", 8));
}

TEST_F(HttpBridgeTest, RefusesUrlsOutsideTheScopeBeforeAnyConnection) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  for (const std::string& url :
       {server_.url("/private/data"), server_.url("/api/../private/data"), server_.url("/api/%2e%2e/private/data"),
        server_.url("/api"), "http://user@" + server_.authority() + "/api/hello", std::string("not a url")}) {
    Reply reply = call(bridge, "fetch", request(url));
    EXPECT_FALSE(reply.ok) << url;
    EXPECT_EQ(reply.error, "url not allowed on the configured scope: " + url);
  }
  // Without the scope id of the capability nothing is admitted.
  Reply unscoped = call(bridge, "fetch", request(server_.url("/api/hello")), {});
  EXPECT_EQ(unscoped.error, "url not allowed on the configured scope: " + server_.url("/api/hello"));
  // No request reached the server.
  EXPECT_EQ(hits_, 0);
}

TEST_F(HttpBridgeTest, DecidesEveryRedirectHop) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  struct Case {
    int hops;
    int max_redirections;  // -1: the default
    const char* error;     // nullptr: arrives
  } cases[] = {
      {0, 0, nullptr},   {1, 0, "too many redirects"},   {2, 2, nullptr}, {3, 2, "too many redirects"},
      {10, -1, nullptr}, {11, -1, "too many redirects"},
  };
  // For example, 1 hop with a limit of 0 fails, 2 hops with a limit of 2 arrive, and 10 hops with
  // the default arrive while 11 fail.
  for (const Case& c : cases) {
    json extra = json::object();
    if (c.max_redirections >= 0) extra["maxRedirections"] = c.max_redirections;
    std::uint64_t rid = 0;
    Reply head = fetch_head(bridge, request(server_.url("/api/hop/" + std::to_string(c.hops)), extra), &rid);
    if (c.error == nullptr) {
      ASSERT_TRUE(head.ok) << c.hops << ": " << head.error;
      // The answer's url is the last hop's, not the first request's.
      EXPECT_EQ(head.value["url"], server_.url("/api/hop/0"));
      EXPECT_EQ(read_all(bridge, rid), "arrived");
    } else {
      EXPECT_FALSE(head.ok) << c.hops;
      EXPECT_NE(head.error.find(c.error), std::string::npos) << head.error;
    }
  }
  // Both failed exchanges and exchanges read to the end have been freed.
  EXPECT_EQ(bridge.open_exchanges(), 0u);
}

TEST_F(HttpBridgeTest, ARedirectOutOfTheScopeStopsTheRequestAndNamesTheTarget) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  Reply head = fetch_head(bridge, request(server_.url("/api/away")));
  ASSERT_FALSE(head.ok);
  EXPECT_NE(head.error.find("url not allowed on the configured scope: " + server_.url("/private/data")),
            std::string::npos)
      << head.error;
  // The out-of-scope target was refused before it was fetched.
  EXPECT_EQ(hits_, 0);
  EXPECT_EQ(bridge.open_exchanges(), 0u);
}

TEST_F(HttpBridgeTest, CancellingAWaitingReadAnswersItAndFreesTheExchange) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  Reply fetched = call(bridge, "fetch", request(server_.url("/api/slow")));
  ASSERT_TRUE(fetched.ok);
  const json rid = {{"rid", fetched.value}};
  // Answered because the slow route sends its headers before blocking.
  auto head = call(bridge, "fetch_send", rid);  // the head arrives; the body waits
  ASSERT_TRUE(head.ok) << head.error;

  // Registered as the waiting reader, so fetch_cancel_body has a call to answer.
  auto read = start(bridge, "fetch_read_body", rid);
  EXPECT_TRUE(call(bridge, "fetch_cancel_body", rid).ok);
  EXPECT_EQ(wait(read).error, "request canceled");
  EXPECT_EQ(bridge.open_exchanges(), 0u);
  // Cancelling an id that is already gone still succeeds, but reading it fails.
  EXPECT_TRUE(call(bridge, "fetch_cancel", rid).ok);  // already gone: no error
  EXPECT_FALSE(call(bridge, "fetch_read_body", rid).ok);
}

TEST_F(HttpBridgeTest, AnUnreadBodyWaitsForTheReaderInsteadOfFillingMemory) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  std::uint64_t rid = 0;
  ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/big")), &rid).ok);
  // The body passes the 1 MiB per-exchange limit intact by pausing and resuming.
  EXPECT_EQ(read_all(bridge, rid).size(), 3u << 20);
}

TEST_F(HttpBridgeTest, FreesExchangesThePageLeftAloneButNotOnesACallWaitsOn) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  ASSERT_TRUE(call(bridge, "fetch", request(server_.url("/api/hello"))).ok);  // never sent
  std::uint64_t unread = 0;  // its body fills the buffer, then the transfer waits for a reader
  ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/big")), &unread).ok);
  std::uint64_t waited = 0;
  ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/slow")), &waited).ok);
  auto read = start(bridge, "fetch_read_body", {{"rid", waited}});

  // Nothing has been idle for an hour. With zero, the unsent exchange and the unread one go, while
  // the slow one is kept because a read waits on it.
  EXPECT_EQ(bridge.drop_idle(std::chrono::hours(1)), 0u);
  EXPECT_EQ(bridge.drop_idle(std::chrono::seconds(0)), 2u);
  EXPECT_EQ(bridge.open_exchanges(), 1u);
  EXPECT_EQ(call(bridge, "fetch_read_body", {{"rid", unread}}).error, "unknown request id " + std::to_string(unread));
  release_slow();
  // Releasing the route ends the body, and the waiting read gets an empty final chunk.
  EXPECT_EQ(wait(read).value, json({{"data", json::array()}, {"done", true}}));
  EXPECT_EQ(bridge.open_exchanges(), 0u);
}

TEST_F(HttpBridgeTest, APageHoldsAtMostItsShareOfExchangesAndTheyEndWithIt) {
  const auto scopes = loopback_scopes();
  PageLimits limits;
  // Two exchanges per page.
  limits.exchanges = 2;
  HttpBridge bridge(scopes, folder_ / "cookies", limits);
  const json hello = request(server_.url("/api/hello"));
  Reply first = call(bridge, "fetch", hello);
  ASSERT_TRUE(first.ok);
  Reply hanging = call(bridge, "fetch", request(server_.url("/api/hang")));
  ASSERT_TRUE(hanging.ok);
  // The send never gets an answer, but its exchange still counts toward the page's two.
  auto send = start(bridge, "fetch_send", {{"rid", hanging.value}});  // no answer comes

  Reply refused = call(bridge, "fetch", hello);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.starts_with("too many open requests")) << refused.error;
  EXPECT_TRUE(call(bridge, "fetch", hello, {1}, "focus-card").ok) << "another page has its own share";
  EXPECT_TRUE(call(bridge, "fetch_cancel", {{"rid", first.value}}).ok);
  EXPECT_TRUE(call(bridge, "fetch", hello).ok) << "a cancelled exchange makes room";
  // The main page holds hanging and the new fetch, and focus-card holds one.
  EXPECT_EQ(bridge.open_exchanges(), 3u);

  bridge.end_page("main");  // reloaded or closed
  // end_page answers the waiting send and frees both main exchanges, leaving only focus-card's.
  EXPECT_EQ(wait(send).error, "request canceled");
  EXPECT_EQ(bridge.open_exchanges(), 1u);
  EXPECT_EQ(call(bridge, "fetch_read_body", {{"rid", hanging.value}}).error,
            "unknown request id " + hanging.value.dump());
  EXPECT_TRUE(call(bridge, "fetch", hello).ok) << "the next page starts with its whole share";
}

TEST_F(HttpBridgeTest, UnreadBodiesPauseAtThePagesBufferLimitAndResumeWhenRead) {
  const auto scopes = loopback_scopes();
  PageLimits limits;
  // 256 KiB shared by four 3 MiB bodies.
  limits.buffered = 256 << 10;
  HttpBridge bridge(scopes, folder_ / "cookies", limits);
  std::vector<std::uint64_t> rids(4);
  for (auto& rid : rids) ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/big")), &rid).ok);
  // Waits until the transfers have filled the page's buffer and paused.
  run_until([&] { return bridge.buffered_bytes() >= limits.buffered; });
  // Each read turns the loop while the other bodies stay unread.
  std::size_t most = 0;
  for (std::uint64_t rid : rids) {
    std::string body;
    for (bool done = false; !done;) {
      // Sampled before each read, while the other bodies stay unread.
      most = std::max(most, bridge.buffered_bytes());
      Reply chunk = call(bridge, "fetch_read_body", {{"rid", rid}});
      ASSERT_TRUE(chunk.ok) << chunk.error;
      for (const json& b : chunk.value["data"]) body += static_cast<char>(b.get<int>());
      done = chunk.value["done"].get<bool>();
    }
    EXPECT_EQ(body, std::string(3 << 20, 'x'));
  }
  // A piece already on its way when the limit is reached may still land.
  EXPECT_LE(most, 2 * limits.buffered);
  // Every buffered byte has been handed out and uncounted.
  EXPECT_EQ(bridge.buffered_bytes(), 0u);
  EXPECT_EQ(bridge.open_exchanges(), 0u);
}

TEST_F(HttpBridgeTest, KeepsCookiesInOneOwnerOnlyJarAcrossRestarts) {
  const auto scopes = loopback_scopes();
  // The "data" folder does not exist yet; the jar file must exist after the first bridge ends.
  const auto jar = folder_ / "data" / "cookies.txt";
  {
    // The bridge is destroyed at the closing brace, before the file is examined.
    HttpBridge bridge(scopes, jar);
    std::uint64_t rid = 0;
    ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/set-cookie")), &rid).ok);
    read_all(bridge, rid);
  }
  struct stat info {};
  ASSERT_EQ(::stat(jar.c_str(), &info), 0);
  // Owner read and write only.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  HttpBridge restarted(scopes, jar);
  Reply head = fetch_head(restarted, request(server_.url("/api/hello")));
  ASSERT_TRUE(head.ok);
  // The restarted bridge sends the cookie it loaded from the file.
  EXPECT_EQ(header(head.value, "X-Seen-Cookie"), "session=abc");
  // Rid 1 is the restarted bridge's first id; cancelling it frees the unread body.
  EXPECT_TRUE(call(restarted, "fetch_cancel_body", {{"rid", 1}}).ok);
}

// The Cookie header the loopback server saw, as a sorted list of names.
std::vector<std::string> seen_names(const std::string& header) {
  // Splits a header such as "a=1; b=2" at "; " and keeps the text before each "=". Sorting removes
  // any dependence on cookie order.
  std::vector<std::string> names;
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = std::min(header.find("; ", at), header.size());
    const std::string pair = header.substr(at, end - at);
    names.push_back(pair.substr(0, pair.find('=')));
    // Skips the "; ". At the last pair, end equals the size, so the loop stops.
    at = end + 2;
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HttpBridgeTest, KeepsNoMoreCookiesThanItsLimitsFromTheFileOrTheServer) {
  const auto scopes = loopback_scopes();
  const auto jar = folder_ / "cookies.txt";
  // At most 3 cookies per domain and 4 in all.
  const CookieLimits limits{.per_domain = 3, .total = 4};
  {
    std::filesystem::create_directories(folder_);
    std::ofstream file(jar);
    for (const char* name : {"c0", "c1", "c2", "c3", "c4"})
      file << "127.0.0.1\tFALSE\t/\tFALSE\t0\t" << name << "\tv\n";
    file << "other.test\tFALSE\t/\tFALSE\t0\to1\tv\n";
  }
  HttpBridge bridge(scopes, jar, PageLimits(), limits);
  auto seen = [&] {
    std::uint64_t rid = 0;
    Reply head = fetch_head(bridge, request(server_.url("/api/hello")), &rid);
    EXPECT_TRUE(head.ok) << head.error;
    read_all(bridge, rid);
    return seen_names(header(head.value, "X-Seen-Cookie"));
  };
  EXPECT_EQ(seen(), (std::vector<std::string>{"c2", "c3", "c4"}));

  std::uint64_t rid = 0;
  ASSERT_TRUE(fetch_head(bridge, request(server_.url("/api/set-cookie")), &rid).ok);
  read_all(bridge, rid);
  // The jar trims the store on its own thread after the exchange: the oldest
  // cookie goes from the requests once it has.
  std::vector<std::string> names = seen();
  // c2 may still appear until the trim has happened; any other set fails the test.
  while (names != std::vector<std::string>{"c3", "c4", "session"}) {
    ASSERT_EQ(names, (std::vector<std::string>{"c2", "c3", "c4", "session"}));
    names = seen();
  }
}

TEST_F(HttpBridgeTest, RefusesBadArguments) {
  const auto scopes = loopback_scopes();
  HttpBridge bridge(scopes, folder_ / "cookies");
  const std::string url = server_.url("/api/hello");
  struct Case {
    const char* command;
    json args;
    const char* error_start;
  } cases[] = {
      {"fetch", json::object(), "invalid args `clientConfig` for command `fetch`"},
      {"fetch", {{"clientConfig", {{"method", "GET"}}}}, "invalid args `clientConfig.url` for command `fetch`"},
      {"fetch", request(url, {{"method", "GE T"}}), "invalid args `clientConfig.method`"},
      {"fetch", request(url, {{"headers", pairs({{"X-A", "1\r\nX-B: 2"}})}}), "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"headers", json::array({json::array({"X-A"})})}}),
       "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"method", "trace"}}), "invalid args `clientConfig.method`"},
      {"fetch", request(url, {{"headers", pairs({{"Host", "elsewhere.test"}})}}),
       "invalid args `clientConfig.headers` for command `fetch`: the header Host may not be set by a page"},
      {"fetch", request(url, {{"headers", pairs({{"content-LENGTH", "1"}})}}), "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"headers", pairs({{"Cookie", "a=b"}})}}), "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"headers", pairs({{"Proxy-Authorization", "x"}})}}),
       "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"headers", pairs({{"Sec-Fetch-Site", "none"}})}}),
       "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"headers", pairs({{"X-HTTP-Method-Override", "GET, track"}})}}),
       "invalid args `clientConfig.headers`"},
      {"fetch", request(url, {{"maxRedirections", -1}}), "invalid args `clientConfig.maxRedirections`"},
      {"fetch", request(url, {{"data", {1, 256}}}), "invalid args `clientConfig.data`"},
      {"fetch", request(url, {{"data", "text"}}), "invalid args `clientConfig.data`"},
      {"fetch_send", json::object(), "invalid args `rid` for command `fetch_send`"},
      {"fetch_send", {{"rid", 999}}, "unknown request id 999"},
      {"fetch_read_body", {{"rid", "1"}}, "invalid args `rid` for command `fetch_read_body`"},
      {"fetch_read_body", {{"rid", 999}}, "unknown request id 999"},
      {"fetch_cancel", json::array(), "invalid args `rid` for command `fetch_cancel`"},
      {"fetch_nothing", json::object(), "Command plugin:http|fetch_nothing not found"},
  };
  // Every case must fail, with an error that starts with the given text.
  for (const Case& c : cases) {
    Reply reply = call(bridge, c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.command << " " << c.args.dump();
    EXPECT_TRUE(reply.error.starts_with(c.error_start)) << reply.error;
  }
  // No refused call reached the server.
  EXPECT_EQ(hits_, 0);
}

}  // namespace
}  // namespace orvane::http
