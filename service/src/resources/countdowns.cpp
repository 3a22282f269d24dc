// Countdowns: a target day, optionally repeated every year by the solar or the
// lunar calendar. The service computes the occurrence a row shows (`next_date`)
// and the days until it (`days_left`) from its own today.
#include <algorithm>

#include "anniversaries.h"
#include "json_util.h"
#include "owned_records.h"
#include "resources.h"
#include "router.h"
#include "text_limits.h"

namespace standin {
namespace {

// Bounds for target_date, enforced in read_countdown.
const Day kEarliestDay = day_from_ymd(1900, 1, 1);
const Day kLatestDay = day_from_ymd(2100, 12, 31);

// One countdown row with its target parsed to a Day; remind_days defaults to 7.
struct Countdown {
  int64_t id = 0;
  std::string title;
  std::string icon;
  std::optional<std::string> color;
  std::optional<std::string> note;
  Day target_date = 0;
  bool repeat_yearly = false;
  bool lunar = false;
  int64_t remind_days = 7;
};

// Not repeating: the target day itself (days may be negative). Repeating: the
// first anniversary on or after today, never before the target day itself.
Day next_occurrence(const Countdown& c, Day today) {
  // A non-repeating countdown keeps its target, so one three days past shows days_left -3.
  if (!c.repeat_yearly) return c.target_date;
  // Starting at the later of today and the target keeps a future target from yielding an earlier
  // anniversary: a target 2030-01-01 seen in 2024 starts the search at 2030-01-01 itself.
  const Day from = std::max(today, c.target_date);
  // When no lunar anniversary is found, the solar one on or after `from` is used instead.
  if (c.lunar)
    if (auto day = next_lunar_anniversary(c.target_date, from)) return *day;
  return next_solar_anniversary(c.target_date, from);
}

json countdown_json(const Countdown& c, Day today) {
  // days_left is simply next minus today, so 0 means the occurrence is today.
  const Day next = next_occurrence(c, today);
  return {{"id", id_json(c.id)},
          {"title", c.title},
          {"icon", c.icon},
          {"color", opt_json(c.color)},
          {"note", opt_json(c.note)},
          {"target_date", day_text(c.target_date)},
          {"repeat_yearly", c.repeat_yearly},
          {"lunar", c.lunar},
          {"remind_days", c.remind_days},
          {"next_date", day_text(next)},
          {"days_left", next - today}};
}

std::vector<Countdown> load_countdowns(Ctx& ctx, std::optional<int64_t> only) {
  // With `only` empty the `? IS NULL` test is true and every countdown of the user is returned;
  // with an id, at most that one. Both are bound twice because the query has two placeholders.
  Query q = ctx.db.query(
      "SELECT id, title, icon, color, note, target_date, repeat_yearly, lunar, remind_days FROM countdowns "
      "WHERE user_id = ? AND (? IS NULL OR id = ?) ORDER BY id",
      ctx.uid(), only, only);
  std::vector<Countdown> out;
  // A stored target_date that does not parse becomes day 0.
  while (q.next())
    out.push_back({q.i64(0), q.text(1), q.text(2), q.opt_text(3), q.opt_text(4), parse_day(q.text(5)).value_or(0),
                   q.flag(6), q.flag(7), q.i64(8)});
  return out;
}

json load_countdown(Ctx& ctx, int64_t id) {
  const auto found = load_countdowns(ctx, id);
  if (found.empty()) not_found("倒计时");
  return countdown_json(found.front(), ctx.today());
}

Countdown read_countdown(Ctx& ctx) {
  BodyReader in(ctx.body());
  Countdown c;
  c.title = in.text("title", text_limits::countdowns::title);
  c.icon = in.opt_text("icon", 10).value_or("⏳");
  c.color = in.opt_color("color");
  c.note = in.opt_text("note", text_limits::countdowns::note);
  c.target_date = in.day("target_date");
  c.repeat_yearly = in.boolean("repeat_yearly");
  // lunar defaults to false and remind_days to 7 when absent.
  c.lunar = in.has_value("lunar") && in.boolean("lunar");
  c.remind_days = in.has_value("remind_days") ? in.integer("remind_days", 0, 3650) : 7;
  // Checked only while `in` is ok, so an unreadable target_date is not reported twice.
  if (in.ok() && (c.target_date < kEarliestDay || c.target_date > kLatestDay))
    in.error("target_date", "「target_date」应在 1900-01-01 到 2100-12-31 之间");
  // Reported even after other errors, since lunar is meaningful only for yearly repeats.
  if (c.lunar && !c.repeat_yearly) in.error("lunar", "「lunar」只能用于每年重复的倒计时");
  // A lunar countdown must have a target the solar-to-lunar conversion accepts; otherwise it is
  // refused.
  if (in.ok() && c.lunar && !lunar_from_solar(c.target_date))
    in.error("target_date", "「target_date」超出农历可换算的范围");
  // Only 0, 7, 30 and 3650 are accepted, although 0..3650 was read; 14 is refused here.
  if (in.ok() && c.remind_days != 0 && c.remind_days != 7 && c.remind_days != 30 && c.remind_days != 3650)
    in.error("remind_days", "「remind_days」只能是 0、7、30、3650");
  in.finish();
  return c;
}

// Upcoming occurrences first (soonest first), then past ones (latest first).
bool shown_before(const json& a, const json& b) {
  // days_left of 5, 0, -2, 3 and -10 sort as 0, 3, 5, -2, -10: today counts as upcoming, and past
  // ones run from the most recent back.
  const int64_t da = a["days_left"], db = b["days_left"];
  if ((da >= 0) != (db >= 0)) return da >= 0;
  return da >= 0 ? da < db : da > db;
}

}  // namespace

void register_countdowns_routes(Router& router) {
  router.get("/countdowns", [](Ctx& ctx) {
    const Day today = ctx.today();
    json items = json::array();
    for (const auto& c : load_countdowns(ctx, std::nullopt)) items.push_back(countdown_json(c, today));
    // The stable sort keeps id order among countdowns with equal days_left.
    std::stable_sort(items.begin(), items.end(), shown_before);
    // Today is returned with the items so the client can read days_left against the same day the
    // service used.
    return ok({{"today", day_text(today)}, {"items", std::move(items)}});
  });

  router.post("/countdowns", [](Ctx& ctx) {
    const Countdown c = read_countdown(ctx);
    const std::string now = timestamp_text(ctx.now());
    ctx.db.run(
        "INSERT INTO countdowns (user_id, title, icon, color, note, target_date, repeat_yearly, lunar, remind_days, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ctx.uid(), c.title, c.icon, c.color, c.note, day_text(c.target_date), c.repeat_yearly, c.lunar, c.remind_days,
        now, now);
    return created(load_countdown(ctx, ctx.db.last_insert_id()));
  });

  // The body is the whole record, as on creation.
  router.patch("/countdowns/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "倒计时");
    // 404 for an id not owned by the user; the UPDATE below filters by id alone.
    load_countdown(ctx, id);
    const Countdown c = read_countdown(ctx);
    ctx.db.run("UPDATE countdowns SET title = ?, icon = ?, color = ?, note = ?, target_date = ?, repeat_yearly = ?, "
               "lunar = ?, remind_days = ?, updated_at = ? WHERE id = ?",
               c.title, c.icon, c.color, c.note, day_text(c.target_date), c.repeat_yearly, c.lunar, c.remind_days,
               timestamp_text(ctx.now()), id);
    return ok(load_countdown(ctx, id));
  });

  router.del("/countdowns/{id}", [](Ctx& ctx) { return delete_owned_record(ctx, "countdowns", "倒计时"); });
}

}  // namespace standin
