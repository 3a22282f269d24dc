// Habit templates: the library users start habits from (GET /habit-templates,
// the listed ones) and its administration under /admin/templates.
#include <set>

#include "json_util.h"
#include "resources.h"
#include "router.h"
#include "seed.h"
#include "text_limits.h"

namespace standin {
namespace {

// One template, as read from a request body or the seed list. Unset fields default to target 1,
// sort order 100 and listed.
struct Template {
  std::string name;
  std::string category;
  std::string icon;
  std::string frequency_type;
  int64_t target_count = 1;
  std::optional<std::string> unit;
  std::optional<std::string> description;
  int64_t sort_order = 100;
  std::optional<std::vector<int>> days_of_week;  // weekly only, in the order given
  std::optional<int64_t> interval_days;          // interval only
  bool is_preset = true;
};

// The trailing space lets a WHERE or ORDER BY be appended. template_json reads these columns by
// index.
const char* const kTemplateSelect =
    "SELECT id, name, category, icon, frequency_type, target_count, unit, description, sort_order, days_of_week, "
    "interval_days, is_preset FROM habit_templates ";

json template_json(Query& q) {
  // days_of_week is stored as JSON array text and parsed back here. It is null when the column is
  // NULL.
  json days = q.is_null(9) ? json(nullptr) : json::parse(q.text(9));
  return {{"id", id_json(q.i64(0))},
          {"name", q.text(1)},
          {"category", q.text(2)},
          {"icon", q.text(3)},
          {"frequency_type", q.text(4)},
          {"target_count", q.i64(5)},
          {"unit", opt_json(q.opt_text(6))},
          {"description", opt_json(q.opt_text(7))},
          {"sort_order", q.i64(8)},
          {"days_of_week", days},
          {"interval_days", opt_json(q.opt_i64(10))},
          {"is_preset", q.flag(11)}};
}

json template_list(Ctx& ctx, const std::string& where) {
  json out = json::array();
  // `where` is pasted into the SQL as is, and the callers pass fixed strings.
  Query q = ctx.db.query(std::string(kTemplateSelect) + where + " ORDER BY sort_order, id");
  while (q.next()) out.push_back(template_json(q));
  return out;
}

// Weekly: a non-empty list of distinct weekdays 1..7 (Monday = 1).
std::vector<int> read_weekdays(BodyReader& in) {
  // The loop stops at the first bad element. For [1,3,3] the second 3 fails because inserting it
  // into `seen` returns false. Valid days keep the order given.
  const json* days = in.has_value("days_of_week") ? &in.raw("days_of_week") : nullptr;
  std::vector<int> out;
  std::set<int> seen;
  bool good = days && days->is_array() && !days->empty();
  for (size_t i = 0; good && i < days->size(); ++i) {
    const json& d = (*days)[i];
    good = d.is_number_integer() && d.get<int>() >= 1 && d.get<int>() <= 7 && seen.insert(d.get<int>()).second;
    if (good) out.push_back(d.get<int>());
  }
  // Every kind of failure (missing, not an array, empty, out of range, repeated) gives this one
  // error.
  if (!good) in.error("days_of_week", "「days_of_week」应是 1 到 7 的不重复星期，至少一天");
  return out;
}

// Every field is required except unit and description. days_of_week and interval_days are read
// only for their frequency type.
Template read_template(Ctx& ctx) {
  BodyReader in(ctx.body());
  Template t;
  t.name = in.text("name", text_limits::templates::name);
  t.category = in.text("category", text_limits::templates::category);
  t.icon = in.text("icon", text_limits::templates::icon);
  t.frequency_type = in.one_of("frequency_type", {"daily", "weekly", "interval"});
  t.target_count = in.integer("target_count", 1, 1000000);
  t.unit = in.opt_text("unit", text_limits::templates::unit);
  t.description = in.opt_text("description", text_limits::templates::description);
  t.sort_order = in.integer("sort_order", -1000000000, 1000000000);
  if (t.frequency_type == "weekly") t.days_of_week = read_weekdays(in);
  if (t.frequency_type == "interval") t.interval_days = in.integer("interval_days", 1, 365);
  t.is_preset = in.boolean("is_preset");
  in.finish();
  return t;
}

std::optional<std::string> days_json_text(const Template& t) {
  // Written as JSON text, or NULL for templates that are not weekly.
  return t.days_of_week ? std::optional(json(*t.days_of_week).dump()) : std::nullopt;
}

// Used both by seeding and by POST /admin/templates.
int64_t insert_template(Connection& db, const Template& t, const std::string& now) {
  db.run("INSERT INTO habit_templates (name, category, icon, frequency_type, target_count, unit, description, "
         "sort_order, days_of_week, interval_days, is_preset, created_at, updated_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         t.name, t.category, t.icon, t.frequency_type, t.target_count, t.unit, t.description, t.sort_order,
         days_json_text(t), t.interval_days, t.is_preset, now, now);
  return db.last_insert_id();
}

// No is_preset filter here, so unlisted templates are found too.
json load_template(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string(kTemplateSelect) + "WHERE id = ?", id);
  if (!q.next()) not_found("模板");
  return template_json(q);
}

}  // namespace

