#pragma once
// Habits and their check-ins as the database holds them, read into the habit
// model (habit_model.h), which holds the rules.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db.h"
#include "habit_model.h"

namespace standin {

enum class HabitSet { Active, NotArchived, All };
std::vector<Habit> load_habits(Connection& db, int64_t user_id, HabitSet set);
std::optional<Habit> load_habit(Connection& db, int64_t user_id, int64_t habit_id);  // not archived
// Check-in values of the given habits over [from, to], keyed by habit id.
std::unordered_map<int64_t, CheckInValues> load_check_in_values(Connection& db, int64_t user_id,
                                                                const std::vector<Habit>& habits, Day from, Day to);

// The current streak (habit_model.h), read from the store newest first and
// only as far back as the run goes.
int64_t current_streak(Connection& db, const Habit& habit, Day today);

}  // namespace standin
