// Countdowns (next occurrence and days left by the service's today, solar and
// lunar), wishes and categories.
#include "contract.h"

namespace standin_test {
namespace {

class PersonalRecords : public ContractTest {
 protected:
  // Builds a complete, valid countdown body that the tests modify by overwriting single fields.
  json countdown_body(const std::string& target, bool yearly, bool lunar) {
    return {{"title", "日子"},         {"icon", "🎂"},    {"color", nullptr}, {"note", nullptr}, {"target_date", target},
            {"repeat_yearly", yearly}, {"lunar", lunar}, {"remind_days", 7}};
  }
};

// Each case sets the clock to noon Shanghai time on its `today`, creates one countdown, reads the
// list and then deletes the countdown, so every case sees exactly one item.
TEST_F(PersonalRecords, CountdownNextDateAndDaysLeft) {
  struct Case {
    const char* what;
    const char* today;
    const char* target;
    bool yearly;
    bool lunar;
    const char* next;
    int days_left;
  };
  // Worked example, "yearly, after this year's": 2025-03-01 has passed by 2025-03-12, so the next
  // date is 2026-03-01, 365 − 11 = 354 days away. For 29 February in a common year, 2025-02-28 has
  // also passed, giving 2026-02-28 at 353 days. From 2027-03-01 the next date is the real
  // 2028-02-29, 365 days ahead. A one-off date in the past keeps its date and goes negative:
  // 2025-03-09 is −3.
  const std::vector<Case> cases = {
      {"once, before", "2025-03-12", "2025-03-20", false, false, "2025-03-20", 8},
      {"once, on the day", "2025-03-12", "2025-03-12", false, false, "2025-03-12", 0},
      {"once, after", "2025-03-12", "2025-03-09", false, false, "2025-03-09", -3},
      {"yearly, before this year's", "2025-03-12", "2020-05-01", true, false, "2025-05-01", 50},
      {"yearly, on the day", "2025-03-12", "2020-03-12", true, false, "2025-03-12", 0},
      {"yearly, after this year's", "2025-03-12", "2020-03-01", true, false, "2026-03-01", 354},
      {"yearly, first one still ahead", "2025-03-12", "2026-05-01", true, false, "2026-05-01", 415},
      {"29 February in a common year", "2025-03-12", "2024-02-29", true, false, "2026-02-28", 353},
      {"29 February, on 28 February", "2025-02-28", "2024-02-29", true, false, "2025-02-28", 0},
      {"29 February in a leap year", "2027-03-01", "2024-02-29", true, false, "2028-02-29", 365},
      // Lunar 12-20 (born 2000-01-26): before and after the lunar new year of 2025-01-29.
      {"lunar, late in the lunar year", "2025-01-10", "2000-01-26", true, true, "2025-01-19", 9},
      {"lunar, just passed", "2025-01-20", "2000-01-26", true, true, "2026-02-07", 383},
      // Lunar leap 2nd month, day 10 (2023-03-31); 2025 has no leap 2nd month.
      {"lunar leap month, year without it", "2025-01-01", "2023-03-31", true, true, "2025-03-09", 67},
      // Lunar leap 6th month, day 1 (1987-07-26); 2025 has one, 2026 has not.
      {"lunar leap month, year with it", "2025-07-01", "1987-07-26", true, true, "2025-07-25", 24},
      {"lunar leap month, next year without", "2025-08-01", "1987-07-26", true, true, "2026-07-14", 347},
      // Lunar 12-30 (2024-02-09); the 12th month of lunar 2024 has 29 days.
      {"lunar day 30 in a 29-day month", "2025-01-01", "2024-02-09", true, true, "2025-01-28", 27},
      // Lunar 1900-01-01, the first day the lunar calendar covers (the form's earliest).
      {"lunar, the earliest day", "2025-03-12", "1900-01-31", true, true, "2026-02-17", 342},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_clock(std::string(c.today) + "T04:00:00Z");
    // Signs in again for each case because the clock jumps by years between cases.
    user->sign_in("demo", kUserPassword);  // the token would expire across the years
    const Answer made = user->post("/countdowns", countdown_body(c.target, c.yearly, c.lunar));
    ASSERT_EQ(made.status, 201) << made.text;
    const Answer list = user->get("/countdowns");
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.body["today"], c.today);
    ASSERT_EQ(list.body["items"].size(), 1u);
    EXPECT_EQ(list.body["items"][0]["next_date"], c.next);
    EXPECT_EQ(list.body["items"][0]["days_left"], c.days_left);
    // The deletion keeps the next case's list at a single item.
    ASSERT_EQ(user->del("/countdowns/" + made.body["id"].get<std::string>()).status, 204);
  }
}

TEST_F(PersonalRecords, CountdownBodiesAreChecked) {
  // Each pair overrides fields of a valid body and names the field the 422 must point at. A lunar
  // date without a yearly repeat, 14 reminder days, month 13, a date before 1900, 1900-01-30 as a
  // lunar date (a day before the earliest lunar day, 1900-01-31), an empty title, a null repeat
  // flag and a five-digit colour are all refused.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"lunar", true}, {"repeat_yearly", false}}, "lunar"},
      {{{"remind_days", 14}}, "remind_days"},
      {{{"target_date", "2025-13-01"}}, "target_date"},
      {{{"target_date", "1899-12-31"}}, "target_date"},
      {{{"target_date", "1900-01-30"}, {"repeat_yearly", true}, {"lunar", true}}, "target_date"},
      {{{"title", ""}}, "title"},
      {{{"repeat_yearly", nullptr}}, "repeat_yearly"},
      {{{"color", "#12345"}}, "color"},
  };
  for (const auto& [change, field] : cases) {
    SCOPED_TRACE(change.dump());
    json body = countdown_body("2025-06-01", false, false);
    // `update` replaces the base body's top-level keys with those in `change`.
    body.update(change);
    expect_invalid(user->post("/countdowns", body), field);
  }
  // None of the refused bodies created a countdown.
  EXPECT_TRUE(user->get("/countdowns").body["items"].empty());
}

