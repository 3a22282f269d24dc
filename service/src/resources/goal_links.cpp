/*
 * Links goals to habits, plans, notes, countdowns and focus sessions, and renders each link with
 * what the linked record shows now. resolve looks up one record of a given kind, always filtered
 * by the user. link_json joins a goal_links row with that lookup, and goal_links_json lists a
 * goal's links that way. The routes check that the goal exists before adding or removing a link. A
 * link whose record is no longer found stays in place and is reported with missing set to true.
 */
#include "goal_links.h"

#include "goal_progress.h"
#include "router.h"
#include "validation.h"

namespace standin {
namespace {

// What resolve found. The defaults (not found, empty title and icon, not done, no date) are what
// an unknown kind or an absent record yields.
struct Resolved {
  bool found = false;
  std::string title;
  std::string icon;
  bool done = false;
  std::optional<std::string> date;
};

// The linked record as the user sees it; habits that were deleted (archived)
// count as gone.
Resolved resolve(Connection& db, int64_t user_id, const std::string& kind, int64_t id) {
  Resolved r;
  if (kind == "habit") {
    Query q =
        db.query("SELECT name, icon FROM habits WHERE id = ? AND user_id = ? AND archived_on IS NULL", id, user_id);
    // The assignment inside the condition records whether a row came back, and the fields are
    // filled only in that case.
    if ((r.found = q.next())) r.title = q.text(0), r.icon = q.text(1);
  } else if (kind == "plan") {
    Query q = db.query("SELECT title, done, plan_date FROM plans WHERE id = ? AND user_id = ?", id, user_id);
    if ((r.found = q.next())) r.title = q.text(0), r.done = q.flag(1), r.date = q.text(2);
  } else if (kind == "note") {
    Query q = db.query("SELECT title, content FROM notes WHERE id = ? AND user_id = ?", id, user_id);
    if ((r.found = q.next())) {
      // A note with a NULL title is shown by the first 20 code points of its trimmed content.
      r.title = q.opt_text(0).value_or(cut_code_points(trim(q.text(1)), 20));
      r.icon = "📔";
    }
  } else if (kind == "countdown") {
    Query q = db.query("SELECT title, icon FROM countdowns WHERE id = ? AND user_id = ?", id, user_id);
    if ((r.found = q.next())) r.title = q.text(0), r.icon = q.text(1);
  } else if (kind == "focus") {
    Query q = db.query("SELECT title FROM focus_sessions WHERE id = ? AND user_id = ?", id, user_id);
    if ((r.found = q.next())) r.title = q.text(0), r.icon = "⏱️";
  }
  // A kind outside the five branches falls through with found still false.
  return r;
}

// link must be positioned on a row of kLinkColumns: 0 id, 1 entity_kind, 2 entity_id, 3 role.
// Every member is read from that row, and resolve runs its own separate query.
json link_json(Connection& db, int64_t user_id, Query& link) {
  const std::string kind = link.text(1);
  const int64_t entity_id = link.i64(2);
  const Resolved r = resolve(db, user_id, kind, entity_id);
  return {{"id", id_json(link.i64(0))},
          {"entity_kind", kind},
          {"entity_id", id_json(entity_id)},
          {"role", opt_json(link.opt_text(3))},
          {"title", r.title},
          {"icon", r.icon},
          {"missing", !r.found},
          {"entity_done", r.done},
          {"entity_date", opt_json(r.date)}};
}

// The trailing space lets callers append a WHERE clause directly.
const char* const kLinkColumns = "SELECT id, entity_kind, entity_id, role FROM goal_links ";

}  // namespace

json goal_links_json(Connection& db, int64_t user_id, int64_t goal_id) {
  json out = json::array();
  // Filters by goal only; the user id is used to resolve each linked record.
  Query q = db.query(std::string(kLinkColumns) + "WHERE goal_id = ? ORDER BY id", goal_id);
  while (q.next()) out.push_back(link_json(db, user_id, q));
  return out;
}

void register_goal_links_routes(Router& router) {
  router.post("/goals/{id}/links", [](Ctx& ctx) {
    // The goal is checked before the body is read, so an unknown goal is a 404 whatever the body
    // holds.
    const int64_t goal_id = ctx.id_param("id", "目标");
    if (!goal_exists(ctx.db, ctx.uid(), goal_id)) not_found("目标");
    BodyReader in(ctx.body());
    const std::string kind = in.one_of("entity_kind", {"habit", "plan", "note", "countdown", "focus"});
    const auto entity_id = in.opt_id("entity_id");
    // opt_id accepts null or absence, so this extra check is what makes entity_id required.
    if (!in.has_value("entity_id")) in.error("entity_id", "「entity_id」不能为空");
    // role is optional, but when it is given it must be one of the two values.
    const auto role =
        in.has_value("role") ? std::optional(in.one_of("role", {"contributes", "related"})) : std::nullopt;
    in.finish();
    // The record must resolve now, so an archived habit or another user's record cannot be linked.
    if (!resolve(ctx.db, ctx.uid(), kind, *entity_id).found) throw ApiError(404, "要关联的事项不存在");
    // The same record may be linked to a goal only once; a second attempt is a 409.
    if (ctx.db.scalar("SELECT 1 FROM goal_links WHERE goal_id = ? AND entity_kind = ? AND entity_id = ?", goal_id, kind,
                      *entity_id))
      throw ApiError(409, "这个事项已经关联到该目标了");
    ctx.db.run("INSERT INTO goal_links (goal_id, entity_kind, entity_id, role, created_at) VALUES (?, ?, ?, ?, ?)",
               goal_id, kind, *entity_id, role, timestamp_text(ctx.now()));
    // The new row is read back through kLinkColumns so the reply has the same shape as an item of
    // goal_links_json.
    Query q = ctx.db.query(std::string(kLinkColumns) + "WHERE id = ?", ctx.db.last_insert_id());
    q.next();
    return created(link_json(ctx.db, ctx.uid(), q));
  });

  router.del("/goals/{id}/links/{linkId}", [](Ctx& ctx) {
    const int64_t goal_id = ctx.id_param("id", "目标");
    const int64_t link_id = ctx.id_param("linkId", "关联");
    if (!goal_exists(ctx.db, ctx.uid(), goal_id)) not_found("目标");
    // Matching on goal_id as well means a link id that belongs to another goal changes no row and
    // gives a 404.
    ctx.db.run("DELETE FROM goal_links WHERE id = ? AND goal_id = ?", link_id, goal_id);
    if (ctx.db.changes() == 0) not_found("关联");
    return no_content();
  });
}

}  // namespace standin
