// Goal states asked for one goal (a goal's detail) read as in the full list,
// also inside a parent cycle in stored data, where a state depends on the order
// of the walk.
#include <gtest/gtest.h>

#include "../src/goal_progress.h"
#include "contract.h"

namespace standin_test {
namespace {

using standin::Goal;

Goal goal(int64_t id, const std::string& type, std::optional<int64_t> parent, const char* deadline = nullptr) {
  Goal g;
  g.id = id;
  g.title = "g" + std::to_string(id);
  g.goal_type = type;
  g.parent_id = parent;
  if (deadline) g.deadline = standin::parse_day(deadline);
  g.created_at = "2025-03-01T00:00:00Z";
  return g;
}

TEST(GoalStates, OneGoalReadsAsInTheFullList) {
  TempDir dir;
  standin::Connection db(dir.file("states.sqlite3"));
  standin::ServiceClock clock;
  clock.set_now(standin::parse_timestamp("2025-03-12T04:00:00Z"));
  const std::vector<std::pair<const char*, std::vector<Goal>>> cases = {
      {"tree", {goal(1, "rollup", {}), goal(2, "rollup", 1), goal(3, "milestone", 2, "2025-03-02"),
                goal(4, "milestone", 1, "2025-04-01"), goal(5, "rollup", {})}},
      // 2 and 3 name each other as parent; the full list enters the cycle at 2, so 3 does
      // not count 2 as achieved there, while a walk that starts at 3 would.
      {"cycle", {goal(1, "rollup", {}), goal(2, "milestone", 3, "2025-03-02"), goal(3, "rollup", 2)}},
  };
  for (const auto& [name, goals] : cases) {
    const std::vector<Goal>& stored = goals;
    const auto all = standin::goal_states(db, clock, stored);
    for (const Goal& g : stored) {
      const auto one = standin::goal_states(db, clock, stored, g.id);
      ASSERT_TRUE(one.count(g.id)) << name << " " << g.id;
      EXPECT_EQ(one.at(g.id).achieved, all.at(g.id).achieved) << name << " " << g.id;
      EXPECT_EQ(one.at(g.id).children_achieved, all.at(g.id).children_achieved) << name << " " << g.id;
      EXPECT_EQ(one.at(g.id).child_count, all.at(g.id).child_count) << name << " " << g.id;
      EXPECT_EQ(one.at(g.id).display, all.at(g.id).display) << name << " " << g.id;
    }
  }
  EXPECT_TRUE(standin::goal_states(db, clock, cases[0].second, 99).empty());
}

}  // namespace
}  // namespace standin_test
