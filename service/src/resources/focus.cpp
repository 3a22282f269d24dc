// Focus sessions: timed focus periods for a habit, a plan or a free title.
#include "focus.h"

#include "resources.h"
#include "router.h"

namespace standin {
namespace {

constexpr const char* kFreeFocusTitle = "自由专注";

json one_session(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string("SELECT ") + kFocusColumns + " FROM focus_sessions WHERE id = ?", id);
  q.next();
  return focus_row_json(q);
}

// The title of the session's target; an unknown habit or plan is a 422.
std::string target_title(Ctx& ctx, BodyReader& in, std::optional<int64_t> habit_id, std::optional<int64_t> plan_id,
                         const std::optional<std::string>& title) {
  if (habit_id) {
    Query q = ctx.db.query("SELECT name FROM habits WHERE id = ? AND user_id = ?", *habit_id, ctx.uid());
    if (q.next()) return q.text(0);
    in.error("habit_id", "习惯不存在");
  }
  if (plan_id) {
    Query q = ctx.db.query("SELECT title FROM plans WHERE id = ? AND user_id = ?", *plan_id, ctx.uid());
    if (q.next()) return q.text(0);
    in.error("plan_id", "计划不存在");
  }
  return title.value_or(kFreeFocusTitle);
}

}  // namespace

const char* const kFocusColumns =
    "id, planned_minutes, actual_seconds, started_at, completed, title, habit_id, plan_id, sound";

json focus_row_json(const Query& q) {
  return {{"id", id_json(q.i64(0))},
          {"planned_minutes", q.i64(1)},
          {"actual_seconds", q.i64(2)},
          {"started_at", q.text(3)},
          {"completed", q.flag(4)},
          {"title", q.text(5)},
          {"habit_id", opt_id_json(q.opt_i64(6))},
          {"plan_id", opt_id_json(q.opt_i64(7))},
          {"sound", opt_json(q.opt_text(8))}};
}

void register_focus_routes(Router& router) {
  router.post("/focus-sessions", [](Ctx& ctx) {
    BodyReader in(ctx.body());
    const int64_t planned = in.integer("planned_minutes", 5, 180);
    const int64_t actual = in.integer("actual_seconds", 0, 180 * 60);
    const Millis started_at = in.timestamp("started_at");
    const bool completed = in.boolean("completed");
    const auto sound = in.opt_text("sound", 50);
    const auto habit_id = in.opt_id("habit_id");
    const auto plan_id = in.opt_id("plan_id");
    const auto title = in.opt_text("title", 100);
    if (in.ok() && actual > planned * 60) in.error("actual_seconds", "「actual_seconds」不能超过计划时长");
    if ((habit_id ? 1 : 0) + (plan_id ? 1 : 0) + (title ? 1 : 0) > 1)
      in.error("title", "「habit_id」「plan_id」「title」最多给一个");
    const std::string shown_title = in.ok() ? target_title(ctx, in, habit_id, plan_id, title) : "";
    in.finish();
    ctx.db.run(
        "INSERT INTO focus_sessions (user_id, planned_minutes, actual_seconds, started_at, started_day, completed, "
        "sound, habit_id, plan_id, title, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ctx.uid(), planned, actual, timestamp_text(started_at), day_text(ctx.app.clock.local(started_at).day),
        completed, sound, habit_id, plan_id, shown_title, timestamp_text(ctx.now()));
    return created(one_session(ctx, ctx.db.last_insert_id()));
  });

  router.get("/focus-sessions", [](Ctx& ctx) {
    auto q = ctx.query();
    const auto [start, end] = read_day_window(q, ctx.today(), kMaxListWindowDays);
    json items = json::array();
    int64_t seconds = 0;
    Query rows = ctx.db.query(std::string("SELECT ") + kFocusColumns +
                                  " FROM focus_sessions WHERE user_id = ? AND started_day BETWEEN ? AND ? "
                                  "ORDER BY started_at, id",
                              ctx.uid(), day_text(start), day_text(end));
    while (rows.next()) {
      seconds += rows.i64(2);
      items.push_back(focus_row_json(rows));
    }
    return ok({{"total_minutes", whole_minutes(seconds)}, {"items", items}});
  });
}

}  // namespace standin
