// Demo records of the personal pages: a small goal tree with links, wishes
// (one upgraded into a goal), countdowns (one yearly, one lunar) and
// categories. Links go to the demo habits, plans and notes when there are any.
#include "seed.h"

namespace standin {
namespace {

// Both timestamps are set age_days before now, so goals look created at different times.
int64_t insert_goal(SeedContext& s, const std::string& title, const std::string& type, std::optional<int64_t> parent,
                    int64_t age_days) {
  const std::string created = timestamp_text(s.now - age_days * 86400000LL);
  s.db.run("INSERT INTO goals (user_id, title, goal_type, parent_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
           s.user_id, title, type, parent, created, created);
  return s.db.last_insert_id();
}

// An absent entity adds no link; OR IGNORE turns a constraint violation into a skipped row rather
// than an error.
void link(SeedContext& s, int64_t goal, const char* kind, std::optional<int64_t> entity, const char* role) {
  if (!entity) return;
  s.db.run(
      "INSERT OR IGNORE INTO goal_links (goal_id, entity_kind, entity_id, role, created_at) VALUES (?, ?, ?, ?, ?)",
      goal, kind, *entity, role ? std::optional<std::string>(role) : std::nullopt, timestamp_text(s.now));
}

int64_t insert_countdown(SeedContext& s, const std::string& title, const std::string& icon, Day target, bool yearly,
                         bool lunar, int64_t remind_days) {
  const std::string now = timestamp_text(s.now);
  s.db.run("INSERT INTO countdowns (user_id, title, icon, target_date, repeat_yearly, lunar, remind_days, created_at, "
           "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           s.user_id, title, icon, day_text(target), yearly, lunar, remind_days, now, now);
  return s.db.last_insert_id();
}

int64_t insert_category(SeedContext& s, const std::string& name, const std::string& icon,
                        std::optional<std::string> color, std::optional<std::string> note) {
  const std::string now = timestamp_text(s.now);
  s.db.run(
      "INSERT INTO categories (user_id, name, icon, color, note, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      s.user_id, name, icon, color, note, now, now);
  return s.db.last_insert_id();
}

// Same skip as in link when the entity is absent.
void add_member(SeedContext& s, int64_t category, const char* kind, std::optional<int64_t> entity) {
  if (entity)
    s.db.run("INSERT OR IGNORE INTO category_members (category_id, entity_kind, entity_id) VALUES (?, ?, ?)", category,
             kind, *entity);
}

}  // namespace

void seed_demo_personal_records(SeedContext& s) {
  int year;
  unsigned month, mday;
  // The current year sets the running goal's start of January 1 and the anniversary date.
  ymd_from_day(s.today, year, month, mday);

  // The demo habits, plans and notes that goals can point at, when there are any.
  const auto km_habit = s.db.scalar(
      "SELECT h.id FROM habits h JOIN habit_schedules sc ON sc.habit_id = h.id WHERE h.user_id = ? AND sc.unit = 'km' "
      "AND h.archived_on IS NULL ORDER BY h.id LIMIT 1",
      s.user_id);
  // Fallback for the running goal when no habit measures in km, and the habit added to the health
  // category.
  const auto any_habit =
      s.db.scalar("SELECT id FROM habits WHERE user_id = ? AND archived_on IS NULL ORDER BY id LIMIT 1", s.user_id);
  const auto open_plan =
      s.db.scalar("SELECT id FROM plans WHERE user_id = ? AND done = 0 ORDER BY plan_date DESC, id LIMIT 1", s.user_id);
  const auto done_plan =
      s.db.scalar("SELECT id FROM plans WHERE user_id = ? AND done = 1 ORDER BY plan_date DESC, id LIMIT 1", s.user_id);
  const auto recent_note =
      s.db.scalar("SELECT id FROM notes WHERE user_id = ? ORDER BY note_date DESC, id LIMIT 1", s.user_id);

  // Goals: a rollup root with three sub-goals, and a lunar birthday milestone.
  const int64_t health = insert_goal(s, "今年更健康", "rollup", std::nullopt, 60);
  // Fields outside insert_goal's columns are filled by separate updates.
  s.db.run("UPDATE goals SET note = ?, color = ? WHERE id = ?", "跑步、作息和体重，一起往前推", "#1D9E75", health);
  const int64_t running = insert_goal(s, "今年跑够 500 公里", "cumulative", health, 60);
  s.db.run("UPDATE goals SET unit = 'km', target_value = 500, start_date = ? WHERE id = ?",
           day_text(day_from_ymd(year, 1, 1)), running);
  const int64_t half_marathon = insert_goal(s, "跑完一次半程马拉松", "milestone", health, 40);
  s.db.run("UPDATE goals SET deadline = ? WHERE id = ?", day_text(s.today + 45), half_marathon);
  const int64_t weight = insert_goal(s, "体重降到 65 kg", "metric", health, 30);
  s.db.run("UPDATE goals SET unit = 'kg', target_value = 65, direction = 'down' WHERE id = ?", weight);
  // A past solar date stored with a lunar flag; the year only places the birthday on its lunar
  // day.
  const Day mums_birthday = day_from_ymd(1968, 9, 9);  // repeats by the lunar calendar
  const int64_t birthday = insert_goal(s, "给妈妈过农历生日", "milestone", std::nullopt, 20);
  s.db.run("UPDATE goals SET deadline = ?, deadline_is_lunar = 1, color = ? WHERE id = ?", day_text(mums_birthday),
           "#B84A5C", birthday);

  // Takes the km habit if one was found, otherwise the first unarchived habit; with neither, link
  // adds nothing.
  link(s, running, "habit", km_habit ? km_habit : any_habit, "contributes");
  link(s, health, "plan", open_plan, nullptr);
  link(s, half_marathon, "plan", done_plan, "related");
  link(s, health, "note", recent_note, "related");

  // Countdowns: one-off, yearly and lunar yearly.
  insert_countdown(s, "考研初试", "🎓", s.today + 100, false, false, 30);
  // Set three years back with yearly repeat, so the countdown points at this year's or next year's
  // date.
  insert_countdown(s, "结婚纪念日", "💍", day_from_ymd(year - 3, 5, 20), true, false, 7);
  const int64_t mum = insert_countdown(s, "妈妈生日", "🎂", mums_birthday, true, true, 30);
  link(s, birthday, "countdown", mum, "related");

  // Wishes: one became the half-marathon goal.
  const std::string now = timestamp_text(s.now);
  // Ten parameters in row order: user, now, now; user, now, now; user, the half-marathon goal id
  // as upgraded_to, now, now.
  s.db.run("INSERT INTO wishes (user_id, title, note, color, upgraded_to, created_at, updated_at) VALUES "
           "(?, '去冰岛看一次极光', '冬天去，住在玻璃屋里', '#3E8FC7', NULL, ?, ?), "
           "(?, '学会弹吉他', NULL, NULL, NULL, ?, ?), "
           "(?, '跑一次半马', '先从 10 公里开始', '#1D9E75', ?, ?, ?)",
           s.user_id, now, now, s.user_id, now, now, s.user_id, half_marathon, now, now);

  // Categories with a few members.
  const int64_t health_category = insert_category(s, "健康", "💪", "#8C9A5B", "运动、睡眠和饮食");
  add_member(s, health_category, "goal", health);
  add_member(s, health_category, "goal", running);
  add_member(s, health_category, "habit", any_habit);
  const int64_t family = insert_category(s, "家庭", "👪", "#B0637E", std::nullopt);
  add_member(s, family, "goal", birthday);
  add_member(s, family, "countdown", mum);
  // The work category is left without members, so its id is not kept.
  insert_category(s, "工作", "💼", std::nullopt, std::nullopt);
}

}  // namespace standin
