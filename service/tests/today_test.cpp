// The day's dashboard.
#include "contract.h"

namespace standin_test {
namespace {

class Today : public ContractTest {};

TEST_F(Today, CountsHabitsPlansNotesAndFocusOfTheServiceDay) {
  const json daily = {{"frequency_type", "daily"}, {"target_count", 1}, {"effective_from", "2025-03-01"}};
  const json mondays = {
      {"frequency_type", "weekly"}, {"target_count", 1}, {"days_of_week", {1}}, {"effective_from", "2025-03-01"}};
  const std::string done_habit = create_habit(daily, "喝水", "health");
  const std::string open_habit = create_habit(daily, "读书");
  const std::string monday_habit = create_habit(mondays, "周一复盘");
  const std::string paused = create_habit(daily, "暂停的");
  user->patch("/habits/" + paused, {{"active", false}});
  user->post("/habits/" + done_habit + "/check-ins", {{"value", 1}, {"mood", 4}});
  // The Monday-only habit is checked in on a Wednesday. It counts as done today but not as
  // required.
  user->post("/habits/" + monday_habit + "/check-ins", {{"value", 1}, {"mood", 4}});  // done, not asked

  const std::string done_plan = user->post("/plans", {{"title", "已做"}}).body["id"];
  user->patch("/plans/" + done_plan, {{"done", true}});
  user->post("/plans", {{"title", "未做"}});
  user->post("/plans", {{"title", "明天"}, {"plan_date", "2025-03-13"}});
  user->post("/plans", {{"title", "逾期"}, {"plan_date", "2025-03-01"}});
  const std::string old_done = user->post("/plans", {{"title", "过去已做"}, {"plan_date", "2025-03-02"}}).body["id"];
  user->patch("/plans/" + old_done, {{"done", true}});

  for (int i = 0; i < 6; ++i) user->post("/notes", {{"content", "今天 " + std::to_string(i)}});
  user->post("/notes", {{"content", "昨天"}, {"note_date", "2025-03-11"}});

  const json focus = {{"planned_minutes", 25}, {"actual_seconds", 1500}, {"completed", true}};
  json f = focus;
  // The service zone is eight hours ahead of UTC. So 17:00Z the day before is 01:00 today, 03:00Z
  // today is 11:00 today, and the third session falls on yesterday.
  f["started_at"] = "2025-03-11T17:00:00Z";  // 01:00 today in Shanghai
  user->post("/focus-sessions", f);
  f["started_at"] = "2025-03-12T03:00:00Z";
  f["completed"] = false;
  f["actual_seconds"] = 300;
  user->post("/focus-sessions", f);
  f["started_at"] = "2025-03-11T03:00:00Z";  // yesterday
  user->post("/focus-sessions", f);

  const Answer a = user->get("/today");
  ASSERT_EQ(a.status, 200) << a.text;
  const json& v = a.body;
  EXPECT_EQ(v["today"], "2025-03-12");
  ASSERT_EQ(v["items"].size(), 3u) << "the paused habit is left out";
  // Required are the two active daily habits, of which one is checked in. The paused habit is left
  // out, and the Monday-only habit is listed but not required.
  EXPECT_EQ(v["required_count"], 2);
  EXPECT_EQ(v["done_count"], 1);
  EXPECT_EQ(v["items"][2]["required_today"], false);
  EXPECT_EQ(v["items"][2]["done_today"], true);
  EXPECT_EQ(v["items"][0]["habit"]["streak"]["current_streak"], 1);
  EXPECT_EQ(v["items"][1]["current_value"], nullptr);
  // Only today's two plans count, one of them done. Overdue lists only unfinished plans from past
  // days, so the old done plan is left out.
  EXPECT_EQ(v["plans_total_count"], 2);
  EXPECT_EQ(v["plans_done_count"], 1);
  ASSERT_EQ(v["overdue_plans"].size(), 1u);
  EXPECT_EQ(v["overdue_plans"][0]["title"], "逾期");
  // All six of today's notes are counted, but only five are listed, newest first. Yesterday's note
  // is in neither.
  EXPECT_EQ(v["notes_today_count"], 6);
  EXPECT_EQ(v["notes"].size(), 5u);
  EXPECT_EQ(v["notes"][0]["content"], "今天 5") << "most recent first";
  // Both of today's sessions count, but only one is completed. Minutes are 1500 + 300 seconds =
  // 30.
  EXPECT_EQ(v["focus_today_count"], 2);
  EXPECT_EQ(v["focus_today_completed"], 1);
  EXPECT_EQ(v["focus_today_minutes"], 30);

  EXPECT_EQ(admin->get("/today").body["items"].size(), 0u);
}

TEST_F(Today, DayFollowsTheServiceZone) {
  // At the same instant, Shanghai is already past midnight, while New York, behind UTC, is still
  // on the same calendar day.
  set_clock("2025-03-12T17:00:00Z", "Asia/Shanghai");
  EXPECT_EQ(user->get("/today").body["today"], "2025-03-13");
  set_clock("2025-03-12T17:00:00Z", "America/New_York");
  EXPECT_EQ(user->get("/today").body["today"], "2025-03-12");
}

}  // namespace
}  // namespace standin_test
