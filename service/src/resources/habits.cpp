// Habits, their schedule history and daily check-ins.
#include <algorithm>
#include <set>

#include "habit_store.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Allowed values for category. A habit created without one gets custom.
const std::initializer_list<const char*> kCategories = {"reading", "fitness",  "health", "mindfulness",
                                                        "finance", "learning", "custom"};

// How far a schedule may start before or after today.
constexpr Day kEarliestStartDays = 3650;
// With today as day D, effective_from must fall between D−3650 and D+366, inclusive at both ends.
constexpr Day kLatestStartDays = 366;

// Reads a HabitSchedule object.
Schedule read_schedule(BodyReader& in, Day today) {
  Schedule s;
  s.frequency_type = in.one_of("frequency_type", {"daily", "weekly", "interval"});
  s.target_count = in.integer("target_count", 1, 1000000);
  s.unit = in.opt_text("unit", text_limits::habits::unit);
  // An effective_from that is absent or null means the schedule starts today.
  s.effective_from = in.opt_day("effective_from").value_or(today);
  if (s.effective_from < today - kEarliestStartDays || s.effective_from > today + kLatestStartDays)
    in.error("effective_from", "「effective_from」应在过去十年到未来一年之间");
  if (s.frequency_type == "weekly") {
    // days_of_week is read as raw JSON: a non-empty array of integers from 1 to 7, with no day
    // repeated.
    const json* days = in.has_value("days_of_week") ? &in.raw("days_of_week") : nullptr;
    std::set<int> unique;
    bool good = days && days->is_array() && !days->empty();
    if (good)
      for (const auto& d : *days) {
        // Once good is false it stays false. A repeat fails because set::insert returns false for
        // it, so [1,3,3] is rejected at the second 3.
        good = good && d.is_number_integer() && d.get<int>() >= 1 && d.get<int>() <= 7 &&
               unique.insert(d.get<int>()).second;
      }
    if (!good) in.error("days_of_week", "「days_of_week」应是 1 到 7 的不重复星期，至少一天");
    // The set sorts the days, so [5,1] is stored as 1,5. When the input was bad, the error is
    // already recorded on the reader.
    s.days_of_week.assign(unique.begin(), unique.end());
  } else if (s.frequency_type == "interval") {
    // Only interval schedules read interval_days, in the range 1 to 365.
    s.interval_days = in.integer("interval_days", 1, 365);
  }
  return s;
}

Schedule read_schedule_member(BodyReader& outer, const std::string& member, Day today) {
  // An absent or null schedule member gives a daily schedule with target 1, starting today.
  if (!outer.has_value(member)) return Schedule{"daily", 1, std::nullopt, {}, std::nullopt, today};
  // A member that is not an object is recorded as an error on the outer reader, and an empty
  // Schedule is returned in its place.
  if (!outer.raw(member).is_object()) {
    outer.error(member, "「" + member + "」必须是对象");
    return {};
  }
  // The nested object gets its own reader and its own finish, so it is validated on its own.
  BodyReader in(outer.raw(member));
  Schedule s = read_schedule(in, today);
  in.finish();
  return s;
}

// Comma-joined with no spaces: {1,3,5} becomes "1,3,5"; an empty list gives an empty string.
std::string days_text(const std::vector<int>& days) {
  std::string out;
  for (int d : days) out += (out.empty() ? "" : ",") + std::to_string(d);
  return out;
}

void save_schedule(Connection& db, int64_t habit_id, const Schedule& s) {
  // Keyed on (habit_id, effective_from). A second schedule starting on the same day replaces the
  // first, while a different start day adds a row to the history. days_of_week is stored only for
  // weekly schedules.
  db.run("INSERT INTO habit_schedules (habit_id, frequency_type, target_count, unit, days_of_week, interval_days, "
         "effective_from) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (habit_id, effective_from) DO UPDATE SET "
         "frequency_type = excluded.frequency_type, target_count = excluded.target_count, unit = excluded.unit, "
         "days_of_week = excluded.days_of_week, interval_days = excluded.interval_days",
         habit_id, s.frequency_type, s.target_count, s.unit,
         s.frequency_type == "weekly" ? std::optional(days_text(s.days_of_week)) : std::nullopt, s.interval_days,
         day_text(s.effective_from));
}

// A pause begins on its day. Resumed the same day, the pause covers no day;
// paused again that day, it is open again.
void pause(Connection& db, int64_t habit_id, Day today) {
  // Pausing again on the day of an earlier pause reopens that pause row instead of adding a second
  // one.
  db.run("INSERT INTO habit_pauses (habit_id, paused_from) VALUES (?, ?) "
         "ON CONFLICT (habit_id, paused_from) DO UPDATE SET resumed_on = NULL",
         habit_id, day_text(today));
}

// The open pause ends: the day of resuming is asked for again.
void resume(Connection& db, int64_t habit_id, Day today) {
  // Closes every open pause of the habit by setting today as its resume day.
  db.run("UPDATE habit_pauses SET resumed_on = ? WHERE habit_id = ? AND resumed_on IS NULL", day_text(today), habit_id);
}

Habit require_habit(Ctx& ctx) {
  // load_habit is called with the user id, so another user's habit gives a 404.
  auto habit = load_habit(ctx.db, ctx.uid(), ctx.id_param("id", "习惯"));
  if (!habit) not_found("习惯");
  return *habit;
}

int64_t streak_of(Ctx& ctx, const Habit& habit) { return current_streak(ctx.db, habit, ctx.today()); }

