// Accounts, errors, cross-origin access, test mode and storage across restarts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "contract.h"

namespace standin_test {
namespace {

class Foundation : public ContractTest {};

// Sends request bytes as they stand (what no HTTP client library would send)
// and reads the answer.
Answer raw_exchange(const std::string& request) {
  // A plain loopback socket to the shared service's port; no client library shapes the bytes.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(SharedService::get().port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Ten-second receive limit, so a service that keeps the connection open without answering cannot
  // hang the test.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // A failed connect yields a default Answer, which the caller's status check then fails.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE and killing the test
  // process.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    const auto head_end = text.find("\r\n\r\n");
    const auto length_at = text.find("Content-Length: ");
    // Reading stops once the head is complete and the body has reached its Content-Length; a
    // missing header gives npos, which is never below head_end, so the loop then runs until the
    // peer closes or the limit passes.
    if (head_end != std::string::npos && length_at < head_end &&
        text.size() >= head_end + 4 + std::stoul(text.substr(length_at + 16)))
      break;
  }
  close(fd);
  Answer a;
  // Fewer than 12 bytes cannot hold a status line such as "HTTP/1.1 200".
  if (text.size() < 12) return a;
  // The three status digits follow the nine characters of "HTTP/1.1 ".
  a.status = std::stoi(text.substr(9, 3));
  a.text = text.substr(std::min(text.size(), text.find("\r\n\r\n") + 4));
  // Parsing without exceptions leaves a discarded value for a non-JSON body instead of throwing.
  a.body = json::parse(a.text, nullptr, false);
  return a;
}

TEST_F(Foundation, AnswersAreGzippedWhenBrotliIsOfferedToo) {
  httplib::Client http("127.0.0.1", SharedService::get().port());
  // With decompression off the Content-Encoding header and the raw body stay as the service sent
  // them.
  http.set_decompress(false);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gzip, deflate, br, zstd", "gzip"}, {"br;q=1.0, gzip;q=0.5", "gzip"}, {"br", ""}, {"identity", ""}};
  for (const auto& [offer, coding] : cases) {
    const auto res =
        http.Get("/api/v1/goals", {{"Authorization", "Bearer " + user->token()}, {"Accept-Encoding", offer}});
    ASSERT_TRUE(res) << offer;
    EXPECT_EQ(res->status, 200) << offer;
    EXPECT_EQ(res->get_header_value("Content-Encoding"), coding) << offer;
  }
}

TEST_F(Foundation, SignInByUserCodeOrNicknameAnswersTokenAndUser) {
  // The same account signs in by its user code or by its nickname.
  for (const char* login : {"demo", "小满"}) {
    const Answer a = anon->post("/auth/login", {{"login", login}, {"password", kUserPassword}});
    ASSERT_EQ(a.status, 200) << login << a.text;
    EXPECT_GE(a.body["access_token"].get<std::string>().size(), 32u);
    EXPECT_EQ(a.body["user"]["user_code"], "demo");
    EXPECT_EQ(a.body["user"]["is_admin"], false);
    EXPECT_TRUE(a.body["user"]["id"].is_string());
  }
  const Answer me = admin->get("/auth/me");
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["is_admin"], true);
  EXPECT_EQ(me.body["nickname"], "管理员");
  EXPECT_EQ(me.body["created_at"].get<std::string>().substr(0, 10), "2025-03-12");
}

TEST_F(Foundation, WrongCredentialsAre401WithChineseDetail) {
  // A wrong password and an unknown account get the same detail, so the answer does not tell which
  // one failed.
  for (auto [login, password] : {std::pair{"demo", "wrong"}, std::pair{"nobody", kUserPassword}}) {
    const Answer a = anon->post("/auth/login", {{"login", login}, {"password", password}});
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.body["detail"], "账号或密码错误");
  }
}

TEST_F(Foundation, MalformedBodiesAre422) {
  // A missing, blank or non-string login is refused on "login"; a non-object, truncated or empty
  // body is refused on "body".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"password": "x"})", "login"},
      {R"({"login": "   ", "password": "x"})", "login"},
      {R"({"login": 5, "password": "x"})", "login"},
      {R"({"login": "demo"})", "password"},
      {R"([1, 2])", "body"},
      {R"({"login": )", "body"},
      {"", "body"},
  };
  for (const auto& [body, field] : cases) {
    SCOPED_TRACE(body);
    expect_invalid(anon->post_raw("/auth/login", body, "application/json"), field);
  }
}

