// Goals: a tree of typed goals (sub-goals hang under a parent) whose status
// and progress the service computes (goal_progress.h).
#include <algorithm>

#include "anniversaries.h"
#include "goal_links.h"
#include "goal_progress.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Reads a create or update body: the common members, then those of its type.
Goal read_goal(Ctx& ctx) {
  // Members that do not belong to the chosen type stay at their Goal defaults, and save_goal
  // writes those defaults, which clears them.
  BodyReader in(ctx.body());
  Goal g;
  g.title = in.text("title", text_limits::goals::title);
  g.note = in.opt_text("note", text_limits::goals::note);
  g.goal_type = in.one_of("goal_type", {"cumulative", "milestone", "metric", "rollup"});
  g.color = in.opt_color("color");
  g.parent_id = in.opt_id("parent_id");
  // Cumulative and metric goals need a unit and a target. number allows 0 to 1e12, and the extra
  // check rejects 0 only when a value was given.
  if (g.goal_type == "cumulative" || g.goal_type == "metric") {
    g.unit = in.text("unit", text_limits::goals::unit);
    const double target = in.number("target_value", 0, 1e12);
    if (in.has_value("target_value") && target <= 0) in.error("target_value", "「target_value」必须大于 0");
    g.target_value = target;
  }
  if (g.goal_type == "cumulative") g.start_date = in.opt_day("start_date");
  if (g.goal_type == "milestone") {
    g.deadline = in.day("deadline");
    // The lunar flag is false when it is absent or null.
    g.deadline_is_lunar = in.has_value("deadline_is_lunar") && in.boolean("deadline_is_lunar");
    // Checked only while the body is valid so far, so *g.deadline holds a parsed day.
    if (in.ok() && g.deadline_is_lunar && !lunar_from_solar(*g.deadline))
      in.error("deadline", "「deadline」超出农历可换算的范围");
  }
  if (g.goal_type == "metric") g.direction = in.one_of("direction", {"up", "down"});
  in.finish();
  return g;
}

// A goal may hang under another of the user's goals, never under itself or
// anything below it.
void check_parent(Ctx& ctx, int64_t goal_id, std::optional<int64_t> parent_id) {
  // No parent means the goal is a root.
  if (!parent_id) return;
  if (*parent_id == goal_id) throw ApiError(422, "目标不能挂在自己下面");
  if (!goal_exists(ctx.db, ctx.uid(), *parent_id)) throw ApiError(404, "上层目标不存在");
  // The user's goal count bounds the upward walk, so it ends even if stored parents already form a
  // loop.
  const int64_t limit = ctx.db.scalar("SELECT count(*) FROM goals WHERE user_id = ?", ctx.uid()).value_or(0);
  std::optional<int64_t> above = parent_id;
  // Walks up from the proposed parent. For example, with A under B, moving B under A starts at A,
  // A's parent is B, and B is the goal itself, so the move is a 422.
  for (int64_t steps = 0; above && steps <= limit; ++steps) {
    if (*above == goal_id) throw ApiError(422, "不能挂到自己的子目标下面，这会形成循环");
    // A root has a NULL parent, which ends the walk.
    above = ctx.db.scalar("SELECT parent_id FROM goals WHERE id = ?", *above);
  }
}

// One goal with its links. Only the goals its state needs are read and computed: the
// page asks for every goal's detail in turn.
json goal_detail(Ctx& ctx, int64_t id) {
  // Only the goals this state depends on are loaded, and the requested goal is then looked up
  // among them.
  const auto goals = load_goals_for_state_of(ctx.db, ctx.uid(), id);
  const auto goal = std::find_if(goals.begin(), goals.end(), [id](const Goal& g) { return g.id == id; });
  if (goal == goals.end()) not_found("目标");
  json out = goal_json(*goal, goal_states(ctx.db, ctx.app.clock, goals, id).at(id));
  out["links"] = goal_links_json(ctx.db, ctx.uid(), id);
  return out;
}

