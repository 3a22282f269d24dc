#pragma once
// A goal's links to habits, plans, notes, countdowns and focus sessions, each
// resolved from the linked record (title, icon, done and date of plans), and
// marked `missing` once that record is gone.
#include <cstdint>

#include "db.h"
#include "json_util.h"

namespace standin {

// The goal's links, oldest first, as GoalLink records.
json goal_links_json(Connection& db, int64_t user_id, int64_t goal_id);

}  // namespace standin
