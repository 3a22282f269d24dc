// Plans: dated to-dos with importance, urgency, colour, progress and a
// completion mood and summary.
#include "plans.h"

#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {

// append_plan_row reads columns by position: id at index 0, then kPlanMembers in order. Keep this
// list and that table aligned.
const char* const kPlanColumns =
    "id, title, note, plan_date, sort_order, done, in_progress, progress, mood, summary, color, importance, urgency, "
    "created_at, updated_at";

namespace {

// Flag is always written as true or false. Text and Integer are written as null when the column is
// NULL.
enum class PlanValue { Text, Integer, Flag };
// The members after the id, in kPlanColumns order, each key written with the
// punctuation before its value.
struct PlanMember {
  std::string_view key;
  PlanValue kind;
};
// Entry i is read from column i + 1. Each key starts with a comma because the id is already
// written. There are fourteen entries, one per column after id.
constexpr PlanMember kPlanMembers[] = {
    {R"(,"title":)", PlanValue::Text},         {R"(,"note":)", PlanValue::Text},
    {R"(,"plan_date":)", PlanValue::Text},     {R"(,"sort_order":)", PlanValue::Integer},
    {R"(,"done":)", PlanValue::Flag},          {R"(,"in_progress":)", PlanValue::Flag},
    {R"(,"progress":)", PlanValue::Text},      {R"(,"mood":)", PlanValue::Integer},
    {R"(,"summary":)", PlanValue::Text},       {R"(,"color":)", PlanValue::Text},
    {R"(,"importance":)", PlanValue::Integer}, {R"(,"urgency":)", PlanValue::Integer},
    {R"(,"created_at":)", PlanValue::Text},    {R"(,"updated_at":)", PlanValue::Text},
};

// Flag is checked before NULL, so a flag column never comes out as null.
void append_plan_value(std::string& out, const Query& q, int col, PlanValue kind) {
  if (kind == PlanValue::Flag) {
    out += q.flag(col) ? "true" : "false";
  } else if (q.is_null(col)) {
    out += "null";
  } else if (kind == PlanValue::Integer) {
    append_json_int(out, q.i64(col));
  } else {
    append_json_string(out, q.view(col));
  }
}

}  // namespace

// The id goes out as a JSON string: id 42 becomes "id":"42". Other integers stay numbers.
void append_plan_row(std::string& out, const Query& q) {
  out += R"({"id":")";
  append_json_int(out, q.i64(0));
  out += '"';
  int col = 1;
  for (const PlanMember& m : kPlanMembers) {
    out += m.key;
    append_plan_value(out, q, col++, m.kind);
  }
  out += '}';
}

namespace {

// Uses plans_where, so one plan has the same shape as a list item. The query is limited to the
// user, so another user's id goes to not_found.
json one_plan(Ctx& ctx, int64_t id) {
  const json items = json::parse(plans_where(ctx.db, ctx.uid(), "id = ?", id));
  if (items.empty()) not_found("计划");
  return items[0];
}

// {"today": ..., "items": [...]} with the items as written by plans_where.
Reply plan_list(Ctx& ctx, const std::string& items) {
  // The object is built as text because `items` is already JSON array text.
  std::string out = "{";
  append_json_key(out, "today");
  append_json_string(out, day_text(ctx.today()));
  append_json_key(out, "items");
  out += items;
  out += '}';
  return ok_text(std::move(out));
}

// max() is NULL when the user has no plan that day, so the result is 1. With orders 1, 2 and 5 on
// the day, the result is 6.
int64_t next_sort_order(Connection& db, int64_t user_id, const std::string& day) {
  return db.scalar("SELECT max(sort_order) FROM plans WHERE user_id = ? AND plan_date = ?", user_id, day).value_or(0) +
         1;
}

// The writable columns of one plan. PATCH loads it, changes only the fields sent, then writes all
// of them back.
struct PlanRow {
  std::string title;
  std::optional<std::string> note;
  std::string plan_date;
  int64_t sort_order;
  bool done, in_progress;
  std::optional<std::string> progress;
  std::optional<int64_t> mood;
  std::optional<std::string> summary, color;
  std::optional<int64_t> importance, urgency;
  std::optional<std::string> done_at;
};

// Field order follows the SELECT column indices. Filtering on user_id makes another user's plan
// not found.
PlanRow load_row(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(
      "SELECT title, note, plan_date, sort_order, done, in_progress, progress, mood, summary, color, importance, "
      "urgency, done_at FROM plans WHERE id = ? AND user_id = ?",
      id, ctx.uid());
  if (!q.next()) not_found("计划");
  return {q.text(0),    q.opt_text(1), q.text(2),     q.i64(3),      q.flag(4),     q.flag(5),     q.opt_text(6),
          q.opt_i64(7), q.opt_text(8), q.opt_text(9), q.opt_i64(10), q.opt_i64(11), q.opt_text(12)};
}

}  // namespace

