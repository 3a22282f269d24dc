// Goal states asked for one goal (a goal's detail) read as in the full list,
// also inside a parent cycle in stored data, where a state depends on the order
// of the walk.
#include <gtest/gtest.h>

#include "contract.h"
#include "goal_progress.h"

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
      {"tree",
       {goal(1, "rollup", {}), goal(2, "rollup", 1), goal(3, "milestone", 2, "2025-03-02"),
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

// A goal's detail reads only the goals below it from storage, and its state still
// reads as in the full list, inside a parent cycle too.
TEST(GoalStates, ADetailReadsTheGoalsBelowIt) {
  TempDir dir;
  standin::Database database(dir.file("goals.sqlite3"));
  database.migrate();
  auto db = database.acquire();
  db->exec("INSERT INTO users (id, nickname, user_code, password_hash, created_at) VALUES "
           "(1, 'a', 'a', 'x', '2025-03-01T00:00:00Z'), (2, 'b', 'b', 'x', '2025-03-01T00:00:00Z');"
           "INSERT INTO goals (id, user_id, title, goal_type, parent_id, deadline, created_at, updated_at) VALUES "
           "(1, 1, 'g', 'rollup', NULL, NULL, '2025-03-01T00:00:00Z', ''),"
           "(2, 1, 'g', 'rollup', 1, NULL, '2025-03-01T00:00:00Z', ''),"
           "(3, 1, 'g', 'milestone', 2, '2025-03-02', '2025-03-01T00:00:00Z', ''),"
           "(4, 1, 'g', 'milestone', 1, '2025-04-01', '2025-03-01T00:00:00Z', ''),"
           "(5, 1, 'g', 'milestone', NULL, '2025-03-02', '2025-03-01T00:00:00Z', ''),"
           "(6, 1, 'g', 'rollup', 5, NULL, '2025-03-01T00:00:00Z', ''),"
           "(7, 1, 'g', 'rollup', 6, NULL, '2025-03-01T00:00:00Z', ''),"
           "(8, 1, 'g', 'milestone', 7, '2025-03-02', '2025-03-01T00:00:00Z', ''),"
           "(9, 2, 'g', 'rollup', NULL, NULL, '2025-03-01T00:00:00Z', '');"
           // 5, 6 and 7 form a parent cycle; 8 hangs below it.
           "UPDATE goals SET parent_id = 7 WHERE id = 5;");
  standin::ServiceClock clock;
  clock.set_now(standin::parse_timestamp("2025-03-12T04:00:00Z"));
  const auto all = standin::goal_states(*db, clock, standin::load_goals(*db, 1));
  const std::vector<std::pair<int64_t, std::vector<int64_t>>> cases = {
      {1, {1, 2, 3, 4}}, {2, {2, 3}}, {4, {4}}, {5, {5, 6, 7, 8}}, {6, {5, 6, 7, 8}}, {7, {5, 6, 7, 8}}, {8, {8}},
  };
  for (const auto& [id, expected] : cases) {
    const auto goals = standin::load_goals_for_state_of(*db, 1, id);
    std::vector<int64_t> read;
    for (const Goal& g : goals) read.push_back(g.id);
    EXPECT_EQ(read, expected) << id;
    const auto one = standin::goal_states(*db, clock, goals, id).at(id);
    EXPECT_EQ(one.achieved, all.at(id).achieved) << id;
    EXPECT_EQ(one.children_achieved, all.at(id).children_achieved) << id;
    EXPECT_EQ(one.display, all.at(id).display) << id;
  }
  EXPECT_TRUE(standin::load_goals_for_state_of(*db, 1, 9).empty());  // another user's goal
}

}  // namespace
}  // namespace standin_test
