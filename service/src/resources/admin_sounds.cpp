// Ambient sounds for focus sessions, administered under /admin/ambient-sounds.
// The audio lives in the database under a name the service makes from the
// slug and the audio format (never the uploader's file name) and is served
// publicly at /media/sounds/<name>, the sound's `url`. The bytes go through
// the text binding, which SQLite stores and returns unchanged.
#include <regex>

#include "json_util.h"
#include "resources.h"
#include "router.h"
#include "sound_upload.h"
#include "text_limits.h"

namespace standin {
namespace {

// Icon stored when the body gives none, on creation and on a full update alike.
const char* const kDefaultIcon = "🎵";

// The editable texts shared by creation and the full PUT; sort_order keeps 100 only when the body
// may omit it.
struct SoundTexts {
  std::string label;
  std::string icon;
  std::optional<std::string> hint;
  int64_t sort_order = 100;
  std::optional<std::string> credit;
};

// Errors collect in `in` instead of throwing, so the caller's finish() reports every bad field at
// once. With sort_order_required (the full PUT) a missing sort_order is an error; on creation it
// may be left out and stays 100.
SoundTexts read_texts(BodyReader& in, bool sort_order_required) {
  SoundTexts t;
  t.label = in.text("label", text_limits::sounds::label);
  t.icon = in.opt_text("icon", text_limits::sounds::icon).value_or(kDefaultIcon);
  t.hint = in.opt_text("hint", text_limits::sounds::hint);
  if (sort_order_required || in.has_value("sort_order"))
    t.sort_order = in.integer("sort_order", -1000000000, 1000000000);
  t.credit = in.opt_text("credit", text_limits::sounds::credit);
  return t;
}

// The URL follows the stored filename, so it changes whenever the filename does; the /media/sounds
// route registered below answers it.
std::string sound_url(const Settings& settings, const std::string& filename) {
  return settings.base_url() + "/media/sounds/" + filename;
}

// Ends in a space so callers can append a WHERE or ORDER BY clause; sound_json reads the columns
// by these positions. The audio and content type are not selected, so listing never loads audio
// bytes.
const char* const kSoundSelect =
    "SELECT id, slug, label, icon, hint, sort_order, enabled, credit, filename FROM ambient_sounds ";

json sound_json(const Settings& settings, Query& q) {
  return {{"id", id_json(q.i64(0))},
          {"slug", q.text(1)},
          {"label", q.text(2)},
          {"icon", q.text(3)},
          {"hint", opt_json(q.opt_text(4))},
          {"sort_order", q.i64(5)},
          {"enabled", q.flag(6)},
          {"credit", opt_json(q.opt_text(7))},
          {"filename", q.text(8)},
          {"url", sound_url(settings, q.text(8))}};
}

// Throws not-found when no row has the id; the update routes also call it only as an existence
// check before touching the row.
json load_sound(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string(kSoundSelect) + "WHERE id = ?", id);
  if (!q.next()) not_found("背景音");
  return sound_json(ctx.app.settings, q);
}

// Runs outside the Router: it acquires its own connection and makes no access check, so anyone who
// has the URL gets the audio. The body is the stored audio text, sent with the stored content
// type.
void serve_sound(App& app, const httplib::Request& req, httplib::Response& res) {
  if (intercept_for_tests(app, req, res)) return;
  auto conn = app.db.acquire();
  Query q = conn->query("SELECT content_type, audio FROM ambient_sounds WHERE filename = ?", req.matches[1].str());
  if (!q.next()) return write_error(res, 404, "音频不存在");
  res.set_content(q.text(1), q.text(0));
}

}  // namespace