TEST_F(Foundation, ControlCharactersInTextsAre422BeforeTheyAreJudgedBlank) {
  struct Case {
    std::string path;
    json body;
    std::string field;
  };
  // NUL, DEL, BEL, the C1 character U+0085 and ESC are each refused. Three NULs would read as
  // blank if removed first, yet they are reported as control characters.
  const std::vector<Case> cases = {
      {"/plans", {{"title", std::string(1, '\0')}}, "title"},
      {"/plans", {{"title", "读书\u007F"}}, "title"},
      {"/goals", {{"title", std::string(3, '\0')}, {"goal_type", "rollup"}}, "title"},
      {"/notes", {{"content", "正文"}, {"title", "\u0007\u0007"}}, "title"},
      {"/notes", {{"content", "一\u0085二"}}, "content"},
      {"/notes", {{"content", "一\u001B[31m二"}}, "content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    const Answer a = user->post(c.path, c.body);
    expect_invalid(a, c.field);
    EXPECT_EQ(a.body["detail"][0]["msg"], "「" + c.field + "」不能包含控制字符");
  }
  // None of the refused plans was stored.
  EXPECT_EQ(user->get("/plans").body["items"].size(), 0u);
  // Tabs and line breaks are text.
  const std::string lines = "第一行\r\n\t第二行\n";
  const Answer note = user->post("/notes", {{"content", lines}});
  ASSERT_EQ(note.status, 201);
  // The trailing line break is trimmed, while the inner CR LF and tab are kept.
  EXPECT_EQ(note.body["content"], "第一行\r\n\t第二行");
}

TEST_F(Foundation, MissingUnknownOrExpiredTokenIs401) {
  EXPECT_EQ(anon->get("/auth/me").status, 401);
  EXPECT_TRUE(anon->get("/auth/me").body["detail"].is_string());
  ApiClient forged(SharedService::get().port());
  // A well-formed token of 64 characters that the service never issued.
  forged.set_token(std::string(64, 'a'));
  EXPECT_EQ(forged.get("/auth/me").status, 401);
  EXPECT_EQ(user->get("/auth/me").status, 200);
  set_clock("2025-04-12T04:00:01Z");  // 31 days later: past the 30-day lifetime
  EXPECT_EQ(user->get("/auth/me").status, 401);
}

TEST_F(Foundation, UnknownApiPathIs404WithDetail) {
  const Answer a = user->get("/no-such-thing");
  EXPECT_EQ(a.status, 404);
  ASSERT_TRUE(a.body["detail"].is_string());
  const std::string detail = a.body["detail"];
  // A byte with the high bit set means the UTF-8 detail holds non-ASCII text.
  EXPECT_TRUE(std::any_of(detail.begin(), detail.end(), [](char c) { return c & 0x80; }))
      << detail;  // Chinese, as every other
}

TEST_F(Foundation, RequestsTheServerRefusesBeforeRoutingCarryADetail) {
  httplib::Client http("127.0.0.1", SharedService::get().port());
  // A 9000-character path, sent through the client library because its answer is wanted as 414.
  const auto too_long = http.Get("/api/v1/" + std::string(9000, 'a'));
  ASSERT_TRUE(too_long);
  const std::vector<std::pair<int, Answer>> cases = {
      {411, raw_exchange("POST /api/v1/plans HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n\r\n{}")},
      {400, raw_exchange("NONSENSE\r\n\r\n")},
      // Refused on the declared length, before any of the body is sent.
      {413, raw_exchange("POST /api/v1/plans HTTP/1.1\r\nHost: x\r\nContent-Length: 67108865\r\n\r\n")},
      {414, {too_long->status, json::parse(too_long->body, nullptr, false), too_long->body, {}}},
  };
  for (const auto& [status, answer] : cases) {
    SCOPED_TRACE(status);
    EXPECT_EQ(answer.status, status);
    EXPECT_TRUE(answer.body.is_object() && answer.body["detail"].is_string()) << answer.text;
  }
}

TEST_F(Foundation, TestRoutesRefuseWhatAWebPageCanSend) {
  // Form, plain-text and multipart bodies are the kinds a web page can POST without a preflight,
  // so the test routes refuse them with 415.
  const std::vector<std::pair<std::string, std::string>> page_posts = {
      {"a=1", "application/x-www-form-urlencoded"},
      {"a=1", "text/plain"},
      {"--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x--\r\n", "multipart/form-data; boundary=x"},
  };
  for (const auto& [body, type] : page_posts)
    EXPECT_EQ(anon->post_raw("/__test/reset", body, type).status, 415) << type;
  EXPECT_EQ(user->get("/auth/me").status, 200);  // still signed in: nothing was reset
  const Answer preflight =
      anon->options("/__test/reset", {{"Origin", "http://127.0.0.1:5173"}, {"Access-Control-Request-Method", "POST"}});
  // No Allow-Origin on the preflight, so a browser will not send the real POST.
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "");
  httplib::Client page("127.0.0.1", SharedService::get().port());
  const auto log = page.Get("/__test/requests", {{"Origin", "http://127.0.0.1:5173"}});
  ASSERT_TRUE(log);
  // The request log carries no Allow-Origin either, so a page cannot read it.
  EXPECT_EQ(log->get_header_value("Access-Control-Allow-Origin"), "");
}