// Writes every member, NULL ones included, so this one statement serves both creation and full
// replacement. Days are stored as text, or NULL when absent.
void save_goal(Ctx& ctx, int64_t id, const Goal& g) {
  ctx.db.run(
      "UPDATE goals SET title = ?, note = ?, goal_type = ?, color = ?, parent_id = ?, unit = ?, target_value = ?, "
      "start_date = ?, deadline = ?, deadline_is_lunar = ?, direction = ?, updated_at = ? WHERE id = ?",
      g.title, g.note, g.goal_type, g.color, g.parent_id, g.unit, g.target_value,
      g.start_date ? std::optional(day_text(*g.start_date)) : std::nullopt,
      g.deadline ? std::optional(day_text(*g.deadline)) : std::nullopt, g.deadline_is_lunar, g.direction,
      timestamp_text(ctx.now()), id);
}

}  // namespace

void register_goals_routes(Router& router) {
  router.get("/goals", [](Ctx& ctx) {
    const auto goals = load_goals(ctx.db, ctx.uid());
    // States for all goals are computed in one call rather than goal by goal.
    const auto states = goal_states(ctx.db, ctx.app.clock, goals);
    json items = json::array();
    for (const auto& g : goals) items.push_back(goal_json(g, states.at(g.id)));
    return ok({{"today", day_text(ctx.today())}, {"items", items}, {"total_count", goals.size()}});
  });

  router.get("/goals/{id}", [](Ctx& ctx) { return ok(goal_detail(ctx, ctx.id_param("id", "目标"))); });

  router.post("/goals", [](Ctx& ctx) {
    const Goal g = read_goal(ctx);
    // A new goal has no descendants yet, so only the parent's existence can fail this check.
    check_parent(ctx, 0, g.parent_id);
    const std::string now = timestamp_text(ctx.now());
    // Only the NOT-NULL basics are inserted here; save_goal then fills in the rest with the same
    // statement used for updates.
    ctx.db.run("INSERT INTO goals (user_id, title, goal_type, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
               ctx.uid(), g.title, g.goal_type, now, now);
    const int64_t id = ctx.db.last_insert_id();
    save_goal(ctx, id, g);
    return created(goal_detail(ctx, id));
  });

  // The body is the whole goal, as on creation; members of other types are cleared.
  router.patch("/goals/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "目标");
    if (!goal_exists(ctx.db, ctx.uid(), id)) not_found("目标");
    const Goal g = read_goal(ctx);
    check_parent(ctx, id, g.parent_id);
    save_goal(ctx, id, g);
    return ok(goal_detail(ctx, id));
  });

  router.patch("/goals/{id}/parent", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "目标");
    if (!goal_exists(ctx.db, ctx.uid(), id)) not_found("目标");
    BodyReader in(ctx.body());
    // has, not has_value: the key must be present, while an explicit null is allowed and makes the
    // goal a root.
    if (!in.has("parent_id")) in.error("parent_id", "「parent_id」不能省略（null 表示作为根目标）");
    const auto parent_id = in.opt_id("parent_id");
    in.finish();
    check_parent(ctx, id, parent_id);
    ctx.db.run("UPDATE goals SET parent_id = ?, updated_at = ? WHERE id = ?", parent_id, timestamp_text(ctx.now()), id);
    return ok(goal_detail(ctx, id));
  });

  // Sub-goals become roots; the goal's links go with it.
  router.del("/goals/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "目标");
    if (!goal_exists(ctx.db, ctx.uid(), id)) not_found("目标");
    // Children are detached and wishes' upgraded_to references cleared before the goal row is
    // deleted, so nothing points at the removed id.
    ctx.db.run("UPDATE goals SET parent_id = NULL WHERE parent_id = ?", id);
    ctx.db.run("UPDATE wishes SET upgraded_to = NULL WHERE upgraded_to = ?", id);
    ctx.db.run("DELETE FROM goal_links WHERE goal_id = ?", id);
    ctx.db.run("DELETE FROM goals WHERE id = ?", id);
    return no_content();
  });
}

}  // namespace standin
