// Wishes: things the user would like to do some day. `upgraded_to` (the goal a
// wish became) is set only by the service.
#include "json_util.h"
#include "owned_records.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Column indexes follow the order in kWishColumns.
json wish_json(Query& q) {
  return {{"id", id_json(q.i64(0))},
          {"title", q.text(1)},
          {"note", opt_json(q.opt_text(2))},
          {"color", opt_json(q.opt_text(3))},
          {"upgraded_to", opt_id_json(q.opt_i64(4))},
          {"created_at", q.text(5)}};
}

// The trailing space lets callers append a WHERE clause.
const char* const kWishColumns = "SELECT id, title, note, color, upgraded_to, created_at FROM wishes ";

// Filtering by user makes another user's wish read as missing.
json load_wish(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string(kWishColumns) + "WHERE id = ? AND user_id = ?", id, ctx.uid());
  if (!q.next()) not_found("愿望");
  return wish_json(q);
}

struct WishBody {
  std::string title;
  std::optional<std::string> note, color;
};

// POST and PATCH share this reader, so both validate the same three fields and end with finish
// before any write.
WishBody read_wish(Ctx& ctx) {
  BodyReader in(ctx.body());
  WishBody w{in.text("title", text_limits::wishes::title), in.opt_text("note", text_limits::wishes::note),
             in.opt_color("color")};
  in.finish();
  return w;
}

}  // namespace

void register_wishes_routes(Router& router) {
  router.get("/wishes", [](Ctx& ctx) {
    json items = json::array();
    Query q = ctx.db.query(std::string(kWishColumns) + "WHERE user_id = ? ORDER BY id DESC", ctx.uid());
    while (q.next()) items.push_back(wish_json(q));
    return ok({{"items", items}});
  });

  router.post("/wishes", [](Ctx& ctx) {
    const WishBody w = read_wish(ctx);
    const std::string now = timestamp_text(ctx.now());
    // created_at and updated_at share one timestamp; upgraded_to is never written by these routes.
    ctx.db.run("INSERT INTO wishes (user_id, title, note, color, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
               ctx.uid(), w.title, w.note, w.color, now, now);
    return created(load_wish(ctx, ctx.db.last_insert_id()));
  });

  // The body is the whole record, as on creation.
  router.patch("/wishes/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "愿望");
    // Loads first so a missing or foreign wish reports not found before any body error.
    load_wish(ctx, id);
    const WishBody w = read_wish(ctx);
    // Only the id is in the WHERE clause; ownership was checked by the load above.
    ctx.db.run("UPDATE wishes SET title = ?, note = ?, color = ?, updated_at = ? WHERE id = ?", w.title, w.note,
               w.color, timestamp_text(ctx.now()), id);
    return ok(load_wish(ctx, id));
  });

  router.del("/wishes/{id}", [](Ctx& ctx) { return delete_owned_record(ctx, "wishes", "愿望"); });
}

}  // namespace standin
