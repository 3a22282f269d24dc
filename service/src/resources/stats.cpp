// Period statistics: buckets of days, weeks (Monday to Sunday) or calendar
// months, newest first, ending at the anchor day, with a summary.
#include <algorithm>
#include <map>

#include "habit_store.h"
#include "resources.h"
#include "router.h"

namespace standin {
namespace {

// How many buckets a period returns by default, and the most it allows.
struct PeriodRule {
  const char* name;
  int64_t default_limit;
  int64_t max_limit;
};
constexpr PeriodRule kPeriods[] = {{"day", 14, 366}, {"week", 8, 104}, {"month", 6, 36}};

struct Bucket {
  Day first, last;  // last is clipped to the anchor
};

// Buckets run newest first, and bucket 0 holds the anchor. For an anchor on a Wednesday
// (iso_weekday 3), monday is anchor - 2. The first week is monday..anchor, three days. The next is
// monday - 7..monday - 1.
std::vector<Bucket> buckets_for(const std::string& period, Day anchor, int64_t limit) {
  std::vector<Bucket> out;
  if (period == "day") {
    for (int64_t i = 0; i < limit; ++i) out.push_back({anchor - i, anchor - i});
  } else if (period == "week") {
    const Day monday = anchor - (iso_weekday(anchor) - 1);
    for (int64_t i = 0; i < limit; ++i) out.push_back({monday - 7 * i, std::min(anchor, monday - 7 * i + 6)});
  } else {
    Day start = month_start(anchor);
    for (int64_t i = 0; i < limit; ++i) {
      out.push_back({start, std::min(anchor, next_month_start(start) - 1)});
      // start - 1 is the previous month's last day, so month_start steps back exactly one calendar
      // month.
      start = month_start(start - 1);
    }
  }
  return out;
}

std::string label_for(const std::string& period, Day first) {
  const std::string text = day_text(first);
  // Months keep the first seven characters of the day text. Days and weeks drop the first five.
  return period == "month" ? text.substr(0, 7) : text.substr(5);
}

struct HabitTally {
  int64_t done = 0, required = 0;
};

}  // namespace

void register_stats_routes(Router& router) {
  router.get("/stats", [](Ctx& ctx) {
    auto q = ctx.query();
    // period is required even though it is read with opt_one_of, so its absence becomes an error
    // here.
    if (!q.raw("period")) q.error("period", "「period」不能为空");
    const auto period = q.opt_one_of("period", {"day", "week", "month"});
    const auto anchor_day = q.opt_day("anchor");
    // The first finish stops bad input before *period is dereferenced. The limit is read
    // afterwards because its maximum depends on the period's rule.
    q.finish();
    const PeriodRule& rule =
        *std::find_if(std::begin(kPeriods), std::end(kPeriods), [&](const PeriodRule& r) { return *period == r.name; });
    const int64_t limit = q.opt_integer("limit", 1, rule.max_limit).value_or(rule.default_limit);
    q.finish();

    const Day today = ctx.today();
    const Day anchor = anchor_day.value_or(today);
    const auto buckets = buckets_for(*period, anchor, limit);
    // buckets.back() is the oldest bucket. limit is at least 1, so the list is never empty.
    const Day range_start = buckets.back().first;

    const auto habits = load_habits(ctx.db, ctx.uid(), HabitSet::All);
    // The load starts at the earliest habit's first day, so the streaks can see values from before
    // the range.
    Day from = std::min(range_start, today);
    for (const auto& h : habits) from = std::min(from, h.first_day());
    // Days after today ask nothing, so no check-in after today is needed.
    const auto values = load_check_in_values(ctx.db, ctx.uid(), habits, from, today);

    int64_t total_done = 0, total_required = 0, perfect_days = 0;
    json bucket_list = json::array();
    for (const auto& b : buckets) {
      int64_t done = 0, required = 0;
      std::map<int64_t, HabitTally> tallies;
      json days = json::array();
      for (Day d = b.first; d <= b.last; ++d) {
        int64_t day_done = 0, day_required = 0;
        for (const auto& h : habits) {
          // Days after today and days a habit is not required count toward neither done nor
          // required.
          if (d > today || !h.required_on(d)) continue;
          const auto v = values.at(h.id).on(d);
          // A day counts as met only if a value exists and meets the habit's target on that day.
          const bool met = v && target_met(h, d, *v);
          ++day_required;
          day_done += met ? 1 : 0;
          auto& t = tallies[h.id];
          ++t.required;
          t.done += met ? 1 : 0;
        }
        done += day_done;
        required += day_required;
        // A day with nothing required is never perfect.
        perfect_days += day_required > 0 && day_done == day_required ? 1 : 0;
        days.push_back({{"date", day_text(d)},
                        {"weekday", iso_weekday(d)},
                        {"required", day_required},
                        {"done", day_done},
                        {"rate", percent(day_done, day_required)}});
      }
      json per_habit = json::array();
      // Follows the order of habits and lists only habits required at least once in the bucket.
      for (const auto& h : habits) {
        auto it = tallies.find(h.id);
        if (it == tallies.end()) continue;
        per_habit.push_back({{"habit_id", id_json(h.id)},
                             {"name", h.name},
                             {"category", h.category},
                             {"done", it->second.done},
                             {"required", it->second.required}});
      }
      total_done += done;
      total_required += required;
      bucket_list.push_back({{"label", label_for(*period, b.first)},
                             {"start", day_text(b.first)},
                             {"end", day_text(b.last)},
                             {"done", done},
                             {"rate", percent(done, required)},
                             {"habits", per_habit},
                             {"days", days}});
    }

    int64_t best = 0, current_sum = 0, habit_count = 0;
    for (const auto& h : habits) {
      // The best streak is measured only inside the range, up to the anchor or today, whichever is
      // earlier. The current streak is summed over active, unarchived habits.
      best = std::max(best, best_streak(h, values.at(h.id), range_start, std::min(anchor, today)));
      if (h.active && !h.archived_on) {
        current_sum += current_streak(h, values.at(h.id), today);
        ++habit_count;
      }
    }
    // range_end is the anchor itself, even when it lies after today.
    return ok({{"range_start", day_text(range_start)},
               {"range_end", day_text(anchor)},
               {"summary",
                {{"total_done", total_done},
                 {"total_required", total_required},
                 {"total_rate", percent(total_done, total_required)},
                 {"perfect_days", perfect_days},
                 {"best_streak", best},
                 {"total_current_streak", current_sum},
                 {"habit_count", habit_count}}},
               {"buckets", bucket_list}});
  });
}

}  // namespace standin
