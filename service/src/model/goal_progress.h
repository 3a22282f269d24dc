#pragma once
// Goals as the service computes them: each goal's progress by its type, its
// status and its sub-goal counts.
//
// - rollup: achieved sub-goals out of all sub-goals; achieved once every
//   sub-goal is (a goal without sub-goals is not).
// - cumulative: the check-in values of the linked habits whose role is
//   "contributes", from `start_date` (else the goal's creation day) to today,
//   against `target_value`.
// - milestone: the days left to `deadline`; achieved from that day on. With
//   `deadline_is_lunar` the day repeats yearly by the lunar calendar and the
//   goal is achieved on each occurrence.
// - metric: the latest check-in value of a linked habit against
//   `target_value`: "up" is achieved at or above it, "down" at or below it.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "clock.h"
#include "dates.h"
#include "db.h"
#include "json_util.h"

namespace standin {

struct Goal {
  int64_t id = 0;
  std::string title;
  std::string goal_type;  // cumulative | milestone | metric | rollup
  std::optional<int64_t> parent_id;
  std::optional<std::string> note;
  std::optional<std::string> color;
  std::optional<std::string> unit;
  std::optional<double> target_value;
  std::optional<Day> start_date;
  std::optional<Day> deadline;
  bool deadline_is_lunar = false;
  std::optional<std::string> direction;  // up | down
  std::string created_at;
};

struct GoalState {
  double ratio = 0;  // 0..1
  std::string display;
  bool achieved = false;
  int64_t child_count = 0;
  int64_t children_achieved = 0;
};

bool goal_exists(Connection& db, int64_t user_id, int64_t goal_id);

// The user's goals in creation order; `only` narrows to one goal.
std::vector<Goal> load_goals(Connection& db, int64_t user_id, std::optional<int64_t> only = std::nullopt);

// What one goal's state is computed from: that goal and every goal below it, in
// creation order; empty when the user has no such goal. A goal in a parent cycle
// has the whole cycle below it, so the walk in creation order that settles states
// inside a cycle (goal_states) meets the cycle as it does in the full list.
std::vector<Goal> load_goals_for_state_of(Connection& db, int64_t user_id, int64_t goal_id);

// States of the user's goals, keyed by goal id; `goals` must hold every goal below
// those computed, since a rollup's state needs its sub-goals'. With `only`, just
// that goal and the goals below it are computed. The clock places the goals' creation days.
std::unordered_map<int64_t, GoalState> goal_states(Connection& db, const ServiceClock& clock,
                                                   const std::vector<Goal>& goals,
                                                   std::optional<int64_t> only = std::nullopt);

// The API's Goal record (without links).
json goal_json(const Goal& goal, const GoalState& state);

}  // namespace standin