TEST_F(Foundation, PreflightAllowsShellAndLoopbackOriginsOnly) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  const std::vector<Case> cases = {{"orvane://localhost", true},
                                   {"http://127.0.0.1:5173", true},
                                   {"http://localhost:4173", true},
                                   {"http://[::1]:8080", true},
                                   {"http://localhost", true},
                                   {"https://evil.example", false},
                                   {"http://127.0.0.1.evil.example", false},
                                   {"null", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const Answer a = anon->options("/plans/7", {{"Origin", c.origin},
                                                {"Access-Control-Request-Method", "PATCH"},
                                                {"Access-Control-Request-Headers", "authorization,content-type"}});
    // The preflight succeeds for every origin; only the CORS headers tell allowed from refused.
    EXPECT_GE(a.status, 200);
    EXPECT_LT(a.status, 300);
    if (!c.allowed) {
      EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "");
      continue;
    }
    EXPECT_EQ(a.header("Access-Control-Allow-Origin"), c.origin);
    // The method and header lists are compared as exact strings, order and spacing included.
    EXPECT_EQ(a.header("Access-Control-Allow-Methods"), "GET, POST, PUT, PATCH, DELETE");
    EXPECT_EQ(a.header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
  }
}

TEST_F(Foundation, ErrorAnswersCarryCorsHeadersToo) {
  ApiClient browser(SharedService::get().port());
  const Answer a = anon->options("/auth/me", {{"Origin", "orvane://localhost"}});
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "orvane://localhost");
  httplib::Client raw("127.0.0.1", SharedService::get().port());
  // An unauthenticated GET fails with 401 yet still carries Allow-Origin, so a page can read the
  // error.
  auto r = raw.Get("/api/v1/auth/me", {{"Origin", "orvane://localhost"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "orvane://localhost");
}

TEST_F(Foundation, FaultsAnswerTheNextRequestsThenStop) {
  // The fault matches GET on /auth/me for two answers, and its body is sent as given, HTML
  // included.
  ASSERT_EQ(
      anon->post(
              "/__test/faults",
              {{"method", "GET"}, {"path", "/auth/me"}, {"count", 2}, {"status", 503}, {"body", "<html>busy</html>"}})
          .status,
      204);
  for (int i = 0; i < 2; ++i) {
    const Answer a = user->get("/auth/me");
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.text, "<html>busy</html>");
  }
  // After the counted answers the route works normally again.
  EXPECT_EQ(user->get("/auth/me").status, 200);

  // The path may be given with or without the /api/v1 prefix, and a JSON body is sent back as
  // JSON.
  ASSERT_EQ(anon->post("/__test/faults", {{"path", "/api/v1/auth/me"}, {"status", 400}, {"body", {{"detail", "坏了"}}}})
                .status,
            204);
  const Answer json_fault = user->get("/auth/me");
  EXPECT_EQ(json_fault.status, 400);
  EXPECT_EQ(json_fault.body["detail"], "坏了");
  // A fault with no status is refused on "status".
  expect_invalid(anon->post("/__test/faults", {{"path", "/auth/me"}}), "status");
}

