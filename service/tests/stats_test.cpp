// Period statistics on a small fixture with known answers.
#include "contract.h"

namespace standin_test {
namespace {

class Stats : public ContractTest {
 protected:
  // Today is Wednesday 2025-03-12. A: daily (fitness); B: Mondays and
  // Wednesdays (reading); both from Monday 2025-03-03.
  void SetUp() override {
    ContractTest::SetUp();
    const std::string a = create_habit(
        {{"frequency_type", "daily"}, {"target_count", 1}, {"effective_from", "2025-03-03"}}, "跑步", "fitness");
    const std::string b = create_habit(
        {{"frequency_type", "weekly"}, {"target_count", 1}, {"days_of_week", {1, 3}}, {"effective_from", "2025-03-03"}},
        "阅读", "reading");
    for (const char* d :
         {"2025-03-03", "2025-03-04", "2025-03-05", "2025-03-07", "2025-03-10", "2025-03-11", "2025-03-12"})
      check_in_on(d, a);
    for (const char* d : {"2025-03-03", "2025-03-10", "2025-03-12"}) check_in_on(d, b);
  }
};

TEST_F(Stats, WeeksNewestFirstWithSummary) {
  // With a limit of 2 there are two week buckets, newest first. The range starts on Monday of the
  // previous week and ends today.
  const Answer r = user->get("/stats?period=week&limit=2");
  ASSERT_EQ(r.status, 200) << r.text;
  const json& s = r.body;
  EXPECT_EQ(s["range_start"], "2025-03-03");
  EXPECT_EQ(s["range_end"], "2025-03-12");
  ASSERT_EQ(s["buckets"].size(), 2u);

  const json& current = s["buckets"][0];
  // The current week so far covers Monday to Wednesday. A is done on all 3 days and B on both its
  // scheduled days, Monday and Wednesday: 5 of 5.
  EXPECT_EQ(current["done"], 5);
  EXPECT_EQ(current["rate"], 100.0);
  ASSERT_EQ(current["days"].size(), 3u) << "days after the anchor are left out";
  EXPECT_EQ(current["days"][0],
            json({{"date", "2025-03-10"}, {"weekday", 1}, {"required", 2}, {"done", 2}, {"rate", 100.0}}));
  ASSERT_EQ(current["habits"].size(), 2u);
  EXPECT_EQ(current["habits"][0]["category"], "fitness");
  EXPECT_EQ(current["habits"][0]["required"], 3);
  EXPECT_EQ(current["habits"][1]["category"], "reading");
  EXPECT_EQ(current["habits"][1]["done"], 2);

  const json& previous = s["buckets"][1];
  EXPECT_EQ(previous["done"], 5);
  // In the previous week A was required 7 times and done 4 (Mon, Tue, Wed, Fri), and B was
  // required 2 times and done 1 (Mon). That gives 5 of 9, rounded to one decimal. days[5] is
  // Saturday: only A is required, and it was missed.
  EXPECT_EQ(previous["rate"], 55.6);  // 5 of 9
  ASSERT_EQ(previous["days"].size(), 7u);
  EXPECT_EQ(previous["days"][6]["weekday"], 7);
  EXPECT_EQ(previous["days"][5]["required"], 1);
  EXPECT_EQ(previous["days"][5]["rate"], 0.0);

  EXPECT_EQ(s["summary"], json({{"total_done", 10},
                                {"total_required", 14},
                                {"total_rate", 71.4},
                                {"perfect_days", 6},
                                {"best_streak", 3},
                                {"total_current_streak", 5},
                                {"habit_count", 2}}));
  int today_sum = 0;
  const Answer day = user->get("/today");
  ASSERT_EQ(day.status, 200) << day.text;
  for (const auto& item : day.body["items"]) today_sum += item["habit"]["streak"]["current_streak"].get<int>();
  EXPECT_EQ(today_sum, 5);
}

TEST_F(Stats, DaysAndMonthsWithAnchor) {
  // A day bucket with an anchor and a limit of 3 covers the anchor and the two days before it,
  // newest first. Sunday asks A and was missed, so its rate is 0.
  json s = user->get("/stats?period=day&anchor=2025-03-11&limit=3").body;
  EXPECT_EQ(s["range_start"], "2025-03-09");
  EXPECT_EQ(s["range_end"], "2025-03-11");
  ASSERT_EQ(s["buckets"].size(), 3u);
  EXPECT_EQ(s["buckets"][0]["label"], "03-11");
  EXPECT_EQ(s["buckets"][2]["label"], "03-09");
  EXPECT_EQ(s["buckets"][2]["rate"], 0.0);
  EXPECT_EQ(s["summary"]["total_required"], 4);  // 09: A; 10: A, B; 11: A

  // The current month's bucket stops at the anchor, giving 12 days. February has all 28 days, but
  // it comes before effective_from, so nothing is done in it.
  s = user->get("/stats?period=month&anchor=2025-03-12&limit=2").body;
  EXPECT_EQ(s["range_start"], "2025-02-01");
  ASSERT_EQ(s["buckets"].size(), 2u);
  EXPECT_EQ(s["buckets"][0]["label"], "2025-03");
  EXPECT_EQ(s["buckets"][0]["days"].size(), 12u);
  EXPECT_EQ(s["buckets"][1]["label"], "2025-02");
  EXPECT_EQ(s["buckets"][1]["days"].size(), 28u);
  EXPECT_EQ(s["buckets"][1]["done"], 0);
  EXPECT_EQ(s["summary"]["total_done"], 10);

  // Even 36 months back from a far-future anchor, every bucket after today requires nothing.
  s = user->get("/stats?period=month&anchor=9999-12-31&limit=36").body;
  EXPECT_EQ(s["summary"]["total_required"], 0) << "days after today ask nothing";

  s = user->get("/stats?period=month").body;
  EXPECT_EQ(s["range_end"], "2025-03-12") << "no anchor: today";
  EXPECT_FALSE(s["buckets"].empty());
}

TEST_F(Stats, BadQueriesAre422) {
  // Refused queries: no period, an unknown period, a limit of 0, a non-numeric limit, and an
  // anchor that is not a real date.
  for (const char* bad : {"/stats", "/stats?period=year", "/stats?period=week&limit=0", "/stats?period=day&limit=x",
                          "/stats?period=day&anchor=2025-02-30"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(user->get(bad).status, 422);
  }
}

}  // namespace
}  // namespace standin_test
