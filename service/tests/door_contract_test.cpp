// The service's HTTP door as clients meet it: malformed framing is a 400 that
// changes nothing, a body without a valid token (however its path is
// written) or larger than its route takes is refused before it is sent, a
// chunked upload stops at the body limit, ranges apply to files alone and a
// known path asked with another method is a 405.
#include "contract.h"
#include "raw_client.h"

namespace standin_test {
namespace {

class Door : public ContractTest {
 protected:
  std::string notes_head(const std::string& token, const std::string& framing) const {
    return "POST /api/v1/notes HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
           (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") + framing + "\r\n";
  }
  size_t note_count() { return user->get("/notes").body["total_count"].get<size_t>(); }
};

const std::string kNote = R"({"content":"门","title":null,"mood":null,"note_date":null})";

TEST_F(Door, MalformedHeadsAre400AndCreateNothing) {
  const size_t before = note_count();
  const std::string length = "Content-Length: " + std::to_string(kNote.size()) + "\r\n";
  const std::vector<std::string> framings = {
      "X-Line-Without-Colon\r\n" + length,
      length + "Content-Length: 3\r\n",
      "Content-Length: abc\r\n",
  };
  for (const auto& framing : framings) {
    SCOPED_TRACE(framing);
    RawClient client(SharedService::get().port());
    client.send_text(notes_head(user->token(), framing) + kNote);
    const auto answer = client.read_answer();
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(json::parse(answer.body, nullptr, false)["detail"], "请求格式不正确");
  }
  EXPECT_EQ(note_count(), before);
  // The same note, framed soundly, is created.
  RawClient client(SharedService::get().port());
  client.send_text(notes_head(user->token(), framings[0].substr(framings[0].find("Content-Length"))) + kNote);
  EXPECT_EQ(client.read_answer().status, 201);
}

TEST_F(Door, ABodyWithoutAValidTokenIsRefusedBeforeItIsSent) {
  // A text body any web page may send without asking first; none of it is
  // sent, however the path is spelt.
  const std::vector<std::string> tokens = {"", "no-such-token"};
  for (const std::string path : {"/api/v1/notes", "/api/v1/note%73", "/api/v1/%6eotes"}) {
    for (const auto& token : tokens) {
      SCOPED_TRACE(path + " " + token);
      RawClient client(SharedService::get().port());
      client.send_text("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n" +
                       (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") +
                       "Origin: orvane://localhost\r\nContent-Length: 800000\r\n\r\n");
      const auto answer = client.read_answer();
      EXPECT_EQ(answer.status, 401);
      EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: orvane://localhost"), std::string::npos);
      EXPECT_TRUE(client.closed_by_server());
    }
  }
  // The encoded path reaches the same route once a token is given.
  RawClient encoded(SharedService::get().port());
  encoded.send_text(notes_head(user->token(), "Content-Length: " + std::to_string(kNote.size()) + "\r\n")
                        .replace(5, 13, "/api/v1/note%73") +
                    kNote);
  EXPECT_EQ(encoded.read_answer().status, 201);
  // An administrator route refuses a signed-in user's body the same way.
  RawClient client(SharedService::get().port());
  client.send_text("POST /api/v1/admin/templates HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + user->token() +
                   "\r\nContent-Length: 8000000\r\n\r\n");
  EXPECT_EQ(client.read_answer().status, 403);
}

TEST_F(Door, AChunkedUploadIsRefusedOnceItPassesTheBodyLimit) {
  RawClient client(SharedService::get().port());
  client.send_text(notes_head(user->token(), "Transfer-Encoding: chunked\r\n"));
  const std::string mib = "100000\r\n" + std::string(0x100000, '[') + "\r\n";
  size_t sent = 0;
  while (!client.answer_waiting() && client.send_text(mib)) ++sent;
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(json::parse(answer.body, nullptr, false)["detail"], "请求体过大");
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_LT(sent, 300u);  // refused while the client was still sending
}

TEST_F(Door, EachRouteTakesABodyOfTheSizeItNeeds) {
  const auto sign_in_head = [](size_t length) {
    return "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
  };
  // Sign-in takes a few kilobytes, refused on the head; a note some text.
  const std::vector<std::pair<std::string, int>> heads = {
      {sign_in_head(100000), 413},
      {notes_head(user->token(), "Content-Length: 2000000\r\n"), 413},
  };
  for (const auto& [head, status] : heads) {
    RawClient client(SharedService::get().port());
    client.send_text(head);
    EXPECT_EQ(client.read_answer().status, status) << head;
    EXPECT_TRUE(client.closed_by_server());
  }
  // Nesting is bounded before the value is built, within any limit.
  const std::string deep = std::string(3000, '[') + std::string(3000, ']');
  RawClient client(SharedService::get().port());
  client.send_text(sign_in_head(deep.size()) + deep);
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 422);
  EXPECT_NE(answer.body.find("请求体嵌套过深"), std::string::npos) << answer.body;
  // A sound sign-in is taken as before.
  ApiClient again(SharedService::get().port());
  again.sign_in("demo", kUserPassword);
  EXPECT_EQ(again.get("/auth/me").status, 200);
}

TEST_F(Door, ASoundOverItsLimitIsRefusedOnItsHead) {
  for (const char* path : {"/api/v1/admin/ambient-sounds", "/api/v1/admin/ambient-sounds/1/file"}) {
    SCOPED_TRACE(path);
    RawClient client(SharedService::get().port());
    client.send_text(std::string("POST ") + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + admin->token() +
                     "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 22000000\r\n\r\n");
    const auto answer = client.read_answer();  // none of the body was sent
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(json::parse(answer.body, nullptr, false)["detail"], "音频文件不能超过 20MB");
    EXPECT_TRUE(client.closed_by_server());
  }
}

TEST_F(Door, APathThatTakesNoBodyRefusesOneOnItsHead) {
  const std::vector<std::string> heads = {
      "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n",
      "POST /releases/x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n",
      "POST /media/sounds/rain.mp3 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n",
      "GET /api/v1/today HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + user->token() +
          "\r\nContent-Length: 1000000\r\n\r\n",
  };
  for (const auto& head : heads) {
    SCOPED_TRACE(head);
    RawClient client(SharedService::get().port());
    client.send_text(head);  // none of the body follows
    EXPECT_EQ(client.read_answer().status, 413);
    EXPECT_TRUE(client.closed_by_server());
  }
  // Without a body, such a path is answered as before.
  RawClient empty(SharedService::get().port());
  empty.send_text("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(empty.read_answer().status, 404);
}

TEST_F(Door, ABodyOfTooManyValuesIs422AndCreatesNothing) {
  const size_t before = note_count();
  std::string many = R"({"content":"门","junk":[)";
  for (int i = 0; i < 100000; ++i) many += i ? ",{}" : "{}";
  many += "]}";
  RawClient client(SharedService::get().port());
  client.send_text(notes_head(user->token(), "Content-Length: " + std::to_string(many.size()) + "\r\n") + many);
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 422);
  EXPECT_NE(answer.body.find("请求体内容过多"), std::string::npos) << answer.body;
  EXPECT_EQ(note_count(), before);
}

TEST_F(Door, RangesApplyToFilesAlone) {
  const auto releases = std::filesystem::path(SharedService::get().db_path()).parent_path() / "releases";
  std::filesystem::create_directories(releases);
  std::ofstream(releases / "Orvane_0.3.0_x64-setup.exe") << "installer bytes";
  const auto get = [](const std::string& path, const std::string& fields) {
    RawClient client(SharedService::get().port());
    client.send_text("GET " + path + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n");
    return client.read_answer();
  };
  const auto today = get("/api/v1/today", "Authorization: Bearer " + user->token() + "\r\nRange: bytes=0-3\r\n");
  EXPECT_EQ(today.status, 200);
  EXPECT_EQ(today.head.find("Content-Range"), std::string::npos) << today.head;
  EXPECT_TRUE(json::parse(today.body, nullptr, false).is_object()) << today.body;
  const auto part = get("/releases/Orvane_0.3.0_x64-setup.exe", "Range: bytes=-5\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "bytes");
  std::string many = "Range: bytes=0-";
  for (int i = 0; i < 1000; ++i) many += ",0-";
  EXPECT_EQ(get("/releases/Orvane_0.3.0_x64-setup.exe", many + "\r\n").status, 416);
}

TEST_F(Door, AKnownPathAskedWithAnotherMethodIs405) {
  RawClient client(SharedService::get().port());
  client.send_text("DELETE /api/v1/today HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + user->token() + "\r\n\r\n");
  const auto answer = client.read_answer();
  EXPECT_EQ(answer.status, 405);
  EXPECT_NE(answer.head.find("Allow: GET, HEAD, OPTIONS"), std::string::npos) << answer.head;
  EXPECT_EQ(json::parse(answer.body, nullptr, false)["detail"], "接口不支持该请求方法");
  EXPECT_EQ(user->del("/no-such-thing").status, 404);
}

}  // namespace
}  // namespace standin_test