void register_admin_sounds_routes(Router& router) {
  router.get(
      "/admin/ambient-sounds",
      [](Ctx& ctx) {
        json out = json::array();
        Query q = ctx.db.query(std::string(kSoundSelect) + "ORDER BY sort_order, id");
        while (q.next()) out.push_back(sound_json(ctx.app.settings, q));
        return ok(out);
      },
      Access::Admin);

  router.post(
      "/admin/ambient-sounds",
      [](Ctx& ctx) {
        const Audio audio = read_audio(ctx.req);
        const json fields = form_fields(ctx.req);
        BodyReader in(fields);
        const std::string slug = in.text("slug", text_limits::sounds::slug);
        // The whole slug must match: a lowercase letter, then up to 29 lowercase letters, digits
        // or hyphens, so 1 to 30 characters; "rain-2" passes, "2rain" and "Rain" fail. The check
        // runs only while `in` is ok, so a field that already failed gets no second error.
        static const std::regex slug_pattern("[a-z][a-z0-9-]{0,29}");
        if (in.ok() && !std::regex_match(slug, slug_pattern))
          in.error("slug", "「slug」须以小写字母开头，只含小写字母、数字和连字符，最长 30 个字符");
        const SoundTexts t = read_texts(in, false);
        in.finish();
        // Checked after finish(), so malformed bodies are refused before the database is asked. A
        // slug has no dot, so the filename slug + "." + extension (e.g. "rain" with extension
        // "ogg" gives "rain.ogg") stays distinct between sounds.
        if (ctx.db.scalar("SELECT 1 FROM ambient_sounds WHERE slug = ?", slug))
          throw ApiError(409, "slug「" + slug + "」已被占用");
        const std::string now = timestamp_text(ctx.now());
        ctx.db.run(
            "INSERT INTO ambient_sounds (slug, label, icon, hint, sort_order, enabled, credit, filename, content_type, "
            "audio, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
            slug, t.label, t.icon, t.hint, t.sort_order, t.credit, slug + "." + audio.format->extension,
            audio.format->content_type, audio.bytes, now, now);
        // New sounds start enabled.
        return created(load_sound(ctx, ctx.db.last_insert_id()));
      },
      Access::Admin, Locking::WholeRequest, {kSoundFormBytes, kAudioTooLarge});

  // The whole editable record, or {enabled} alone.
  router.put(
      "/admin/ambient-sounds/{id}",
      [](Ctx& ctx) {
        const int64_t id = ctx.id_param("id", "背景音");
        // Answers 404 for an unknown id before the body is validated.
        load_sound(ctx, id);
        BodyReader in(ctx.body());
        const std::string now = timestamp_text(ctx.now());
        // A body whose only member is "enabled" toggles the flag alone; {"enabled": false,
        // "label": "Rain"} has two members and is taken as the whole record, so it needs label,
        // sort_order and enabled.
        if (ctx.body().size() == 1 && in.has("enabled")) {
          const bool enabled = in.boolean("enabled");
          in.finish();
          ctx.db.run("UPDATE ambient_sounds SET enabled = ?, updated_at = ? WHERE id = ?", enabled, now, id);
          return ok(load_sound(ctx, id));
        }
        // sort_order is required here, so a full update cannot reset it to 100 by leaving it out.
        const SoundTexts t = read_texts(in, true);
        const bool enabled = in.boolean("enabled");
        in.finish();
        ctx.db.run("UPDATE ambient_sounds SET label = ?, icon = ?, hint = ?, sort_order = ?, enabled = ?, credit = ?, "
                   "updated_at = ? WHERE id = ?",
                   t.label, t.icon, t.hint, t.sort_order, enabled, t.credit, now, id);
        return ok(load_sound(ctx, id));
      },
      Access::Admin);

  // A new file of the same format keeps the sound's URL.
  router.post("/admin/ambient-sounds/{id}/file",
              [](Ctx& ctx) {
                const int64_t id = ctx.id_param("id", "背景音");
                // Loaded for the slug: the new filename is slug plus the new format's extension,
                // so "rain.mp3" replaced by an ogg file becomes "rain.ogg", and the old URL stops
                // answering.
                const json sound = load_sound(ctx, id);
                const Audio audio = read_audio(ctx.req);
                ctx.db.run(
                    "UPDATE ambient_sounds SET filename = ?, content_type = ?, audio = ?, updated_at = ? WHERE id = ?",
                    sound["slug"].get<std::string>() + "." + audio.format->extension, audio.format->content_type,
                    audio.bytes, timestamp_text(ctx.now()), id);
                return ok(load_sound(ctx, id));
              },
              Access::Admin, Locking::WholeRequest, {kSoundFormBytes, kAudioTooLarge});

  router.del(
      "/admin/ambient-sounds/{id}",
      [](Ctx& ctx) {
        const int64_t id = ctx.id_param("id", "背景音");
        // Deleting first and then checking the changed-row count gives the 404 without a separate
        // lookup.
        ctx.db.run("DELETE FROM ambient_sounds WHERE id = ?", id);
        if (ctx.db.changes() == 0) not_found("背景音");
        return no_content();
      },
      Access::Admin);

  // Registered on the underlying server rather than the Router, with the app captured by reference
  // for the server's lifetime; `[^/]+` takes exactly one path segment as the filename.
  App& app = router.app();
  router.server().Get(R"(/media/sounds/([^/]+))",
                      [&app](const httplib::Request& req, httplib::Response& res) { serve_sound(app, req, res); });
}

}  // namespace standin
