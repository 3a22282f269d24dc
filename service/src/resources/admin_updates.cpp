// Publishing application versions (/admin/app/updates); the newest one is what
// GET /app/updates/latest answers.
#include <regex>

#include "json_util.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Reads columns by the positions of kUpdateSelect.
json update_entry(Query& q) {
  return {{"id", id_json(q.i64(0))}, {"version", q.text(1)}, {"notes", q.text(2)}, {"created_at", q.text(3)}};
}

const char* const kUpdateSelect = "SELECT id, version, notes, created_at FROM app_updates ";

}  // namespace

void register_admin_updates_routes(Router& router) {
  router.get(
      "/admin/app/updates",
      [](Ctx& ctx) {
        json out = json::array();
        // Highest id first, which is publication order, newest first.
        Query q = ctx.db.query(std::string(kUpdateSelect) + "ORDER BY id DESC");
        while (q.next()) out.push_back(update_entry(q));
        return ok(out);
      },
      Access::Admin);

  router.post(
      "/admin/app/updates",
      [](Ctx& ctx) {
        BodyReader in(ctx.body());
        const std::string version = in.text("version", 32);
        // The whole text must be three dot-separated digit runs: "0.1.2" passes, "0.1", "v0.1.2"
        // and "1.0.0-beta" fail.
        static const std::regex semver(R"(\d+\.\d+\.\d+)");
        if (in.ok() && !std::regex_match(version, semver)) in.error("version", "版本号须为 semver 三段（如 0.1.2）");
        // Missing notes are stored as an empty text, not NULL.
        const std::string notes = in.opt_text("notes", text_limits::updates::notes).value_or("");
        in.finish();
        // Each version can be published once; a repeat is a 409 after the body has been validated.
        if (ctx.db.scalar("SELECT 1 FROM app_updates WHERE version = ?", version))
          throw ApiError(409, "版本 " + version + " 已发布过");
        ctx.db.run("INSERT INTO app_updates (version, notes, created_at) VALUES (?, ?, ?)", version, notes,
                   timestamp_text(ctx.now()));
        // Re-reads the inserted row so the answer carries the stored id and created_at.
        Query q = ctx.db.query(std::string(kUpdateSelect) + "WHERE id = ?", ctx.db.last_insert_id());
        q.next();
        return created(update_entry(q));
      },
      Access::Admin);
}

}  // namespace standin
