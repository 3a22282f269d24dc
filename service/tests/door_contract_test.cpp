// The service's HTTP door as clients meet it: malformed framing is a 400 that
// changes nothing, a body without a valid token is refused before it is
// sent, and a chunked upload stops at the body limit.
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
  // A text body any web page may send without asking first; none of it is sent.
  const std::vector<std::string> tokens = {"", "no-such-token"};
  for (const auto& token : tokens) {
    RawClient client(SharedService::get().port());
    client.send_text("POST /api/v1/notes HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n" +
                     (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") +
                     "Origin: orvane://localhost\r\nContent-Length: 8000000\r\n\r\n");
    const auto answer = client.read_answer();
    EXPECT_EQ(answer.status, 401) << token;
    EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: orvane://localhost"), std::string::npos);
    EXPECT_TRUE(client.closed_by_server());
  }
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

}  // namespace
}  // namespace standin_test
