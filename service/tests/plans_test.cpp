// Plans: bodies, partial changes, windows and ownership.
#include "contract.h"
#include "json_util.h"

namespace standin_test {
namespace {

class Plans : public ContractTest {
 protected:
  // Checks the 201 with EXPECT rather than ASSERT, so a failed create lets the test go on, and it
  // then receives the error body, which has no "id".
  json create(json body) {
    const Answer a = user->post("/plans", body);
    EXPECT_EQ(a.status, 201) << a.text;
    return a.body;
  }
  // Fetches a single plan without checking the status, so a missing plan gives back the error body
  // rather than failing here.
  json plan(const std::string& id) { return user->get("/plans/" + id).body; }
};

TEST_F(Plans, CreateChoosesTodayAndAppendsWithinTheDay) {
  const json first = create({{"title", "\u00A0写周报 \u2003"},
                             {"note", nullptr},
                             {"importance", 3},
                             {"urgency", nullptr},
                             {"color", "#E5A50A"}});
  EXPECT_EQ(first["title"], "写周报");
  EXPECT_EQ(first["plan_date"], "2025-03-12");
  EXPECT_EQ(first["done"], false);
  EXPECT_EQ(first["in_progress"], false);
  EXPECT_EQ(first["importance"], 3);
  EXPECT_EQ(first["urgency"], nullptr);
  EXPECT_TRUE(first["id"].is_string());
  // The note holds only Unicode blanks, including a byte-order mark, so it must be stored as null.
  // Because this plan goes on the same day as the first, its sort_order must come after the first
  // one's.
  const json second = create({{"title", "买菜"}, {"note", " \u00A0\u2003\uFEFF"}, {"plan_date", "2025-03-12"}});
  EXPECT_EQ(second["note"], nullptr) << "a blank note is stored as null";
  EXPECT_GT(second["sort_order"].get<int>(), first["sort_order"].get<int>());
  EXPECT_EQ(plan(first["id"])["title"], "写周报");
}

TEST_F(Plans, InvalidBodiesAreRefusedAndChangeNothing) {
  struct Case {
    json body;
    std::string field;
  };
  // Each case pairs a refused body with the field the 422 must name. For example, a 101-character
  // title or a 501-character note is over its limit, month 13 is not a date, and "G" is not a hex
  // digit.
  const std::vector<Case> cases = {
      {{{"note", "x"}}, "title"},
      {{{"title", ""}}, "title"},
      {{{"title", std::string(101, 'a')}}, "title"},
      {{{"title", "a"}, {"note", std::string(501, 'b')}}, "note"},
      {{{"title", "a"}, {"plan_date", "2025-13-01"}}, "plan_date"},
      {{{"title", "a"}, {"plan_date", ""}}, "plan_date"},
      {{{"title", "a"}, {"importance", 4}}, "importance"},
      {{{"title", "a"}, {"urgency", "高"}}, "urgency"},
      {{{"title", "a"}, {"color", "#12345G"}}, "color"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    expect_invalid(user->post("/plans", c.body), c.field);
  }
  // Nothing from the refused posts may have been stored.
  EXPECT_EQ(user->get("/plans").body["items"].size(), 0u);

  const std::string id = create({{"title", "读书"}})["id"];
  const std::vector<Case> changes = {
      {{{"title", " "}}, "title"},        {{{"done", "yes"}}, "done"},
      {{{"started", 1}}, "started"},      {{{"mood", 0}}, "mood"},
      {{{"plan_date", ""}}, "plan_date"}, {{{"summary", std::string(501, 's')}}, "summary"},
      {{{"progress", 7}}, "progress"},    {{{"done", true}, {"mood", 9}}, "mood"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.body.dump());
    expect_invalid(user->patch("/plans/" + id, c.body), c.field);
  }
  const json unchanged = plan(id);
  EXPECT_EQ(unchanged["title"], "读书");
  EXPECT_EQ(unchanged["done"], false) << "a refused change applies none of its members";
}

TEST_F(Plans, PartialChangesStartCompleteAndUndo) {
  const std::string id = create({{"title", "跑 5 公里"}, {"importance", 2}})["id"];
  // The request member "started" is answered as "in_progress".
  json p = user->patch("/plans/" + id, {{"started", true}}).body;
  EXPECT_EQ(p["in_progress"], true);
  EXPECT_EQ(p["importance"], 2) << "members left out stay";
  // Progress text is trimmed like titles are.
  p = user->patch("/plans/" + id, {{"progress", " 跑了 3 公里 "}}).body;
  EXPECT_EQ(p["progress"], "跑了 3 公里");
  EXPECT_EQ(p["in_progress"], true);

  p = user->patch("/plans/" + id, {{"done", true}, {"mood", 5}, {"summary", "很顺"}}).body;
  EXPECT_EQ(p["done"], true);
  EXPECT_EQ(p["in_progress"], false) << "completing clears the in-progress mark";
  EXPECT_EQ(p["mood"], 5);

  p = user->patch("/plans/" + id, {{"done", false}}).body;
  EXPECT_EQ(p["done"], false);
  EXPECT_EQ(p["mood"], 5) << "undoing keeps mood and summary";
  EXPECT_EQ(p["summary"], "很顺");

  // Sets the plan in progress again, so the next change visibly clears it. That change also shows
  // that an explicit null clears importance.
  p = user->patch("/plans/" + id, {{"started", true}}).body;
  p = user->patch("/plans/" + id, {{"started", false}, {"importance", nullptr}, {"color", "#3E7C6B"}}).body;
  EXPECT_EQ(p["in_progress"], false);
  EXPECT_EQ(p["importance"], nullptr);
  EXPECT_EQ(p["color"], "#3E7C6B");
}

TEST_F(Plans, MovingADayAppendsToThatDay) {
  // The plan to be moved starts on an earlier day, and another plan already sits on the target
  // day, so after the move it must sort after that plan.
  const std::string moved = create({{"title", "a"}, {"plan_date", "2025-03-10"}})["id"];
  create({{"title", "b"}, {"plan_date", "2025-03-12"}});
  const json p = user->patch("/plans/" + moved, {{"plan_date", "2025-03-12"}}).body;
  EXPECT_EQ(p["plan_date"], "2025-03-12");
  // A window whose start equals its end covers exactly one day.
  const json items = user->get("/plans?start=2025-03-12&end=2025-03-12").body["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]["id"], moved) << "the moved plan comes last on its new day";
}

TEST_F(Plans, ListWindowsAndOpenPlans) {
  // The plans in January and May fall outside the window used below. They still count for the
  // default window and for the open list.
  for (const char* day : {"2025-01-10", "2025-03-01", "2025-03-12", "2025-05-12"})
    create({{"title", std::string("on ") + day}, {"plan_date", day}});
  const std::string done = create({{"title", "done"}, {"plan_date", "2025-03-02"}})["id"];
  user->patch("/plans/" + done, {{"done", true}});

  // The window holds the first and second of March (the second is done, and done plans are still
  // listed) and the 12th. Items come ordered by date.
  Answer a = user->get("/plans?start=2025-03-01&end=2025-05-01");  // 62 days
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["today"], "2025-03-12");
  ASSERT_EQ(a.body["items"].size(), 3u);
  EXPECT_EQ(a.body["items"][0]["plan_date"], "2025-03-01");
  EXPECT_EQ(a.body["items"][2]["plan_date"], "2025-03-12");

  // Refused windows: one day longer than 62, an end before the start, and an end that is not a
  // date.
  for (const char* bad : {"/plans?start=2025-03-01&end=2025-05-02", "/plans?start=2025-03-05&end=2025-03-01",
                          "/plans?start=2025-03-01&end=tomorrow"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(user->get(bad).status, 422);
  }
  // With only an end given, the window runs back 62 days: 12 days of March, 28 of February and 22
  // of January. That reaches the plan on the 10th, so 4 of the 5 plans are listed.
  EXPECT_EQ(user->get("/plans?end=2025-03-12").body["items"].size(), 4u) << "62 days ending at end: from 01-10";

  // Open means not done: 5 plans were created and 1 was marked done.
  const json open = user->get("/plans/open").body;
  EXPECT_EQ(open["items"].size(), 4u);
  for (const auto& p : open["items"]) EXPECT_EQ(p["done"], false);
}

TEST_F(Plans, ListsWrittenAsTextKeepEveryCharacter) {
  // Plan lists are written as JSON text by hand: every character that needs an
  // escape must come back as it was sent.
  const std::vector<std::string> notes = {
      "说 \"好\"", "C:\\路径\\", "第一行\r\n第二行", "a\tb", "😀 ✓ «»",
  };
  // No plan_date is given, so every note lands on today. It is then read back through the
  // dashboard, the open list and a single fetch, in creation order.
  for (const auto& note : notes) create({{"title", "转义"}, {"note", note}});
  const json today = user->get("/today").body;
  const json open = user->get("/plans/open").body;
  ASSERT_EQ(today["plans"].size(), notes.size());
  ASSERT_EQ(open["items"].size(), notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(notes[i]);
    EXPECT_EQ(today["plans"][i]["note"], notes[i]);
    EXPECT_EQ(open["items"][i]["note"], notes[i]);
    EXPECT_EQ(plan(today["plans"][i]["id"])["note"], notes[i]);
  }
  // Control characters no longer get in, but texts stored before may hold them.
  for (const std::string text : {"a\x07b\x1f\x7f"
                                 "c",
                                 "\x01"}) {
    // The literal just above is split so that "c" is not swallowed into the greedy \x7f hex
    // escape. The hand-written JSON string must parse back to the exact bytes, including BEL, 0x1F
    // and DEL.
    std::string written;
    standin::append_json_string(written, text);
    EXPECT_EQ(json::parse(written), text);
  }
}

// Another user's plan answers 404, not 403, for reads, changes and deletes alike. A malformed id
// also answers 404, and the owner's delete answers 204 and leaves nothing to fetch.
TEST_F(Plans, OtherUsersPlansAreNotFound) {
  const std::string id = create({{"title", "私事"}})["id"];
  EXPECT_EQ(admin->get("/plans/" + id).status, 404);
  EXPECT_EQ(admin->patch("/plans/" + id, {{"done", true}}).status, 404);
  EXPECT_EQ(admin->del("/plans/" + id).status, 404);
  EXPECT_EQ(admin->get("/plans").body["items"].size(), 0u);
  EXPECT_EQ(user->get("/plans/abc").status, 404);
  EXPECT_EQ(user->del("/plans/" + id).status, 204);
  EXPECT_EQ(user->get("/plans/" + id).status, 404);
}

TEST_F(Plans, SurviveARestart) {
  const std::string id = create({{"title", "持久"}, {"note", "备注"}})["id"];
  // After the restart the port can differ, because the service is started with port 0. So the
  // anonymous client is rebuilt, the fixed clock is set again, and the old token is reused on a
  // fresh client.
  SharedService::get().restart();
  anon = std::make_unique<ApiClient>(SharedService::get().port());
  set_clock(kDefaultNow);
  ApiClient again(SharedService::get().port());
  again.set_token(user->token());
  const Answer a = again.get("/plans/" + id);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["title"], "持久");
  EXPECT_EQ(a.body["note"], "备注");
}

}  // namespace
}  // namespace standin_test