void register_plans_routes(Router& router) {
  router.get("/plans", [](Ctx& ctx) {
    auto q = ctx.query();
    // Start and end come from the query, bounded by today and kMaxListWindowDays.
    const auto [start, end] = read_day_window(q, ctx.today(), kMaxListWindowDays);
    return plan_list(ctx, plans_where(ctx.db, ctx.uid(), "plan_date BETWEEN ? AND ?", day_text(start), day_text(end)));
  });

  // Every unfinished plan of any date, overdue ones included.
  router.get("/plans/open", [](Ctx& ctx) { return plan_list(ctx, plans_where(ctx.db, ctx.uid(), "done = 0")); });

  router.get("/plans/{id}", [](Ctx& ctx) { return ok(one_plan(ctx, ctx.id_param("id", "计划"))); });

  router.post("/plans", [](Ctx& ctx) {
    BodyReader in(ctx.body());
    const std::string title = in.text("title", text_limits::plans::title);
    const auto note = in.opt_text("note", text_limits::plans::note);
    // plan_date defaults to today.
    const std::string day = day_text(in.opt_day("plan_date").value_or(ctx.today()));
    const auto importance = in.opt_integer("importance", 1, 3);
    const auto urgency = in.opt_integer("urgency", 1, 3);
    const auto color = in.opt_color("color");
    in.finish();
    const std::string now = timestamp_text(ctx.now());
    // The next sort_order is computed before the insert, so the new plan goes last on its day.
    ctx.db.run(
        "INSERT INTO plans (user_id, title, note, plan_date, sort_order, importance, urgency, color, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ctx.uid(), title, note, day, next_sort_order(ctx.db, ctx.uid(), day), importance, urgency, color, now, now);
    // last_insert_id is read on the same connection right after the insert.
    return created(one_plan(ctx, ctx.db.last_insert_id()));
  });

  router.patch("/plans/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "计划");
    // Loading first returns 404 for a missing plan before the body is read. Fields absent from the
    // body keep their stored values.
    PlanRow p = load_row(ctx, id);
    BodyReader in(ctx.body());
    if (in.has("title")) p.title = in.text("title", text_limits::plans::title);
    if (in.has("note")) p.note = in.opt_text("note", text_limits::plans::note);
    if (in.has("importance")) p.importance = in.opt_integer("importance", 1, 3);
    if (in.has("urgency")) p.urgency = in.opt_integer("urgency", 1, 3);
    if (in.has("color")) p.color = in.opt_color("color");
    if (in.has("progress")) p.progress = in.opt_text("progress", text_limits::plans::progress);
    if (in.has("summary")) p.summary = in.opt_text("summary", text_limits::plans::summary);
    if (in.has("mood")) p.mood = in.opt_integer("mood", 1, 5);
    std::optional<std::string> new_day;
    // A sent plan_date must be a day (in.day, not opt_day), so it cannot be cleared.
    if (in.has("plan_date")) new_day = day_text(in.day("plan_date"));
    // The body key "started" sets the in_progress column.
    if (in.has("started")) p.in_progress = in.boolean("started");
    if (in.has("done")) {
      const bool done = in.boolean("done");
      // done_at is stamped only on the false-to-true change. Sending done:true again keeps the
      // first stamp. done:false clears it.
      if (done && !p.done) p.done_at = timestamp_text(ctx.now());
      if (!done) p.done_at.reset();
      p.done = done;
    }
    in.finish();
    // This runs after all fields are read, so {"started":true,"done":true} still leaves
    // in_progress false.
    if (p.done) p.in_progress = false;
    // Moving to another day puts the plan last there. Sending the same day keeps its order.
    if (new_day && *new_day != p.plan_date) {
      p.plan_date = *new_day;
      p.sort_order = next_sort_order(ctx.db, ctx.uid(), p.plan_date);
    }
    // The WHERE has only the id because load_row already checked ownership.
    ctx.db.run(
        "UPDATE plans SET title = ?, note = ?, plan_date = ?, sort_order = ?, done = ?, in_progress = ?, progress = ?, "
        "mood = ?, summary = ?, color = ?, importance = ?, urgency = ?, done_at = ?, updated_at = ? WHERE id = ?",
        p.title, p.note, p.plan_date, p.sort_order, p.done, p.in_progress, p.progress, p.mood, p.summary, p.color,
        p.importance, p.urgency, p.done_at, timestamp_text(ctx.now()), id);
    return ok(one_plan(ctx, id));
  });

  router.del("/plans/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "计划");
    // changes() is 0 both for a missing id and for another user's plan, and both give 404.
    ctx.db.run("DELETE FROM plans WHERE id = ? AND user_id = ?", id, ctx.uid());
    if (ctx.db.changes() == 0) not_found("计划");
    return no_content();
  });
}

}  // namespace standin
