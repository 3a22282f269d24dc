#pragma once
// Habits as the day computations see them: the schedule history, which days a
// habit asks for, whether a check-in meets its target, and streaks. The rules
// only; habit_store.h reads habits and check-ins from the database.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dates.h"
#include "json_util.h"

namespace standin {

struct Schedule {
  std::string frequency_type;  // daily | weekly | interval
  int64_t target_count = 1;
  std::optional<std::string> unit;
  std::vector<int> days_of_week;  // weekly only, ascending; empty = every day
  std::optional<int64_t> interval_days;
  Day effective_from = 0;

  bool asks_on(Day day) const;  // the cadence alone (no start or pause)
  json to_json() const;
};

// A pause: from its first day up to the day it was resumed, which is asked
// for again; open while the habit is still paused.
struct Pause {
  Day from = 0;
  std::optional<Day> resumed_on;

  bool covers(Day day) const { return day >= from && (!resumed_on || day < *resumed_on); }
};

struct Habit {
  int64_t id = 0;
  std::string name;
  std::string icon;
  std::optional<std::string> color;
  std::string category;
  std::optional<int64_t> template_id;
  bool active = true;  // false while a pause is open
  std::optional<Day> archived_on;
  std::string created_at;
  std::vector<Schedule> schedules;  // ascending by effective_from, never empty
  std::vector<Pause> pauses;        // every pause so far, ascending by from

  // The schedule in effect on a day (nullptr before the first one starts).
  const Schedule* schedule_on(Day day) const;
  // The schedule shown for the habit today: the one in effect, else the first.
  const Schedule& current_schedule(Day today) const;
  // Whether the habit asks for a check-in that day (started, not in a pause
  // that day, not archived by then, and the cadence asks).
  bool required_on(Day day) const;
  Day first_day() const { return schedules.front().effective_from; }
};

// A habit's check-in values by day, over [from, to].
class CheckInValues {
 public:
  CheckInValues() = default;
  CheckInValues(Day from, Day to);
  void set(Day day, double value);
  std::optional<double> on(Day day) const;
  Day from() const { return from_; }

 private:
  Day from_ = 0;
  std::vector<double> values_;  // NaN: no check-in
};

bool target_met(const Habit& habit, Day day, double value);

// The streak rule from `newest` back: consecutive met occurrences, days the habit
// does not ask for skipped, today's occurrence never breaking the run. `met_on`
// is asked about days newest first, each day once.
template <class MetOn>
int64_t count_current_streak(const Habit& habit, Day newest, Day today, MetOn met_on) {
  int64_t run = 0;
  for (Day d = newest; d >= habit.first_day(); --d) {
    if (!habit.required_on(d)) continue;
    if (met_on(d)) ++run;
    else if (d != today) break;
  }
  return run;
}

// Consecutive met occurrences up to today: days the habit does not ask for are
// skipped; today's occurrence counts once met and never breaks the run.
int64_t current_streak(const Habit& habit, const CheckInValues& values, Day today);
// The oldest day of the stretch ending at `newest`, at most `longest` days
// long, in which the habit asks every day under the schedule of `newest`
// (newest + 1 when it does not ask that day).
Day every_day_stretch_start(const Habit& habit, Day newest, Day longest);
// The longest run of met occurrences within [from, to].
int64_t best_streak(const Habit& habit, const CheckInValues& values, Day from, Day to);

json streak_json(int64_t current);
// The Habit record of the API (schedule as of today, streak).
json habit_json(const Habit& habit, Day today, int64_t streak);

}  // namespace standin
