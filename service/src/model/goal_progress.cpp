/*
 * Computes each goal's progress, status and sub-goal counts from check-ins and dates, and
 * serialises goals. goal_states maps ids to goals and lists children, then walks each goal
 * recursively with memoisation. Cumulative and metric goals query check-ins through goal_links,
 * milestones use only dates, and a rollup is replaced by its count of achieved children. Every
 * type gets child counts. The load functions supply the goal lists that goal_states needs, and
 * goal_json joins a Goal with its computed state.
 */
#include "goal_progress.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_set>

#include "anniversaries.h"

namespace standin {
namespace {

// NaN and infinities become 0 rather than passing through std::clamp.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// At most two decimals, without trailing zeros: 500, 12.5, 0.33.
std::string amount_text(double v) {
  char buf[64];
  // "%.2f", then trailing zeros are trimmed, with the '.' stopping the trim: 500.00 gives 500,
  // 12.50 gives 12.5, and -0.001 gives "-0", which is mapped to "0".
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// "120/500 km"
std::string against_target(const std::string& value, const Goal& g) {
  // A missing target prints as 0; the unit follows after a space.
  return value + "/" + amount_text(g.target_value.value_or(0)) + (g.unit ? " " + *g.unit : "");
}

std::string days_text(int64_t n) { return std::to_string(n) + " 天"; }

GoalState cumulative_state(Connection& db, const Goal& g, Day from, Day today) {
  // Only links whose role is 'contributes' count, and the range includes both ends. COALESCE turns
  // a sum over no rows into 0.
  Query q = db.query(
      "SELECT COALESCE(SUM(c.value), 0) FROM goal_links l JOIN check_ins c ON c.habit_id = l.entity_id "
      "WHERE l.goal_id = ? AND l.entity_kind = 'habit' AND l.role = 'contributes' AND c.day >= ? AND c.day <= ?",
      g.id, day_text(from), day_text(today));
  const double sum = q.next() ? q.real(0) : 0.0;
  const double target = g.target_value.value_or(0);
  // For example, 120 against 500 gives ratio 0.24. A target of zero or less gives ratio 0 and is
  // never achieved.
  return {target > 0 ? clamp01(sum / target) : 0.0, against_target(amount_text(sum), g), target > 0 && sum >= target};
}

GoalState metric_state(Connection& db, const Goal& g, Day today) {
  // The newest check-in on or before today, across every linked habit whatever the link's role.
  // Ties on the same day go to the most recently updated row.
  Query q = db.query(
      "SELECT c.value FROM goal_links l JOIN check_ins c ON c.habit_id = l.entity_id "
      "WHERE l.goal_id = ? AND l.entity_kind = 'habit' AND c.day <= ? ORDER BY c.day DESC, c.updated_at DESC LIMIT 1",
      g.id, day_text(today));
  // With no check-in yet, the display shows a dash against the target.
  if (!q.next()) return {0.0, against_target("—", g), false};
  const double latest = q.real(0);
  const double target = g.target_value.value_or(0);
  // For "down", the ratio grows as the value falls: target 60 with latest 75 gives 0.8.
  if (g.direction == "down") {
    const bool reached = latest <= target;
    return {reached ? 1.0 : clamp01(target / latest), against_target(amount_text(latest), g), reached};
  }
  // Any direction other than "down", including none, is handled as "up".
  return {target > 0 ? clamp01(latest / target) : 0.0, against_target(amount_text(latest), g), latest >= target};
}

GoalState milestone_state(const Goal& g, Day created, Day today) {
  // Without a deadline, a milestone keeps the default zero state.
  if (!g.deadline) return {};
  const Day deadline = *g.deadline;
  if (g.deadline_is_lunar) {
    // Searching from the later of today and the deadline means the deadline day itself counts as
    // the first occurrence. Outside the lunar range, the stored deadline is used.
    const Day next = next_lunar_anniversary(deadline, std::max(today, deadline)).value_or(deadline);
    const int64_t left = next - today;
    if (left <= 0) return {1.0, "就是今天", true};
    // The ratio counts toward the next occurrence over a 365-day window: 73 days left gives 0.8.
    return {clamp01(1.0 - static_cast<double>(left) / 365.0), "还有 " + days_text(left), false};
  }
  const int64_t left = deadline - today;
  if (left < 0) return {1.0, "已过 " + days_text(-left), true};
  if (left == 0) return {1.0, "就是今天", true};
  const double span = static_cast<double>(deadline - created);
  // The ratio is the elapsed share from creation to deadline: created on day 0, deadline on day
  // 100 and today on day 25 gives 0.25. A deadline on or before the creation day gives 0.
  return {span > 0 ? clamp01(static_cast<double>(today - created) / span) : 0.0, "还有 " + days_text(left), false};
}

}  // namespace

bool goal_exists(Connection& db, int64_t user_id, int64_t goal_id) {
  // This is true only when the goal exists and belongs to this user.
  return db.scalar("SELECT 1 FROM goals WHERE id = ? AND user_id = ?", goal_id, user_id).has_value();
}

namespace {

constexpr const char* kGoalColumns =
    "SELECT id, title, goal_type, parent_id, note, color, unit, target_value, start_date, deadline, "
    "deadline_is_lunar, direction, created_at FROM goals ";

std::vector<Goal> read_goals(Query& q) {
  std::vector<Goal> out;
  // Null columns and day texts that fail to parse both become nullopt.
  auto opt_day = [&](int col) { return q.is_null(col) ? std::nullopt : parse_day(q.text(col)); };
  while (q.next())
    out.push_back({q.i64(0), q.text(1), q.text(2), q.opt_i64(3), q.opt_text(4), q.opt_text(5), q.opt_text(6),
                   q.opt_real(7), opt_day(8), opt_day(9), q.flag(10), q.opt_text(11), q.text(12)});
  return out;
}

}  // namespace

std::vector<Goal> load_goals(Connection& db, int64_t user_id, std::optional<int64_t> only) {
  // `only` is bound twice: when it is null, every goal matches; otherwise only that id does.
  Query q = db.query(std::string(kGoalColumns) + "WHERE user_id = ? AND (? IS NULL OR id = ?) ORDER BY id", user_id,
                     only, only);
  return read_goals(q);
}

std::vector<Goal> load_goals_for_state_of(Connection& db, int64_t user_id, int64_t goal_id) {
  // UNION, not UNION ALL: a goal met again (a cycle) is not walked again.
  Query q = db.query("WITH RECURSIVE below(id) AS (SELECT id FROM goals WHERE id = ? AND user_id = ? "
                     "UNION SELECT goals.id FROM goals JOIN below ON goals.parent_id = below.id) " +
                         std::string(kGoalColumns) + "WHERE id IN below AND user_id = ? ORDER BY id",
                     goal_id, user_id, user_id);
  return read_goals(q);
}

std::unordered_map<int64_t, GoalState> goal_states(Connection& db, const ServiceClock& clock,
                                                   const std::vector<Goal>& goals, std::optional<int64_t> only) {
  const Day today = clock.today();
  std::unordered_map<int64_t, const Goal*> by_id;
  std::unordered_map<int64_t, std::vector<int64_t>> children;
  for (const auto& g : goals) by_id[g.id] = &g;
  // A goal is listed as a child only when its parent is also loaded, so an orphan is treated as
  // top-level. Children keep the order of `goals`.
  for (const auto& g : goals)
    if (g.parent_id && by_id.count(*g.parent_id)) children[*g.parent_id].push_back(g.id);

  std::unordered_map<int64_t, GoalState> states;
  std::unordered_set<int64_t> visiting;  // a cycle in stored data counts as not achieved
  bool cycle = false;
  // This returns a reference into `states`. References into an unordered_map survive later
  // insertions and rehashes, but not states.clear(), which is why the result is not kept across
  // the restart below.
  std::function<const GoalState&(int64_t)> state_of = [&](int64_t id) -> const GoalState& {
    if (auto it = states.find(id); it != states.end()) return it->second;
    visiting.insert(id);
    const Goal& g = *by_id.at(id);
    const auto parsed = parse_timestamp(g.created_at);
    // The creation day is taken in the clock's zone; if created_at fails to parse, today is used
    // instead.
    const Day created = parsed ? clock.local(*parsed).day : today;
    GoalState s;
    // An unknown goal type keeps the default state, apart from its child counts.
    if (g.goal_type == "cumulative") s = cumulative_state(db, g, g.start_date.value_or(created), today);
    else if (g.goal_type == "metric") s = metric_state(db, g, today);
    else if (g.goal_type == "milestone") s = milestone_state(g, created, today);
    for (int64_t child : children[id]) {
      ++s.child_count;
      // A child that is still on the walk's stack closes a cycle. It is counted in child_count but
      // never as achieved.
      if (visiting.count(child)) cycle = true;
      else if (state_of(child).achieved) ++s.children_achieved;
    }
    // A rollup's own ratio, display and achieved flag come only from its children. For other
    // types, the child counts are recorded but do not change the result.
    if (g.goal_type == "rollup") {
      s.achieved = s.child_count > 0 && s.children_achieved == s.child_count;
      s.ratio = s.child_count > 0 ? static_cast<double>(s.children_achieved) / static_cast<double>(s.child_count) : 0;
      s.display =
          s.child_count > 0 ? std::to_string(s.children_achieved) + "/" + std::to_string(s.child_count) : "暂无子目标";
    }
    visiting.erase(id);
    // The state is stored only after every child is settled.
    return states[id] = s;
  };
  if (only) {
    // For an id that is not in `goals`, the result is an empty map.
    if (!by_id.count(*only)) return states;
    state_of(*only);
    // Within a cycle a state depends on where the walk entered it: start again in the
    // order of the full list, so that the goal reads as it does there.
    if (!cycle) return states;
    states.clear();
  }
  // Every goal in the list gets a state, in list order.
  for (const auto& g : goals) state_of(g.id);
  return states;
}

json goal_json(const Goal& g, const GoalState& s) {
  // status is derived from achieved alone.
  return {{"id", id_json(g.id)},
          {"title", g.title},
          {"goal_type", g.goal_type},
          {"status", s.achieved ? "achieved" : "active"},
          {"parent_id", opt_id_json(g.parent_id)},
          {"progress", {{"ratio", s.ratio}, {"display", s.display}, {"achieved", s.achieved}}},
          {"child_count", s.child_count},
          {"children_achieved", s.children_achieved},
          {"note", opt_json(g.note)},
          {"color", opt_json(g.color)},
          {"unit", opt_json(g.unit)},
          {"target_value", g.target_value ? number_json(*g.target_value) : json(nullptr)},
          {"start_date", g.start_date ? json(day_text(*g.start_date)) : json(nullptr)},
          {"deadline", g.deadline ? json(day_text(*g.deadline)) : json(nullptr)},
          {"deadline_is_lunar", g.deadline_is_lunar},
          {"direction", opt_json(g.direction)},
          {"created_at", g.created_at}};
}

}  // namespace standin
