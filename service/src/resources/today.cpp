// The day's dashboard: habits with today's state, today's and overdue plans,
// recent notes and focus totals, all for the service's day.

#include "focus.h"
#include "habit_store.h"
#include "notes.h"
#include "plans.h"
#include "resources.h"
#include "router.h"

namespace standin {
namespace {

// Caps only the notes listed in the view; notes_today_count still counts every note of the day.
constexpr int kRecentNotes = 5;

// A habit's check-in for the day: the recorded value plus its optional mood and note.
struct TodayCheckIn {
  double value;
  std::optional<int64_t> mood;
  std::optional<std::string> note;
};

// Maps habit id to its check-in on the given day. The join limits rows to habits of the current
// user, and a habit without a check-in that day has no entry.
std::unordered_map<int64_t, TodayCheckIn> todays_check_ins(Ctx& ctx, Day today) {
  std::unordered_map<int64_t, TodayCheckIn> out;
  Query q =
      ctx.db.query("SELECT c.habit_id, c.value, c.mood, c.note FROM check_ins c JOIN habits h ON h.id = c.habit_id "
                   "WHERE h.user_id = ? AND c.day = ?",
                   ctx.uid(), day_text(today));
  while (q.next()) out[q.i64(0)] = {q.real(1), q.opt_i64(2), q.opt_text(3)};
  return out;
}

// Builds one item per active habit and adds to the caller's two counters, which it never resets,
// so the caller must start them at zero. done_count counts only habits that are both required
// today and meet the target. For example, three required habits with two met, plus one met habit
// that is not required, give 2 of 3.
json habit_items(Ctx& ctx, Day today, int64_t& done_count, int64_t& required_count) {
  const auto habits = load_habits(ctx.db, ctx.uid(), HabitSet::Active);
  const auto checked = todays_check_ins(ctx, today);
  json items = json::array();
  for (const auto& h : habits) {
    const Schedule& s = h.current_schedule(today);
    const auto it = checked.find(h.id);
    // No check-in means not done, whatever the target; otherwise target_met judges the recorded
    // value.
    const bool done = it != checked.end() && target_met(h, today, it->second.value);
    const bool required = h.required_on(today);
    required_count += required ? 1 : 0;
    done_count += required && done ? 1 : 0;
    // current_value, mood and note are null when there is no check-in, which keeps "not checked
    // in" apart from a recorded zero.
    items.push_back({{"habit",
                      {{"id", id_json(h.id)},
                       {"name", h.name},
                       {"icon", h.icon},
                       {"color", opt_json(h.color)},
                       {"streak", streak_json(current_streak(ctx.db, h, today))}}},
                     {"done_today", done},
                     {"required_today", required},
                     {"unit", opt_json(s.unit)},
                     {"target_count", s.target_count},
                     {"current_value", it != checked.end() ? number_json(it->second.value) : json(nullptr)},
                     {"mood", it != checked.end() ? opt_json(it->second.mood) : json(nullptr)},
                     {"note", it != checked.end() ? opt_json(it->second.note) : json(nullptr)}});
  }
  return items;
}

}  // namespace

void register_today_routes(Router& router) {
  router.get("/today", [](Ctx& ctx) {
    // The service's day, in text form, is the key for every per-day query below.
    const Day today = ctx.today();
    const std::string day = day_text(today);
    int64_t done_count = 0, required_count = 0;
    json items = habit_items(ctx, today, done_count, required_count);

    // Two counts, each answered by an index alone (one query summing `done`
    // would walk every plan of the user).
    const int64_t plans_total =
        ctx.db.scalar("SELECT count(*) FROM plans WHERE user_id = ? AND plan_date = ?", ctx.uid(), day).value_or(0);
    // Done plans among today's plans only, so plans_done never exceeds plans_total.
    const int64_t plans_done =
        ctx.db.scalar("SELECT count(*) FROM plans WHERE user_id = ? AND done = 1 AND plan_date = ?", ctx.uid(), day)
            .value_or(0);

    json notes = json::array();
    {
      // Newest first by time of day, with the higher id first when two notes share a time.
      Query q = ctx.db.query(std::string("SELECT ") + kNoteColumns +
                                 " FROM notes WHERE user_id = ? AND note_date = ? "
                                 "ORDER BY time_hhmm DESC, id DESC LIMIT ?",
                             ctx.uid(), day, kRecentNotes);
      while (q.next()) notes.push_back(note_row_json(q));
    }
    Query focus = ctx.db.query(
        "SELECT coalesce(sum(actual_seconds), 0), count(*), coalesce(sum(completed), 0) FROM focus_sessions "
        "WHERE user_id = ? AND started_day = ?",
        ctx.uid(), day);
    // The aggregate always yields exactly one row, and coalesce turns a day without sessions into
    // zeros, so the result of next() is not checked.
    focus.next();

    const json view = {
        {"today", day},
        {"items", items},
        {"done_count", done_count},
        {"required_count", required_count},
        {"plans_done_count", plans_done},
        {"plans_total_count", plans_total},
        {"notes", notes},
        {"notes_today_count",
         ctx.db.scalar("SELECT count(*) FROM notes WHERE user_id = ? AND note_date = ?", ctx.uid(), day).value_or(0)},
        {"focus_today_minutes", whole_minutes(focus.i64(0))},
        {"focus_today_count", focus.i64(1)},
        {"focus_today_completed", focus.i64(2)}};
    // The plan lists are written as text (every overdue plan can be many).
    std::string out = view.dump();
    // Drops the closing brace of the dumped object so the two plan arrays, already JSON text from
    // plans_where, can be added as further keys before the brace is put back.
    out.pop_back();
    append_json_key(out, "plans");
    out += plans_where(ctx.db, ctx.uid(), "plan_date = ?", day);
    append_json_key(out, "overdue_plans");
    // Overdue means an earlier day and still undone; all of today's plans, done or not, go into
    // "plans".
    out += plans_where(ctx.db, ctx.uid(), "plan_date < ? AND done = 0", day);
    out += '}';
    return ok_text(std::move(out));
  });
}

}  // namespace standin
