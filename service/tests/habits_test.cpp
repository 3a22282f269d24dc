// Habits, schedules, check-ins and streaks.
#include <map>

#include "contract.h"
#include "dates.h"

namespace standin_test {
namespace {

class Habits : public ContractTest {
 protected:
  // The default start, 2025-03-01, falls before the fixture's today, so a habit made with it is
  // already running. The unit is optional and the target may be raised, for example 20 minutes.
  json daily(const std::string& from = "2025-03-01", int target = 1, json unit = nullptr) {
    return {{"frequency_type", "daily"}, {"target_count", target},   {"unit", unit},
            {"days_of_week", nullptr},   {"interval_days", nullptr}, {"effective_from", from}};
  }
  // Weekdays are numbered 1 to 7 from Monday: {1, 3, 5} is Monday, Wednesday and Friday, and 0 is
  // refused. The days may be sent in any order.
  json weekly(json days, const std::string& from = "2025-03-01") {
    return {{"frequency_type", "weekly"}, {"target_count", 1},        {"unit", nullptr},
            {"days_of_week", days},       {"interval_days", nullptr}, {"effective_from", from}};
  }
  // The start day has no default because it sets the phase. Every 3 days from 03-03 asks on 03-06,
  // 03-09 and 03-12.
  json every(int n, const std::string& from) {
    return {{"frequency_type", "interval"}, {"target_count", 1},  {"unit", nullptr},
            {"days_of_week", nullptr},      {"interval_days", n}, {"effective_from", from}};
  }
  // Signs in again in February 2026, where the pause cases are set (the
  // first sign-in's token has run out by then).
  void sign_in_in_february_2026() {
    // Wrapping the sign-in in on_day makes it happen while the clock reads 2026-02-02.
    on_day("2026-02-02", [&] { user->sign_in("demo", kUserPassword); });
  }
  // The habit's entry of GET /today.
  json today_item(const std::string& id) {
    // The status check does not stop the test, so a failed GET still falls through to the null
    // result below.
    const Answer day = user->get("/today");
    EXPECT_EQ(day.status, 200) << day.text;
    for (const auto& item : day.body["items"])
      if (item["habit"]["id"] == id) return item;
    return nullptr;
  }
};

TEST_F(Habits, CreateListChangeAndArchive) {
  const std::string id = create_habit(weekly({5, 1, 3}));
  json list = user->get("/habits").body;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["schedule"]["days_of_week"], json({1, 3, 5}));
  EXPECT_EQ(list[0]["schedule"]["interval_days"], nullptr);
  EXPECT_EQ(list[0]["category"], "reading");
  EXPECT_EQ(list[0]["streak"]["current_streak"], 0);

  ASSERT_EQ(
      user->patch("/habits/" + id, {{"name", " 精读 "}, {"icon", "📒"}, {"color", "#3E7C6B"}, {"active", false}}).status,
      200);
  list = user->get("/habits?include_inactive=true").body;
  EXPECT_EQ(list[0]["name"], "精读");
  EXPECT_EQ(list[0]["color"], "#3E7C6B");
  EXPECT_EQ(list[0]["active"], false);
  EXPECT_EQ(user->get("/habits?include_inactive=false").body.size(), 0u);
  EXPECT_EQ(today_item(id), nullptr) << "a paused habit takes no part in the day";

