// Notes: dated texts with a mood; the service derives the title (when none is
// given), the word count and the time of day.
#include "notes.h"

#include "resources.h"
#include "router.h"
#include "text_limits.h"
#include "validation.h"

namespace standin {
namespace {

// A first line longer than 50 code points is cut to 50 and followed by "…".
constexpr size_t kDerivedTitleMax = 50;  // the note form promises the first 50 characters

// Inclusive at both ends.
bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// True for code points in the listed CJK ideograph blocks, including the supplementary planes.
bool is_ideograph(char32_t c) {
  return in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0x20000, 0x2FA1F);
}

// In ASCII, this means printable characters that are neither letters, digits nor space. Beyond
// ASCII, whole listed blocks count as symbols, plus U+FE0F.
bool is_symbol(char32_t c) {
  if (c < 0x80) return in(c, 0x21, 0x2F) || in(c, 0x3A, 0x40) || in(c, 0x5B, 0x60) || in(c, 0x7B, 0x7E);
  return in(c, 0xA1, 0xBF) || in(c, 0x2000, 0x206F) || in(c, 0x2190, 0x27BF) || in(c, 0x2E00, 0x2E7F) ||
         in(c, 0x3000, 0x303F) || in(c, 0xFE30, 0xFE4F) || in(c, 0xFE50, 0xFE6F) || in(c, 0xFF00, 0xFFEF) ||
         in(c, 0x1F000, 0x1FAFF) || c == 0xFE0F;
}

// Filtered by user as well, so another user's note is a 404.
json one_note(Ctx& ctx, int64_t id) {
  Query q =
      ctx.db.query(std::string("SELECT ") + kNoteColumns + " FROM notes WHERE id = ? AND user_id = ?", id, ctx.uid());
  if (!q.next()) not_found("笔记");
  return note_row_json(q);
}

json notes_between(Ctx& ctx, Day from, Day to) {
  json items = json::array();
  // Newest first: by date, then by time of day, then by id.
  Query q = ctx.db.query(std::string("SELECT ") + kNoteColumns +
                             " FROM notes WHERE user_id = ? AND note_date BETWEEN ? AND ? "
                             "ORDER BY note_date DESC, time_hhmm DESC, id DESC",
                         ctx.uid(), day_text(from), day_text(to));
  while (q.next()) items.push_back(note_row_json(q));
  return items;
}

struct NoteBody {
  std::string content;
  std::optional<std::string> title;
  std::optional<int64_t> mood;
  Day note_date;
};

NoteBody read_note(Ctx& ctx) {
  BodyReader in(ctx.body());
  NoteBody n;
  n.content = in.text("content", text_limits::notes::content);
  n.title = in.opt_text("title", text_limits::notes::title);
  n.mood = in.opt_integer("mood", 1, 5);
  // A note with no note_date is dated today.
  n.note_date = in.opt_day("note_date").value_or(ctx.today());
  in.finish();
  return n;
}

// Zero-padded 24-hour time, so 9:05 becomes "09:05"; eight bytes hold the five characters and the
// terminator.
std::string hhmm(const LocalTime& t) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

}  // namespace

// The column order must match the indexes used by note_row_json.
const char* const kNoteColumns = "id, content, title, title_auto, mood, note_date, time_hhmm, word_count, source";

json note_row_json(const Query& q) {
  return {{"id", id_json(q.i64(0))}, {"content", q.text(1)},           {"title", opt_json(q.opt_text(2))},
          {"title_auto", q.flag(3)}, {"mood", opt_json(q.opt_i64(4))}, {"note_date", q.text(5)},
          {"time_hhmm", q.text(6)},  {"word_count", q.i64(7)},         {"source", q.text(8)}};
}

// "hi 你好!" counts 4: the run "hi" counts once, the space closes the run, and 你, 好 and ! each count
// as one. A symbol also closes an open run.
int64_t word_count(std::string_view s) {
  int64_t count = 0;
  bool open = false;
  for (size_t i = 0; i < s.size();) {
    const char32_t c = next_code_point(s, i);
    if (is_blank(c)) {
      open = false;
    } else if (is_ideograph(c) || is_symbol(c)) {
      ++count;
      open = false;
    } else if (!open) {
      ++count;
      open = true;
    }
  }
  return count;
}

std::string derived_title(std::string_view content) {
  size_t start = 0;
  // The condition is <= so that text after the last newline is also examined; all-blank or empty
  // content yields an empty title.
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    const std::string line = trim(content.substr(start, end - start));
    if (!line.empty())
      return code_points(line) > kDerivedTitleMax ? cut_code_points(line, kDerivedTitleMax) + "…" : line;
    // At the last segment end equals size, so start moves past it and the loop stops.
    start = end + 1;
  }
  return {};
}

void register_notes_routes(Router& router) {
  router.get("/notes", [](Ctx& ctx) {
    auto q = ctx.query();
    const Day today = ctx.today();
    // Giving either start or end selects an explicit range, and then both are required.
    if (q.raw("start") || q.raw("end")) {
      const auto start = q.opt_day("start");
      const auto end = q.opt_day("end");
      if (!start) q.error("start", "「start」不能为空");
      if (!end) q.error("end", "「end」不能为空");
      q.finish();
      if (*start > *end) invalid({"query", "end"}, "「end」不能早于「start」");
      return ok({{"items", notes_between(ctx, *start, *end)}});
    }
    // days ranges from 1 to 3660, default 30. The window ends today, so days=1 covers today only
    // and 30 covers today plus the 29 days before it.
    const int64_t days = q.opt_integer("days", 1, 3660).value_or(30);
    q.finish();
    return ok({{"today", day_text(today)},
               {"total_count", ctx.db.scalar("SELECT count(*) FROM notes WHERE user_id = ?", ctx.uid()).value_or(0)},
               {"items", notes_between(ctx, today - (days - 1), today)}});
  });

  router.post("/notes", [](Ctx& ctx) {
    const NoteBody n = read_note(ctx);
    const std::string now = timestamp_text(ctx.now());
    ctx.db.run(
        "INSERT INTO notes (user_id, content, title, title_auto, mood, note_date, time_hhmm, word_count, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ctx.uid(), n.content, n.title ? *n.title : derived_title(n.content), !n.title, n.mood, day_text(n.note_date),
        hhmm(ctx.app.clock.local(ctx.now())), word_count(n.content), now, now);
    return created(one_note(ctx, ctx.db.last_insert_id()));
  });

  router.patch("/notes/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "笔记");
    one_note(ctx, id);  // 404 before validating the body
    const NoteBody n = read_note(ctx);
    // PATCH takes the whole body, as on creation. time_hhmm keeps its creation value, while the
    // derived title and word count are recomputed from the new content.
    ctx.db.run("UPDATE notes SET content = ?, title = ?, title_auto = ?, mood = ?, note_date = ?, word_count = ?, "
               "updated_at = ? WHERE id = ?",
               n.content, n.title ? *n.title : derived_title(n.content), !n.title, n.mood, day_text(n.note_date),
               word_count(n.content), timestamp_text(ctx.now()), id);
    return ok(one_note(ctx, id));
  });

  router.del("/notes/{id}", [](Ctx& ctx) {
    // Filtering by user makes another user's note change no row, which gives a 404.
    ctx.db.run("DELETE FROM notes WHERE id = ? AND user_id = ?", ctx.id_param("id", "笔记"), ctx.uid());
    if (ctx.db.changes() == 0) not_found("笔记");
    return no_content();
  });
}

}  // namespace standin