TEST_F(Foundation, DelayedAnswerStillSucceeds) {
  // A fault with only a delay still lets the real answer through.
  ASSERT_EQ(anon->post("/__test/faults", {{"path", "/auth/me"}, {"delay_ms", 300}}).status, 204);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(user->get("/auth/me").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(Foundation, RequestLogHoldsMethodPathQueryAndBodyInOrder) {
  // Clearing first, so only the two requests below are in the log.
  ASSERT_EQ(anon->del("/__test/requests").status, 204);
  user->get("/plans?start=2025-03-01&end=2025-03-09");
  user->post("/auth/login", {{"login", "demo"}, {"password", "nope"}});
  const Answer log = anon->get("/__test/requests");
  ASSERT_EQ(log.status, 200);
  ASSERT_EQ(log.body.size(), 2u) << log.text;
  EXPECT_EQ(log.body[0]["method"], "GET");
  EXPECT_EQ(log.body[0]["path"], "/api/v1/plans");
  // The query comes back as an object of its parameters; a GET has a null body.
  EXPECT_EQ(log.body[0]["query"], json({{"start", "2025-03-01"}, {"end", "2025-03-09"}}));
  EXPECT_EQ(log.body[0]["body"], nullptr);
  EXPECT_EQ(log.body[1]["method"], "POST");
  // The POST body is logged as parsed JSON, the wrong password included.
  EXPECT_EQ(log.body[1]["body"], json({{"login", "demo"}, {"password", "nope"}}));
}

TEST_F(Foundation, RequestLogWritesBackADeeplyNestedBodyAsItCame) {
  ASSERT_EQ(anon->del("/__test/requests").status, 204);
  // 200000 nested arrays: the notes route refuses the body with 422.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(user->post_raw("/notes", deep, "application/json").status, 422);
  const Answer log = anon->get("/__test/requests");
  ASSERT_EQ(log.status, 200);
  // The log writes the body back byte for byte as the last member of its entry.
  EXPECT_NE(log.text.find("\"body\":" + deep + "}"), std::string::npos);
  // The service still answers afterwards.
  EXPECT_EQ(user->get("/auth/me").status, 200);
}

TEST_F(Foundation, ClockRefusesUnknownZoneAndBadInstant) {
  expect_invalid(anon->post("/__test/clock", {{"tz", "Mars/Olympus"}}), "tz");
  expect_invalid(anon->post("/__test/clock", {{"now", "yesterday"}}), "now");
  const Answer a = anon->post("/__test/clock", {{"now", "2025-03-12T17:30:00Z"}, {"tz", "Asia/Shanghai"}});
  // Setting both now and zone answers the local day under them.
  EXPECT_EQ(a.body["today"], "2025-03-13");  // 01:30 the next day in Shanghai
}

TEST_F(Foundation, ReleasesServeOnlyPlainFileNames) {
  // Releases are served from a folder beside the database file.
  std::filesystem::create_directories(std::filesystem::path(SharedService::get().db_path()).parent_path() / "releases");
  const auto file =
      std::filesystem::path(SharedService::get().db_path()).parent_path() / "releases" / "Orvane_0.2.0_x64-setup.exe";
  std::ofstream(file) << "installer bytes";
  const Answer a = anon->get("/releases/Orvane_0.2.0_x64-setup.exe");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.text, "installer bytes");
  // "installer bytes" is 9 + 1 + 5 = 15 bytes.
  EXPECT_EQ(a.header("Content-Length"), "15");
  std::error_code ignored;  // a link out of the folder is not served
  // The link's creation error is ignored; where it was made it must still be refused.
  std::filesystem::create_symlink(SharedService::get().db_path(), file.parent_path() / "Orvane_link.exe", ignored);
  for (const char* bad :
       {"/releases/..%2Fstandin.sqlite3", "/releases/.hidden", "/releases/missing.exe", "/releases/Orvane_link.exe"})
    EXPECT_EQ(anon->get(bad).status, 404) << bad;
}

TEST_F(Foundation, ASecondServiceCannotTakeAPortInUse) {
  TempDir dir;
  ServiceProcess second(STANDIN_EXECUTABLE,
                        {"--db", dir.file("other.sqlite3"), "--port", std::to_string(SharedService::get().port())});
  // start throws when the port is taken, and the running service keeps answering.
  EXPECT_THROW(second.start(), std::runtime_error);
  EXPECT_EQ(user->get("/auth/me").status, 200);
}

TEST_F(Foundation, DataSurvivesRestart) {
  const Answer before = user->get("/auth/me");
  SharedService::get().restart();
  // The anonymous client is rebuilt on the port the restarted service reports.
  anon = std::make_unique<ApiClient>(SharedService::get().port());
  set_clock(kDefaultNow);  // the clock is process state, the token is not
  ApiClient again(SharedService::get().port());
  again.set_token(user->token());
  // The old token still works after the restart, so tokens outlast the process, and the account
  // reads the same.
  const Answer after = again.get("/auth/me");
  ASSERT_EQ(after.status, 200) << after.text;
  EXPECT_EQ(after.body, before.body);
}

}  // namespace
}  // namespace standin_test