  // After a delete the habit is gone for its owner, and a later patch finds nothing (404).
  EXPECT_EQ(user->del("/habits/" + id).status, 204);
  EXPECT_EQ(user->get("/habits").body.size(), 0u);
  EXPECT_EQ(user->patch("/habits/" + id, {{"name", "x"}}).status, 404);
  EXPECT_EQ(admin->get("/habits").body.size(), 0u);
}

TEST_F(Habits, InvalidBodiesAreRefusedAndChangeNothing) {
  const json base = {{"name", "阅读"},   {"category", "reading"},  {"icon", "📖"},
                     {"color", nullptr}, {"template_id", nullptr}, {"schedule", daily()}};
  std::string emoji80;
  for (int i = 0; i < 80; ++i) emoji80 += "📖";
  struct Case {
    json patch;
    std::string field;
  };
  // Each case spoils one field and names the field the refusal must report. The cases cover an
  // empty, too long or non-text name, days that are empty, out of range or duplicated, intervals
  // of 0 and 366, a 21-character unit, an impossible date, and two start dates the service
  // rejects.
  const std::vector<Case> cases = {
      {{{"name", "   "}}, "name"},
      {{{"name", emoji80 + "📖"}}, "name"},
      {{{"name", 42}}, "name"},
      {{{"category", "sports"}}, "category"},
      {{{"color", "red"}}, "color"},
      {{{"template_id", "abc"}}, "template_id"},
      {{{"schedule", "daily"}}, "schedule"},
      {{{"schedule", {{"frequency_type", "monthly"}, {"target_count", 1}}}}, "frequency_type"},
      {{{"schedule", {{"frequency_type", "daily"}, {"target_count", 0}}}}, "target_count"},
      {{{"schedule", {{"frequency_type", "daily"}, {"target_count", 1.5}}}}, "target_count"},
      {{{"schedule",
         {{"frequency_type", "daily"}, {"target_count", 1}, {"unit", "一二三四五六七八九十一二三四五六七八九十一"}}}},
       "unit"},
      {{{"schedule", weekly(json::array())}}, "days_of_week"},
      {{{"schedule", weekly({0, 3})}}, "days_of_week"},
      {{{"schedule", weekly({2, 2})}}, "days_of_week"},
      {{{"schedule", every(0, "2025-03-01")}}, "interval_days"},
      {{{"schedule", every(366, "2025-03-01")}}, "interval_days"},
      {{{"schedule", daily("2025-02-30")}}, "effective_from"},
      {{{"schedule", daily("2014-01-01")}}, "effective_from"},
      {{{"schedule", daily("2026-04-01")}}, "effective_from"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch.dump());
    json body = base;
    // update replaces whole top-level keys, so a schedule case swaps in its own partial schedule
    // rather than merging with daily().
    body.update(c.patch);
    expect_invalid(user->post("/habits", body), c.field);
  }
  // None of the refused posts left a habit behind.
  EXPECT_EQ(user->get("/habits").body.size(), 0u);

  json ok_body = base;
  ok_body["name"] = emoji80;  // 80 code points (160 UTF-16 units) is allowed
  EXPECT_EQ(user->post("/habits", ok_body).status, 201);

  const std::string id = user->get("/habits").body[0]["id"];
  expect_invalid(user->patch("/habits/" + id, {{"active", "no"}}), "active");
  expect_invalid(user->put("/habits/" + id + "/schedule", weekly(nullptr)), "days_of_week");
  EXPECT_EQ(user->get("/habits").body[0]["active"], true);
  EXPECT_EQ(user->get("/habits").body[0]["schedule"]["frequency_type"], "daily");
  // An unparseable include_inactive flag is refused with 422 rather than read as false.
  EXPECT_EQ(user->get("/habits?include_inactive=maybe").status, 422);
}

// With a target of 20, a value of 10 leaves the day unmet and the streak at 0. The value is still
// reported as the day's current_value.
TEST_F(Habits, CheckInMeetsTargetUpsertsAndUndoes) {
  const std::string id = create_habit(daily("2025-03-01", 20, "分钟"));
  Answer a = user->post("/habits/" + id + "/check-ins", {{"value", 10}, {"mood", 2}, {"note", nullptr}});
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["check_in"]["target_met"], false);
  EXPECT_EQ(a.body["streak"]["current_streak"], 0);
  EXPECT_EQ(today_item(id)["done_today"], false);
  EXPECT_EQ(today_item(id)["current_value"], 10);

  // A second post on the same day replaces the first rather than adding to it. The stored value is
  // 20, not 30, and the note is trimmed.
  a = user->post("/habits/" + id + "/check-ins", {{"value", 20}, {"mood", 5}, {"note", "  读完一章 "}});
  EXPECT_EQ(a.body["check_in"],
            json({{"day", "2025-03-12"}, {"value", 20}, {"mood", 5}, {"note", "读完一章"}, {"target_met", true}}));
  EXPECT_EQ(a.body["streak"]["current_streak"], 1);
  const json item = today_item(id);
  EXPECT_EQ(item["done_today"], true);
  EXPECT_EQ(item["mood"], 5);
  EXPECT_EQ(item["note"], "读完一章");
  EXPECT_EQ(item["unit"], "分钟");
  EXPECT_EQ(item["target_count"], 20);

