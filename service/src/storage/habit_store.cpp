#include "habit_store.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace standin {
namespace {

std::vector<int> parse_days(const std::optional<std::string>& text) {
  std::vector<int> days;
  if (!text) return days;
  std::stringstream in(*text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) days.push_back(std::stoi(part));
  return days;
}

std::optional<Day> opt_day_col(const Query& q, int col) {
  if (q.is_null(col)) return std::nullopt;
  return parse_day(q.text(col));
}

// Fills in the schedules and pauses of `habits`, read for the habits that
// `filter` picks (a condition on habits h with one parameter).
void read_history(Connection& db, std::vector<Habit>& habits, const std::string& filter, int64_t param) {
  std::unordered_map<int64_t, Habit*> by_id;
  for (auto& h : habits) by_id[h.id] = &h;
  // `select` reads one table of the history, its rows led by the habit id.
  const auto each_row = [&](const std::string& select, const std::string& order, auto add) {
    Query q =
        db.query(select + " JOIN habits h ON h.id = habit_id WHERE " + filter + " ORDER BY habit_id, " + order, param);
    while (q.next())
      if (const auto it = by_id.find(q.i64(0)); it != by_id.end()) add(*it->second, q);
  };
  each_row("SELECT habit_id, frequency_type, target_count, unit, days_of_week, interval_days, effective_from "
           "FROM habit_schedules",
           "effective_from", [](Habit& h, const Query& q) {
             h.schedules.push_back(Schedule{q.text(1), q.i64(2), q.opt_text(3), parse_days(q.opt_text(4)), q.opt_i64(5),
                                            parse_day(q.text(6)).value_or(0)});
           });
  each_row("SELECT habit_id, paused_from, resumed_on FROM habit_pauses", "paused_from", [](Habit& h, const Query& q) {
    if (const auto from = parse_day(q.text(1))) h.pauses.push_back(Pause{*from, opt_day_col(q, 2)});
  });
}

const char* const kHabitColumns = "id, name, icon, color, category, template_id, active, archived_on, created_at";

Habit read_habit(const Query& q) {
  return Habit{q.i64(0),  q.text(1), q.text(2), q.opt_text(3), q.text(4), q.opt_i64(5), q.flag(6), opt_day_col(q, 7),
               q.text(8), {},        {}};
}

// A habit's check-ins up to a day, read newest first, one row at a time.
class CheckInsNewestFirst {
 public:
  CheckInsNewestFirst(Connection& db, int64_t habit_id, Day last)
      : rows_(db.query("SELECT day, value FROM check_ins WHERE habit_id = ? AND day <= ? ORDER BY day DESC", habit_id,
                       day_text(last))) {
    advance();
  }

  // The check-in value of a day; days must be asked newest first.
  std::optional<double> on(Day day) {
    while (day_ && *day_ > day) advance();
    if (day_ == day) return value_;
    return std::nullopt;
  }

 private:
  void advance() {
    while (rows_.next()) {
      if ((day_ = parse_day(rows_.view(0)))) {
        value_ = rows_.real(1);
        return;
      }
    }
    day_.reset();
  }

  Query rows_;
  std::optional<Day> day_;
  double value_ = 0;
};

// Days of [from, to] with a check-in meeting the target.
int64_t met_days(Connection& db, const Habit& habit, Day from, Day to) {
  return db
      .scalar("SELECT count(*) FROM check_ins WHERE habit_id = ? AND day BETWEEN ? AND ? AND value >= ?", habit.id,
              day_text(from), day_text(to), static_cast<double>(habit.current_schedule(to).target_count))
      .value_or(0);
}

bool met_on_day(Connection& db, const Habit& habit, Day day) {
  Query q = db.query("SELECT value FROM check_ins WHERE habit_id = ? AND day = ?", habit.id, day_text(day));
  return q.next() && target_met(habit, day, q.real(0));
}

}  // namespace

std::vector<Habit> load_habits(Connection& db, int64_t user_id, HabitSet set) {
  std::string sql = std::string("SELECT ") + kHabitColumns + " FROM habits WHERE user_id = ?";
  if (set == HabitSet::Active) sql += " AND active = 1 AND archived_on IS NULL";
  if (set == HabitSet::NotArchived) sql += " AND archived_on IS NULL";
  sql += " ORDER BY id";
  std::vector<Habit> habits;
  {
    Query q = db.query(sql, user_id);
    while (q.next()) habits.push_back(read_habit(q));
  }
  read_history(db, habits, "h.user_id = ?", user_id);
  std::erase_if(habits, [](const Habit& h) { return h.schedules.empty(); });
  return habits;
}

std::optional<Habit> load_habit(Connection& db, int64_t user_id, int64_t habit_id) {
  std::vector<Habit> one;
  {
    Query q = db.query(
        std::string("SELECT ") + kHabitColumns + " FROM habits WHERE id = ? AND user_id = ? AND archived_on IS NULL",
        habit_id, user_id);
    if (!q.next()) return std::nullopt;
    one.push_back(read_habit(q));
  }
  read_history(db, one, "h.id = ?", habit_id);
  if (one[0].schedules.empty()) return std::nullopt;
  return one[0];
}

std::unordered_map<int64_t, CheckInValues> load_check_in_values(Connection& db, int64_t user_id,
                                                                const std::vector<Habit>& habits, Day from, Day to) {
  std::unordered_map<int64_t, CheckInValues> out;
  for (const auto& h : habits) out.emplace(h.id, CheckInValues(std::max(from, h.first_day()), to));
  Query q = db.query("SELECT c.habit_id, c.day, c.value FROM check_ins c JOIN habits h ON h.id = c.habit_id "
                     "WHERE h.user_id = ? AND c.day BETWEEN ? AND ?",
                     user_id, day_text(from), day_text(to));
  while (q.next()) {
    auto it = out.find(q.i64(0));
    if (it == out.end()) continue;
    if (const auto d = parse_day(q.view(1))) it->second.set(*d, q.real(2));
  }
  return out;
}

int64_t current_streak(Connection& db, const Habit& habit, Day today) {
  int64_t run = habit.required_on(today) && met_on_day(db, habit, today) ? 1 : 0;
  // Stretches asked every day are taken whole when each of their days is met,
  // counted in blocks that double, so a short run costs a short count.
  constexpr Day kFirstBlock = 8;
  Day newest = today - 1;
  for (Day block = kFirstBlock;; block *= 2) {
    const Day oldest = every_day_stretch_start(habit, newest, block);
    const Day days = newest - oldest + 1;
    if (days < kFirstBlock || met_days(db, habit, oldest, newest) < days) break;
    run += days;
    newest = oldest - 1;
  }
  // The rest (where the run ends, days not asked) day by day.
  CheckInsNewestFirst check_ins(db, habit.id, newest);
  return run + count_current_streak(habit, newest, today, [&](Day d) {
           const auto v = check_ins.on(d);
           return v && target_met(habit, d, *v);
         });
}

}  // namespace standin
