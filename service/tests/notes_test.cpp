// Notes: derived title, word count and time of day; ranges and recent days.
#include "contract.h"

namespace standin_test {
namespace {

// Reuses the ContractTest fixture, which supplies the user and admin clients and expect_invalid.
class Notes : public ContractTest {};

TEST_F(Notes, ServiceDerivesTitleWordCountAndTime) {
  Answer a = user->post(
      "/notes", {{"content", "  你好，world!\n第二行 "}, {"title", nullptr}, {"mood", 4}, {"note_date", nullptr}});
  ASSERT_EQ(a.status, 201) << a.text;
  // Leading and trailing spaces are trimmed, and the title is the first line of the trimmed
  // content.
  EXPECT_EQ(a.body["content"], "你好，world!\n第二行");
  EXPECT_EQ(a.body["title"], "你好，world!");
  EXPECT_EQ(a.body["title_auto"], true);
  EXPECT_EQ(a.body["word_count"], 8);  // 你 好 ， world ! 第 二 行
  EXPECT_EQ(a.body["note_date"], "2025-03-12");
  EXPECT_EQ(a.body["time_hhmm"], "12:00");  // Shanghai time of the fixed clock
  const std::string id = a.body["id"];

  // An explicit title switches title_auto off. Moving note_date leaves time_hhmm unchanged.
  a = user->patch(
      "/notes/" + id,
      {{"content", "3.14 🙂\uFE0F"}, {"title", "圆周率"}, {"mood", nullptr}, {"note_date", "2025-03-10"}});
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["title"], "圆周率");
  EXPECT_EQ(a.body["title_auto"], false);
  EXPECT_EQ(a.body["word_count"], 5);  // 3 . 14, the emoji, the variation selector
  EXPECT_EQ(a.body["mood"], nullptr);
  EXPECT_EQ(a.body["time_hhmm"], "12:00");

  std::string long_line;
  // Each "长" is 3 bytes in UTF-8, so 60 of them are 180 bytes and substr(0, 150) is exactly the
  // first 50 characters.
  for (int i = 0; i < 60; ++i) long_line += "长";
  a = user->post("/notes", {{"content", long_line}, {"title", nullptr}, {"mood", nullptr}, {"note_date", nullptr}});
  EXPECT_EQ(a.body["title"], std::string(long_line.substr(0, 50 * 3)) + "…");  // the first 50, as the form says
}

TEST_F(Notes, InvalidBodiesAreRefusedAndChangeNothing) {
  std::string long_content;
  // 10001 characters is one over the content limit that the final post shows is accepted.
  for (int i = 0; i < 10001; ++i) long_content += "字";
  struct Case {
    json body;
    std::string field;
  };
  const std::vector<Case> cases = {
      {{{"content", "   "}}, "content"},
      {{{"content", long_content}}, "content"},
      {{{"content", "x"}, {"title", std::string(101, 't')}}, "title"},
      {{{"content", "x"}, {"mood", 0}}, "mood"},
      {{{"content", "x"}, {"mood", "3"}}, "mood"},
      {{{"content", "x"}, {"note_date", "2025-02-29"}}, "note_date"},
  };
  for (const auto& c : cases) {
    // Traces are cut to 80 bytes so the 10001-character body does not flood the output. The cut
    // may split a character, but only in the trace.
    SCOPED_TRACE(c.body.dump().substr(0, 80));
    expect_invalid(user->post("/notes", c.body), c.field);
  }
  // Refused bodies leave no note behind.
  EXPECT_EQ(user->get("/notes?days=30").body["total_count"], 0);
  long_content.resize(long_content.size() - 3);  // exactly 10000 code points
  EXPECT_EQ(user->post("/notes", {{"content", long_content}}).status, 201);
}

TEST_F(Notes, RecentDaysAndRanges) {
  // March 12 is posted twice, so one day can hold two notes.
  for (const char* day : {"2025-03-12", "2025-03-12", "2025-03-06", "2025-03-05", "2025-01-01"})
    ASSERT_EQ(user->post("/notes", {{"content", day}, {"note_date", day}}).status, 201);
  Answer a = user->get("/notes?days=7");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body["today"], "2025-03-12");
  EXPECT_EQ(a.body["total_count"], 5);
  // days=7 counts today back six days, 03-06 to 03-12: the two 03-12 notes and the 03-06 note,
  // newest first. 03-05 falls outside, while total_count still counts all 5.
  ASSERT_EQ(a.body["items"].size(), 3u);  // 03-06 .. 03-12
  EXPECT_EQ(a.body["items"][0]["note_date"], "2025-03-12");
  EXPECT_EQ(a.body["items"][2]["note_date"], "2025-03-06");

  // Both range ends are inclusive, so 01-01 and 03-05 give 2 items.
  a = user->get("/notes?start=2025-01-01&end=2025-03-05");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body["items"].size(), 2u);
  EXPECT_FALSE(a.body.contains("total_count"));
  for (const char* bad :
       {"/notes?days=0", "/notes?days=abc", "/notes?start=2025-03-01", "/notes?start=2025-03-05&end=2025-03-01"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(user->get(bad).status, 422);
  }

  const std::string id = a.body["items"][0]["id"];
  // Another account's note answers 404, as if it did not exist.
  EXPECT_EQ(admin->del("/notes/" + id).status, 404);
  EXPECT_EQ(user->del("/notes/" + id).status, 204);
  // 5 notes minus the deleted one leaves 4.
  EXPECT_EQ(user->get("/notes?days=365").body["total_count"], 4);
}

}  // namespace
}  // namespace standin_test
