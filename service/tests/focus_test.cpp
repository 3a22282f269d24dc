// Focus sessions: bodies, derived titles, days by the service's zone, windows.
#include "contract.h"

namespace standin_test {
namespace {

class Focus : public ContractTest {
 protected:
  // Builds a valid session body: 25 planned minutes, 1500 seconds (exactly 25 × 60), a UTC start
  // and no target, so each case sends only the members it changes.
  json session(json extra = json::object()) {
    json body = {{"planned_minutes", 25},
                 {"actual_seconds", 1500},
                 {"started_at", "2025-03-12T02:00:00.000Z"},
                 {"completed", true},
                 {"sound", nullptr}};
    // update replaces top-level keys, so a member in extra overrides its default and the others
    // stay.
    body.update(extra);
    return body;
  }
};

TEST_F(Focus, TitleComesFromTheTarget) {
  const std::string habit = create_habit({{"frequency_type", "daily"}, {"target_count", 1}}, "冥想", "mindfulness");
  const std::string plan = user->post("/plans", {{"title", "写方案"}}).body["id"];
  struct Case {
    json target;
    std::string title;
  };
  // A habit target takes the habit's name, a plan its title, a free title loses its outer spaces,
  // and no target falls back to a fixed default. The plan id goes out as a number although the
  // service answered it as a string.
  const std::vector<Case> cases = {{{{"habit_id", habit}}, "冥想"},
                                   {{{"plan_id", std::stoi(plan)}}, "写方案"},
                                   {{{"title", " 看论文 "}}, "看论文"},
                                   {json::object(), "自由专注"}};
  for (const auto& c : cases) {
    const Answer a = user->post("/focus-sessions", session(c.target));
    ASSERT_EQ(a.status, 201) << a.text;
    EXPECT_EQ(a.body["title"], c.title);
    // The start comes back exactly as sent, milliseconds included.
    EXPECT_EQ(a.body["started_at"], "2025-03-12T02:00:00.000Z");
    EXPECT_EQ(a.body["planned_minutes"], 25);
  }
}

TEST_F(Focus, InvalidBodiesAreRefusedAndChangeNothing) {
  const std::string habit = create_habit({{"frequency_type", "daily"}, {"target_count", 1}});
  struct Case {
    json extra;
    std::string field;
  };
  // Minutes below 5, above 180 or fractional are refused; seconds may not pass planned minutes ×
  // 60 = 1500 or drop below zero. A habit plus a title is two targets and is refused on the title.
  const std::vector<Case> cases = {
      {{{"planned_minutes", 4}}, "planned_minutes"},
      {{{"planned_minutes", 181}}, "planned_minutes"},
      {{{"planned_minutes", 25.5}}, "planned_minutes"},
      {{{"actual_seconds", 1501}}, "actual_seconds"},
      {{{"actual_seconds", -1}}, "actual_seconds"},
      {{{"started_at", "2025-03-12"}}, "started_at"},
      {{{"started_at", "yesterday"}}, "started_at"},
      {{{"completed", nullptr}}, "completed"},
      {{{"habit_id", habit}, {"title", "两个目标"}}, "title"},
      {{{"habit_id", "999"}}, "habit_id"},
      {{{"plan_id", "x"}}, "plan_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra.dump());
    expect_invalid(user->post("/focus-sessions", session(c.extra)), c.field);
  }
  // None of the refused bodies left a session on that day.
  EXPECT_EQ(user->get("/focus-sessions?start=2025-03-12&end=2025-03-12").body["items"].size(), 0u);
}

TEST_F(Focus, ListByLocalDayWithTotalsAndWindowLimit) {
  // 17:30 UTC on the 11th is 01:30 on the 12th in Shanghai.
  user->post("/focus-sessions", session({{"started_at", "2025-03-11T17:30:00Z"}, {"actual_seconds", 600}}));
  // 09:00 at +08:00 is 01:00 UTC on the 12th; the session on the 10th lies outside the asked day.
  user->post("/focus-sessions", session({{"started_at", "2025-03-12T09:00:00+08:00"}, {"actual_seconds", 930}}));
  user->post("/focus-sessions", session({{"started_at", "2025-03-10T12:00:00Z"}}));
  Answer a = user->get("/focus-sessions?start=2025-03-12&end=2025-03-12");
  ASSERT_EQ(a.status, 200) << a.text;
  ASSERT_EQ(a.body["items"].size(), 2u);
  // 600 + 930 s is 25.5 minutes, reported as 26.
  EXPECT_EQ(a.body["total_minutes"], 26);  // 1530 s
  EXPECT_EQ(a.body["items"][0]["started_at"], "2025-03-11T17:30:00.000Z");
  // Starts are answered in UTC with milliseconds, whatever offset they were sent with.
  EXPECT_EQ(a.body["items"][1]["started_at"], "2025-03-12T01:00:00.000Z");

  EXPECT_EQ(user->get("/focus-sessions?start=2025-01-09&end=2025-03-11").status, 200);  // 62 days
  // 2025-01-08 to 2025-03-11 spans 63 days, one past the accepted span.
  EXPECT_EQ(user->get("/focus-sessions?start=2025-01-08&end=2025-03-11").status, 422);
  // The admin sees none of the user's sessions.
  EXPECT_EQ(admin->get("/focus-sessions?start=2025-03-12&end=2025-03-12").body["items"].size(), 0u);
}

}  // namespace
}  // namespace standin_test