Reply habit_reply(Ctx& ctx, int64_t habit_id, int status) {
  const auto habit = load_habit(ctx.db, ctx.uid(), habit_id);
  // The habit is reloaded after the write so the reply shows the stored state.
  return {status, habit_json(*habit, ctx.today(), streak_of(ctx, *habit)), {}};
}

json check_in_json(const Habit& habit, Day day, double value, const std::optional<int64_t>& mood,
                   const std::optional<std::string>& note) {
  return {{"day", day_text(day)},
          {"value", number_json(value)},
          {"mood", opt_json(mood)},
          {"note", opt_json(note)},
          {"target_met", target_met(habit, day, value)}};
}

}  // namespace

void register_habits_routes(Router& router) {
  router.get("/habits", [](Ctx& ctx) {
    auto q = ctx.query();
    // The default is true, which lists every habit that is not archived; false lists active ones
    // only.
    const bool include_inactive = q.opt_boolean("include_inactive").value_or(true);
    q.finish();
    const Day today = ctx.today();
    const auto habits = load_habits(ctx.db, ctx.uid(), include_inactive ? HabitSet::NotArchived : HabitSet::Active);
    json list = json::array();
    for (const auto& h : habits) list.push_back(habit_json(h, today, current_streak(ctx.db, h, today)));
    return ok(list);
  });

  router.post("/habits", [](Ctx& ctx) {
    BodyReader in(ctx.body());
    const std::string name = in.text("name", text_limits::habits::name);
    const std::string icon = in.opt_text("icon", 20).value_or("🌱");
    const auto color = in.opt_color("color");
    const std::string category = in.has_value("category") ? in.one_of("category", kCategories) : "custom";
    const auto template_id = in.opt_id("template_id");
    const Schedule schedule = read_schedule_member(in, "schedule", ctx.today());
    in.finish();
    ctx.db.run("INSERT INTO habits (user_id, name, icon, color, category, template_id, created_at) VALUES (?, ?, ?, ?, "
               "?, ?, ?)",
               ctx.uid(), name, icon, color, category, template_id, timestamp_text(ctx.now()));
    const int64_t id = ctx.db.last_insert_id();
    save_schedule(ctx.db, id, schedule);
    return habit_reply(ctx, id, 201);
  });

  router.patch("/habits/{id}", [](Ctx& ctx) {
    const Habit habit = require_habit(ctx);
    BodyReader in(ctx.body());
    // Members absent from the body keep their current values. For color, an explicit null is read
    // by opt_color, which allows clearing it.
    const std::string name = in.has("name") ? in.text("name", text_limits::habits::name) : habit.name;
    const std::string icon = in.has("icon") ? in.text("icon", 20) : habit.icon;
    const auto color = in.has("color") ? in.opt_color("color") : habit.color;
    const bool active = in.has("active") ? in.boolean("active") : habit.active;
    in.finish();
    // Pause and resume rows are written only when active actually changes; sending the same value
    // again writes nothing to habit_pauses.
    if (active && !habit.active) resume(ctx.db, habit.id, ctx.today());
    if (!active && habit.active) pause(ctx.db, habit.id, ctx.today());
    ctx.db.run("UPDATE habits SET name = ?, icon = ?, color = ?, active = ? WHERE id = ?", name, icon, color, active,
               habit.id);
    return habit_reply(ctx, habit.id, 200);
  });

  router.put("/habits/{id}/schedule", [](Ctx& ctx) {
    const Habit habit = require_habit(ctx);
    BodyReader in(ctx.body());
    const Schedule schedule = read_schedule(in, ctx.today());
    in.finish();
    save_schedule(ctx.db, habit.id, schedule);
    return habit_reply(ctx, habit.id, 200);
  });

  router.del("/habits/{id}", [](Ctx& ctx) {
    const Habit habit = require_habit(ctx);
    // Deletion only sets archived_on, so the habit row and its check-ins remain, and goal links
    // then report the habit as missing.
    ctx.db.run("UPDATE habits SET archived_on = ? WHERE id = ?", day_text(ctx.today()), habit.id);
    return no_content();
  });

  router.post("/habits/{id}/check-ins", [](Ctx& ctx) {
    const Habit habit = require_habit(ctx);
    BodyReader in(ctx.body());
    const double value = in.number("value", 0, 1e9);
    const auto mood = in.opt_integer("mood", 1, 5);
    const auto note = in.opt_text("note", text_limits::check_ins::note);
    in.finish();
    const Day today = ctx.today();
    const std::string now = timestamp_text(ctx.now());
    // Each habit has one check-in per day, always for today. Posting again overwrites value, mood,
    // note and updated_at, and keeps created_at.
    ctx.db.run(
        "INSERT INTO check_ins (habit_id, day, value, mood, note, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (habit_id, day) DO UPDATE SET value = excluded.value, mood = excluded.mood, "
        "note = excluded.note, updated_at = excluded.updated_at",
        habit.id, day_text(today), value, mood, note, now, now);
    // The streak is computed after the write, so it includes this check-in.
    return ok(
        {{"check_in", check_in_json(habit, today, value, mood, note)}, {"streak", streak_json(streak_of(ctx, habit))}});
  });

  router.del("/habits/{id}/check-ins/{day}", [](Ctx& ctx) {
    const Habit habit = require_habit(ctx);
    // Any valid date in the path is accepted. Deleting a day that has no check-in is not an error
    // and still returns the streak.
    const auto day = parse_day(ctx.param("day"));
    if (!day) invalid({"path", "day"}, "「day」必须是有效日期（YYYY-MM-DD）");
    ctx.db.run("DELETE FROM check_ins WHERE habit_id = ? AND day = ?", habit.id, day_text(*day));
    return ok({{"streak", streak_json(streak_of(ctx, habit))}});
  });
}

}  // namespace standin