void seed_habit_templates(SeedContext& seed) {
  const std::string now = timestamp_text(seed.now);
  // Fields are positional, in Template member order. {} leaves an optional empty. The last entry
  // is not preset, so /habit-templates does not list it.
  const std::vector<Template> templates = {
      {"晨读 20 分钟", "阅读", "📚", "daily", 20, "分钟", "每天早上读一会儿书", 10, {}, {}, true},
      {"跑步", "运动", "🏃", "weekly", 3, "km", "每周一、三、五跑步", 20, std::vector<int>{1, 3, 5}, {}, true},
      {"喝 8 杯水", "健康", "💧", "daily", 8, "杯", {}, 30, {}, {}, true},
      {"冥想", "正念", "🧘", "daily", 10, "分钟", "安静地坐一会儿，留意呼吸", 40, {}, {}, true},
      {"记账", "理财", "💰", "daily", 1, {}, "记下今天的每一笔开销", 50, {}, {}, true},
      {"背单词", "学习", "🔤", "interval", 30, "个", "隔天复习一组单词", 60, {}, 2, true},
      {"周末大扫除", "生活", "🧹", "weekly", 1, {}, {}, 70, std::vector<int>{6}, {}, false},
  };
  for (const auto& t : templates) insert_template(seed.db, t, now);
}

void register_templates_routes(Router& router) {
  // Users see only listed templates. The admin list below shows all of them.
  router.get("/habit-templates", [](Ctx& ctx) { return ok(template_list(ctx, "WHERE is_preset = 1")); });

  router.get(
      "/admin/templates", [](Ctx& ctx) { return ok(template_list(ctx, "")); }, Access::Admin);

  router.get(
      "/admin/templates/categories",
      [](Ctx& ctx) {
        json out = json::array();
        // Categories come from every template, listed or not.
        Query q = ctx.db.query("SELECT DISTINCT category FROM habit_templates ORDER BY category");
        while (q.next()) out.push_back(q.text(0));
        return ok(out);
      },
      Access::Admin);

  router.post(
      "/admin/templates",
      [](Ctx& ctx) {
        const Template t = read_template(ctx);
        // The body is fully read and checked before anything is inserted.
        return created(load_template(ctx, insert_template(ctx.db, t, timestamp_text(ctx.now()))));
      },
      Access::Admin);

  router.put(
      "/admin/templates/{id}",
      [](Ctx& ctx) {
        const int64_t id = ctx.id_param("id", "模板");
        // Loading first gives 404 for a missing template before the body is checked.
        load_template(ctx, id);
        const Template t = read_template(ctx);
        ctx.db.run("UPDATE habit_templates SET name = ?, category = ?, icon = ?, frequency_type = ?, target_count = ?, "
                   "unit = ?, description = ?, sort_order = ?, days_of_week = ?, interval_days = ?, is_preset = ?, "
                   "updated_at = ? WHERE id = ?",
                   t.name, t.category, t.icon, t.frequency_type, t.target_count, t.unit, t.description, t.sort_order,
                   days_json_text(t), t.interval_days, t.is_preset, timestamp_text(ctx.now()), id);
        return ok(load_template(ctx, id));
      },
      Access::Admin);

  // A template that any habit started from can only be unlisted.
  router.del(
      "/admin/templates/{id}",
      [](Ctx& ctx) {
        const int64_t id = ctx.id_param("id", "模板");
        load_template(ctx, id);
        // Any habit referring to the template blocks deletion with 409.
        if (ctx.db.scalar("SELECT 1 FROM habits WHERE template_id = ? LIMIT 1", id))
          throw ApiError(409, "已有习惯引用这个模板，只能下架、不能删除");
        ctx.db.run("DELETE FROM habit_templates WHERE id = ?", id);
        return no_content();
      },
      Access::Admin);
}

}  // namespace standin