TEST_F(PersonalRecords, CountdownsListUpcomingFirstThenPast) {
  // From 2025-03-12: 03-13 is 1 day away, 04-01 is 20, 03-10 is −2 and 03-01 is −11. Upcoming
  // dates come first in ascending order, then past ones nearest first.
  for (const char* target : {"2025-03-01", "2025-04-01", "2025-03-10", "2025-03-13"})
    ASSERT_EQ(user->post("/countdowns", countdown_body(target, false, false)).status, 201);
  const Answer list = user->get("/countdowns");
  std::vector<int> days;
  for (const auto& item : list.body["items"]) days.push_back(item["days_left"]);
  EXPECT_EQ(days, (std::vector<int>{1, 20, -2, -11}));
}

TEST_F(PersonalRecords, WishesKeepTheirFieldsAndUpgradedToStaysTheServices) {
  // The blank note is stored as null, and the client's `upgraded_to` is ignored and set by the
  // service.
  const Answer made =
      user->post("/wishes", {{"title", "去看极光"}, {"note", "  "}, {"color", nullptr}, {"upgraded_to", "1"}});
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["note"], nullptr);
  EXPECT_EQ(made.body["upgraded_to"], nullptr);
  const std::string id = made.body["id"];
  expect_invalid(user->patch("/wishes/" + id, {{"title", ""}, {"note", nullptr}, {"color", nullptr}}), "title");
  ASSERT_EQ(user->patch("/wishes/" + id, {{"title", "去冰岛看极光"}, {"note", "冬天"}, {"color", "#3E8FC7"}}).status,
            200);
  const json items = user->get("/wishes").body["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["title"], "去冰岛看极光");
  EXPECT_EQ(items[0]["color"], "#3E8FC7");
  // Another user's wish answers 404, not 403.
  EXPECT_EQ(admin->del("/wishes/" + id).status, 404);  // someone else's
  EXPECT_EQ(user->del("/wishes/" + id).status, 204);
  EXPECT_TRUE(user->get("/wishes").body["items"].empty());
}

TEST_F(PersonalRecords, CategoriesCountNothingWithoutMembers) {
  // A 51-character name is refused with its field named.
  expect_invalid(user->post("/categories",
                            {{"name", std::string(51, 'a')}, {"color", nullptr}, {"icon", nullptr}, {"note", nullptr}}),
                 "name");
  const Answer made =
      user->post("/categories", {{"name", "健康"}, {"color", "#8C9A5B"}, {"icon", "💪"}, {"note", nullptr}});
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["member_count"], 0);
  const std::string id = made.body["id"];
  // The patch sends color null, and the list then shows the colour cleared, so each field sent
  // replaces the stored value.
  ASSERT_EQ(
      user->patch("/categories/" + id, {{"name", "运动"}, {"color", nullptr}, {"icon", nullptr}, {"note", "跑步"}})
          .status,
      200);
  const Answer list = user->get("/categories");
  EXPECT_EQ(list.body["total_count"], 1);
  EXPECT_EQ(list.body["items"][0]["name"], "运动");
  EXPECT_EQ(list.body["items"][0]["color"], nullptr);
  EXPECT_EQ(user->del("/categories/" + id).status, 204);
  EXPECT_EQ(user->get("/categories").body["total_count"], 0);
}

}  // namespace
}  // namespace standin_test