  std::string long_note(201, 'x');
  // Each of these is refused: a value sent as a string, mood 6, a negative value, and a
  // 201-character note.
  for (const json& bad : {json{{"value", "20"}, {"mood", 3}}, json{{"value", 20}, {"mood", 6}},
                          json{{"value", -1}, {"mood", 3}}, json{{"value", 20}, {"mood", 3}, {"note", long_note}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(user->post("/habits/" + id + "/check-ins", bad).status, 422);
  }
  EXPECT_EQ(today_item(id)["mood"], 5) << "a refused check-in changes nothing";

  // Undoing a day answers only the recomputed streak. The day must be written as zero-padded
  // YYYY-MM-DD, so 2025-3-12 gets 422.
  a = user->del("/habits/" + id + "/check-ins/2025-03-12");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body, json({{"streak", {{"current_streak", 0}}}}));
  EXPECT_EQ(today_item(id)["done_today"], false);
  EXPECT_EQ(today_item(id)["current_value"], nullptr);
  EXPECT_EQ(user->del("/habits/" + id + "/check-ins/2025-3-12").status, 422);
  EXPECT_EQ(user->post("/habits/999/check-ins", {{"value", 1}, {"mood", 3}}).status, 404);
  // Asking for another user's habit answers 404, the same as a missing one, rather than a refusal.
  EXPECT_EQ(admin->post("/habits/" + id + "/check-ins", {{"value", 1}, {"mood", 3}}).status, 404)
      << "another user's habit is not found";
}

struct StreakCase {
  std::string name;
  json schedule;                       // as created
  std::vector<std::string> check_ins;  // days before today, value 1
  bool required_today;
  int streak_before;  // today not yet checked in
  int streak_after;   // after today's check-in
};

// The cases trace out as follows. Daily: 03-08 is missing, so the run is 03-09 to 03-11, giving 3.
// Weekly Mon/Wed/Fri: the 05, 07 and 10 give 3. Weekly {1, 2}: today is not asked, so it stays 2.
// Every 4 days from 03-03: the days asked are 03-07, 03-11 and 03-15, so today is not one of them.
TEST_F(Habits, StreakAndRequiredTodayByCadence) {
  // Today is Wednesday 2025-03-12.
  const std::vector<StreakCase> cases = {
      {"daily, yesterday's gap breaks", daily(), {"2025-03-07", "2025-03-09", "2025-03-10", "2025-03-11"}, true, 3, 4},
      {"weekly Mon/Wed/Fri skips other days",
       weekly({1, 3, 5}),
       {"2025-03-05", "2025-03-07", "2025-03-10"},
       true,
       3,
       4},
      {"weekly, not asked today", weekly({1, 2}), {"2025-03-10", "2025-03-11"}, false, 2, 2},
      {"weekly, a missed Monday breaks", weekly({1, 5}), {"2025-03-07"}, false, 0, 0},
      {"every 3 days from 03-03", every(3, "2025-03-03"), {"2025-03-06", "2025-03-09"}, true, 2, 3},
      {"every 4 days from 03-03: 03-11 asked, today not",
       every(4, "2025-03-03"),
       {"2025-03-07", "2025-03-11"},
       false,
       2,
       2},
      {"not started yet", daily("2025-03-13"), {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = create_habit(c.schedule, c.name);
    for (const auto& day : c.check_ins) check_in_on(day, id);
    const json item = today_item(id);
    // A habit not yet checked in today does not break its streak: today counts as pending, not as
    // a miss.
    EXPECT_EQ(item["required_today"], c.required_today);
    EXPECT_EQ(item["habit"]["streak"]["current_streak"], c.streak_before);
    const Answer a = user->post("/habits/" + id + "/check-ins", {{"value", 1}, {"mood", 3}});
    EXPECT_EQ(a.body["streak"]["current_streak"], c.streak_after);
  }
}

struct LongRunCase {
  std::string name;
  json schedule;                         // from 2025-01-01
  json later_schedule;                   // null, or a schedule put on top
  std::map<std::string, double> values;  // check-in values that differ from 2 (0: no check-in)
  int streak_before;                     // today not yet checked in
};

// The expected runs trace out like this. A miss on 02-20 leaves 02-21 to 03-11, which is 8 + 11 =
// 19. A day of value 1 against target 2 on 01-15 leaves 16 + 28 + 11 = 55. In the Mon/Wed/Fri case
// only asked days count: 31 January days, 12 February days and 4 March days make 47.
TEST_F(Habits, LongRunsEndAtTheNewestMissOrUnmetDay) {
  // Check-ins of value 2 every day from 2025-01-01 to yesterday (70 days),
  // except where a case says otherwise; each case is then archived, so the
  // statistics' total streak (computed from all check-ins at once) is its own.
  json every_day = weekly({1, 2, 3, 4, 5, 6, 7}, "2025-01-01");
  json target_two_from_feb = daily("2025-02-01", 2);
  json mon_wed_fri_from_feb = weekly({1, 3, 5}, "2025-02-01");
  const std::vector<LongRunCase> cases = {
      {"daily, unbroken since it started", daily("2025-01-01"), nullptr, {}, 70},
      {"daily, a missing day", daily("2025-01-01"), nullptr, {{"2025-02-20", 0}}, 19},
      {"daily, a missing day just before yesterday", daily("2025-01-01"), nullptr, {{"2025-03-10", 0}}, 1},
      {"daily, a check-in below the target", daily("2025-01-01", 2), nullptr, {{"2025-01-15", 1}}, 55},
      {"every weekday, a missing day", every_day, nullptr, {{"2025-01-10", 0}}, 60},
      {"target raised from February: January still counts",
       daily("2025-01-01"),
       target_two_from_feb,
       {{"2025-01-05", 1}},
       70},
      {"target raised from February, not met on 02-10",
       daily("2025-01-01"),
       target_two_from_feb,
       {{"2025-02-10", 1}},
       29},
      {"target lowered from February: January's below the old one still breaks",
       daily("2025-01-01", 2),
       daily("2025-02-01"),
       {{"2025-01-20", 1}},
       50},
      {"fewer days from February: missed days no longer asked",
       daily("2025-01-01"),
       mon_wed_fri_from_feb,
       {{"2025-03-09", 0}, {"2025-02-04", 0}},
       47},
  };
  // The loop runs from first up to but not including today, which is 31 + 28 + 11 = 70 days.
  const standin::Day first = *standin::parse_day("2025-01-01"), today = *standin::parse_day("2025-03-12");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = create_habit(c.schedule, c.name);
    if (!c.later_schedule.is_null()) {
      ASSERT_EQ(user->put("/habits/" + id + "/schedule", c.later_schedule).status, 200);
    }
    for (standin::Day d = first; d < today; ++d) {
      const auto it = c.values.find(standin::day_text(d));
      // A value of 0 in a case means no check-in is posted for that day.
      const double value = it == c.values.end() ? 2 : it->second;
      if (value > 0) check_in_on(standin::day_text(d), id, value);
    }
    EXPECT_EQ(today_item(id)["habit"]["streak"]["current_streak"], c.streak_before);
    EXPECT_EQ(user->get("/stats?period=day&limit=1").body["summary"]["total_current_streak"], c.streak_before);
    const Answer a = user->post("/habits/" + id + "/check-ins", {{"value", 2}, {"mood", 3}});
    EXPECT_EQ(a.body["streak"]["current_streak"], c.streak_before + 1);
    ASSERT_EQ(user->del("/habits/" + id).status, 204);
  }
}

TEST_F(Habits, ScheduleChangeAppliesFromItsDay) {
  // Daily with target 1 until Sunday 03-09, then Wednesdays only with target 2.
  const std::string id = create_habit(daily("2025-03-01"));
  for (const char* day : {"2025-03-05", "2025-03-06", "2025-03-07", "2025-03-08"}) check_in_on(day, id);
  // Running the change under on_day("2025-03-09") makes its effective_from the current day.
  on_day("2025-03-09", [&] {
    json next = weekly({3}, "2025-03-09");
    next["target_count"] = 2;
    ASSERT_EQ(user->put("/habits/" + id + "/schedule", next).status, 200);
  });
  // Sunday to Tuesday are not asked any more: the run of four stands.
  json item = today_item(id);
  EXPECT_EQ(item["required_today"], true);
  EXPECT_EQ(item["target_count"], 2);
  EXPECT_EQ(item["habit"]["streak"]["current_streak"], 4);
  // The old check-ins were met against the old target; today's needs 2.
  Answer a = user->post("/habits/" + id + "/check-ins", {{"value", 1}, {"mood", 3}});
  EXPECT_EQ(a.body["check_in"]["target_met"], false);
  EXPECT_EQ(a.body["streak"]["current_streak"], 4);
  a = user->post("/habits/" + id + "/check-ins", {{"value", 2}, {"mood", 3}});
  EXPECT_EQ(a.body["check_in"]["target_met"], true);
  EXPECT_EQ(a.body["streak"]["current_streak"], 5);
  // A schedule sent again for the same day replaces that entry.
  ASSERT_EQ(user->put("/habits/" + id + "/schedule", daily("2025-03-12")).status, 200);
  EXPECT_EQ(user->get("/habits").body[0]["schedule"]["frequency_type"], "daily");
}

// Monday to Wednesday 2026-02-02..04 checked in, paused on Thursday: the week
// reads the same, and the streak goes on, once the habit is resumed.
TEST_F(Habits, ResumingKeepsThePausedDaysUnasked) {
  sign_in_in_february_2026();
  std::string id;
  on_day("2026-02-02", [&] { id = create_habit(daily("2026-02-02")); });
  for (const char* day : {"2026-02-02", "2026-02-03", "2026-02-04"}) check_in_on(day, id);
  // The pause starts on Thursday 02-05, the day the habit is set inactive.
  on_day("2026-02-05", [&] { ASSERT_EQ(user->patch("/habits/" + id, {{"active", false}}).status, 200); });
  const std::string first_week = "/stats?period=week&anchor=2026-02-08&limit=1";

  // The anchor 02-08 is the Sunday ending the week of 02-02. Only Monday to Wednesday are
  // required, and all three were done.
  on_day("2026-02-08", [&] {
    const json week = user->get(first_week).body["buckets"][0];
    EXPECT_EQ(week["rate"], 100.0);
    EXPECT_EQ(week["habits"][0]["required"], 3);
    EXPECT_EQ(user->get("/habits").body[0]["streak"]["current_streak"], 3);
  });

  // The check-in on Monday 02-09 makes the streak 4: Thursday to Sunday stay unasked after the
  // resume instead of counting as misses.
  on_day("2026-02-09", [&] {
    const Answer resumed = user->patch("/habits/" + id, {{"active", true}});
    ASSERT_EQ(resumed.status, 200) << resumed.text;
    EXPECT_EQ(resumed.body["active"], true);
    EXPECT_EQ(today_item(id)["required_today"], true);
    const Answer a = user->post("/habits/" + id + "/check-ins", {{"value", 1}, {"mood", 3}});
    EXPECT_EQ(a.body["streak"]["current_streak"], 4);

    const json week = user->get(first_week).body["buckets"][0];
    EXPECT_EQ(week["rate"], 100.0) << week.dump();
    EXPECT_EQ(week["habits"][0]["required"], 3);
    const json day = user->get("/today").body;
    EXPECT_EQ(day["required_count"], 1);
    EXPECT_EQ(day["done_count"], 1);
    EXPECT_EQ(day["items"][0]["habit"]["streak"]["current_streak"], 4);
    // The two-week summary agrees with the habit's own streak of 4.
    EXPECT_EQ(user->get("/stats?period=week&limit=2").body["summary"]["total_current_streak"], 4);
  });
}

struct PauseChange {
  std::string day;
  bool active;
};

struct PauseCase {
  std::string name;
  std::vector<PauseChange> changes;
  // There are ten characters, oldest day first, starting 2026-02-02.
  std::string asked;  // '1' for each day of 2026-02-02..11 the habit asks for
};

// A pause covers the days from its pause day up to the day before its resume. A pause and resume
// on the same day covers nothing. A resume followed by a pause on the same day leaves that day
// paused: in the "resumed and paused again" case, 03 to 06 read 0000 and 07 onward read 1. "Still
// paused" runs up to today, 02-11.
TEST_F(Habits, EachPauseCoversItsOwnDays) {
  const std::vector<PauseCase> cases = {
      {"paused Thursday, resumed Monday", {{"2026-02-05", false}, {"2026-02-09", true}}, "1110000111"},
      {"two pauses",
       {{"2026-02-03", false}, {"2026-02-05", true}, {"2026-02-08", false}, {"2026-02-10", true}},
       "1001110011"},
      {"paused and resumed the same day", {{"2026-02-04", false}, {"2026-02-04", true}}, "1111111111"},
      {"resumed and paused again the same day",
       {{"2026-02-03", false}, {"2026-02-05", true}, {"2026-02-05", false}, {"2026-02-07", true}},
       "1000011111"},
      {"paused, resumed, paused again the first day",
       {{"2026-02-04", false}, {"2026-02-04", true}, {"2026-02-04", false}, {"2026-02-06", true}},
       "1100111111"},
      {"still paused", {{"2026-02-06", false}}, "1111000000"},
  };
  sign_in_in_february_2026();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string id;
    on_day("2026-02-02", [&] { id = create_habit(daily("2026-02-02"), c.name); });
    for (const PauseChange& change : c.changes)
      on_day(change.day, [&] { ASSERT_EQ(user->patch("/habits/" + id, {{"active", change.active}}).status, 200); });
    on_day("2026-02-11", [&] {
      std::string asked;
      const json days = user->get("/stats?period=day&limit=10").body["buckets"];
      for (auto it = days.rbegin(); it != days.rend(); ++it) asked += (*it)["days"][0]["required"] == 1 ? '1' : '0';
      EXPECT_EQ(asked, c.asked);
    });
    ASSERT_EQ(user->del("/habits/" + id).status, 204);
  }
}

}  // namespace
}  // namespace standin_test
