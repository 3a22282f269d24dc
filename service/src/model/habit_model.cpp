/*
 * Decides on which days a habit asks for a check-in and measures streaks over those days. A
 * Habit's schedules are searched in list order, and schedule_on stops at the first whose
 * effective_from is after the day, so the list must be in ascending effective_from. required_on
 * combines that schedule with the archive day and the pauses. CheckInValues holds one value per
 * day over a fixed range, with NaN meaning no check-in. target_met compares a value with the
 * target of the schedule in force that day, and the streak functions walk days using it.
 */
#include "habit_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

bool Schedule::asks_on(Day day) const {
  using namespace std::string_view_literals;  // compared as views: lengths first, for the day-by-day walks
  // Days before the schedule starts are never asked.
  if (day < effective_from) return false;
  // An empty days_of_week list means every day; otherwise it holds ISO weekdays 1..7.
  if (frequency_type == "weekly"sv)
    return days_of_week.empty() ||
           std::find(days_of_week.begin(), days_of_week.end(), iso_weekday(day)) != days_of_week.end();
  if (frequency_type == "interval"sv) {
    // Starting on day 10 with every 3, the asked days are 10, 13, 16 and so on. A missing value,
    // or one below 1, counts as 1.
    const int64_t every = std::max<int64_t>(1, interval_days.value_or(1));
    return (day - effective_from) % every == 0;
  }
  // Any other frequency type asks every day.
  return true;
}

json Schedule::to_json() const {
  return {{"frequency_type", frequency_type},
          {"target_count", target_count},
          {"unit", opt_json(unit)},
          {"days_of_week", frequency_type == "weekly" ? json(days_of_week) : json(nullptr)},
          {"interval_days", frequency_type == "interval" ? opt_json(interval_days) : json(nullptr)},
          {"effective_from", day_text(effective_from)}};
}

const Schedule* Habit::schedule_on(Day day) const {
  const Schedule* found = nullptr;
  for (const auto& s : schedules) {
    // The last schedule that starts on or before the day wins. The result is nullptr when the day
    // precedes every schedule.
    if (s.effective_from > day) break;
    found = &s;
  }
  return found;
}

const Schedule& Habit::current_schedule(Day today) const {
  const Schedule* s = schedule_on(today);
  // Before the first schedule starts, the first one is used, so `schedules` must not be empty.
  return s ? *s : schedules.front();
}

bool Habit::required_on(Day day) const {
  // The archive day itself is no longer required.
  if (archived_on && day >= *archived_on) return false;
  if (std::any_of(pauses.begin(), pauses.end(), [day](const Pause& p) { return p.covers(day); })) return false;
  const Schedule* s = schedule_on(day);
  return s && s->asks_on(day);
}

CheckInValues::CheckInValues(Day from, Day to)
    : from_(from),
      values_(static_cast<size_t>(std::max<Day>(0, to - from + 1)), std::numeric_limits<double>::quiet_NaN()) {}

void CheckInValues::set(Day day, double value) {
  // Days outside the range are ignored without error.
  if (day >= from_ && day - from_ < static_cast<Day>(values_.size())) values_[static_cast<size_t>(day - from_)] = value;
}

std::optional<double> CheckInValues::on(Day day) const {
  if (day < from_ || day - from_ >= static_cast<Day>(values_.size())) return std::nullopt;
  const double v = values_[static_cast<size_t>(day - from_)];
  if (std::isnan(v)) return std::nullopt;
  return v;
}

bool target_met(const Habit& habit, Day day, double value) {
  const Schedule* s = habit.schedule_on(day);
  // This uses the same fallback to the first schedule as current_schedule.
  const Schedule& rule = s ? *s : habit.schedules.front();
  // A target_count of 0 is met by any value that is not negative.
  return value >= static_cast<double>(rule.target_count);
}

Day every_day_stretch_start(const Habit& habit, Day newest, Day longest) {
  const Schedule* rule = habit.schedule_on(newest);
  Day oldest = newest + 1;
  // Starting from an empty stretch at newest + 1, this steps back one day at a time while the day
  // is required, falls under the same schedule object, and the stretch is shorter than `longest`.
  // If newest itself is not required, it returns newest + 1.
  while (newest - oldest + 1 < longest && habit.required_on(oldest - 1) && habit.schedule_on(oldest - 1) == rule)
    --oldest;
  return oldest;
}

int64_t current_streak(const Habit& habit, const CheckInValues& values, Day today) {
  // The predicate reports whether a day has a check-in that meets that day's target.
  return count_current_streak(habit, today, today, [&](Day d) {
    const auto v = values.on(d);
    return v && target_met(habit, d, *v);
  });
}

int64_t best_streak(const Habit& habit, const CheckInValues& values, Day from, Day to) {
  int64_t best = 0, run = 0;
  // Days that are not required are skipped, so they neither extend nor break a run.
  for (Day d = std::max(from, habit.first_day()); d <= to; ++d) {
    if (!habit.required_on(d)) continue;
    const auto v = values.on(d);
    if (v && target_met(habit, d, *v)) best = std::max(best, ++run);
    else if (d != to) run = 0;
  }
  return best;
}

json streak_json(int64_t current) { return {{"current_streak", current}}; }

// The schedule reported is the one in force today.
json habit_json(const Habit& h, Day today, int64_t streak) {
  return {{"id", id_json(h.id)},
          {"name", h.name},
          {"icon", h.icon},
          {"color", opt_json(h.color)},
          {"category", h.category},
          {"template_id", opt_id_json(h.template_id)},
          {"active", h.active},
          {"schedule", h.current_schedule(today).to_json()},
          {"streak", streak_json(streak)},
          {"created_at", h.created_at}};
}

}  // namespace standin
