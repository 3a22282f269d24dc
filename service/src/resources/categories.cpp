// Categories: the user's own groupings of habits, goals, notes and other
// records. The service keeps the membership; a member whose record is gone no
// longer counts, and deleting a category unlinks its members and deletes none.
#include "json_util.h"
#include "owned_records.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Members whose record still exists (habits: not archived).
const char* const kCategorySelect = R"SQL(
SELECT c.id, c.name, c.note, c.color, c.icon, (
  SELECT count(*) FROM category_members m WHERE m.category_id = c.id AND CASE m.entity_kind
    WHEN 'habit' THEN EXISTS (SELECT 1 FROM habits h WHERE h.id = m.entity_id AND h.archived_on IS NULL)
    WHEN 'goal' THEN EXISTS (SELECT 1 FROM goals g WHERE g.id = m.entity_id)
    WHEN 'plan' THEN EXISTS (SELECT 1 FROM plans p WHERE p.id = m.entity_id)
    WHEN 'note' THEN EXISTS (SELECT 1 FROM notes n WHERE n.id = m.entity_id)
    WHEN 'wish' THEN EXISTS (SELECT 1 FROM wishes w WHERE w.id = m.entity_id)
    WHEN 'countdown' THEN EXISTS (SELECT 1 FROM countdowns d WHERE d.id = m.entity_id)
    ELSE 0 END)
FROM categories c )SQL";

// Reads columns by the positions of kCategorySelect; member_count counts only members whose record
// still exists, so it can be lower than the stored links.
json category_json(Query& q) {
  return {{"id", id_json(q.i64(0))},         {"name", q.text(1)},
          {"note", opt_json(q.opt_text(2))}, {"color", opt_json(q.opt_text(3))},
          {"icon", opt_json(q.opt_text(4))}, {"member_count", q.i64(5)}};
}

// Filtering on user_id makes another user's category a 404, the same as a missing one.
json load_category(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string(kCategorySelect) + "WHERE c.id = ? AND c.user_id = ?", id, ctx.uid());
  if (!q.next()) not_found("分类");
  return category_json(q);
}

struct CategoryBody {
  std::string name;
  std::optional<std::string> note, color, icon;
};

// Both creation and PATCH read the whole record here, so a PATCH that omits note, color or icon
// clears them.
CategoryBody read_category(Ctx& ctx) {
  BodyReader in(ctx.body());
  CategoryBody c{in.text("name", text_limits::categories::name), in.opt_text("note", text_limits::categories::note),
                 in.opt_color("color"), in.opt_text("icon", 10)};
  in.finish();
  return c;
}

}  // namespace

void register_categories_routes(Router& router) {
  router.get("/categories", [](Ctx& ctx) {
    json items = json::array();
    // Ordered by id, i.e. creation order; total_count is just the number of items returned, with
    // no paging.
    Query q = ctx.db.query(std::string(kCategorySelect) + "WHERE c.user_id = ? ORDER BY c.id", ctx.uid());
    while (q.next()) items.push_back(category_json(q));
    const auto count = items.size();
    return ok({{"items", std::move(items)}, {"total_count", count}});
  });

  router.post("/categories", [](Ctx& ctx) {
    const CategoryBody c = read_category(ctx);
    const std::string now = timestamp_text(ctx.now());
    ctx.db.run("INSERT INTO categories (user_id, name, note, color, icon, created_at, updated_at) VALUES (?, ?, ?, ?, "
               "?, ?, ?)",
               ctx.uid(), c.name, c.note, c.color, c.icon, now, now);
    return created(load_category(ctx, ctx.db.last_insert_id()));
  });

  // The body is the whole record, as on creation.
  router.patch("/categories/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "分类");
    // The ownership check: the UPDATE below filters by id alone and relies on this 404 for ids the
    // user does not own.
    load_category(ctx, id);
    const CategoryBody c = read_category(ctx);
    ctx.db.run("UPDATE categories SET name = ?, note = ?, color = ?, icon = ?, updated_at = ? WHERE id = ?", c.name,
               c.note, c.color, c.icon, timestamp_text(ctx.now()), id);
    return ok(load_category(ctx, id));
  });

  router.del("/categories/{id}", [](Ctx& ctx) { return delete_owned_record(ctx, "categories", "分类"); });
}

}  // namespace standin
