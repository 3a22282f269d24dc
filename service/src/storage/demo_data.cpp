// Demo records for the local run: a few habits with weeks of check-ins, plans,
// notes and focus sessions around today, so every page has something to show.
// Deterministic: the same day always gives the same records.
#include <array>

#include "notes.h"
#include "seed.h"

namespace standin {
namespace {

// Days of history before today that habits, check-ins and the first schedule cover.
constexpr Day kHistoryDays = 35;

// A small deterministic generator (numbers in [0, n)).
class Dice {
 public:
  // One multiply-add step is applied to the seed, so consecutive days begin from well-separated
  // states.
  explicit Dice(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int roll(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Arithmetic wraps modulo 2^64; the shift keeps the high bits, and n must be positive.
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

struct DemoHabit {
  const char* name;
  const char* icon;
  const char* color;
  const char* category;
  const char* frequency;
  int target;
  const char* unit;
  const char* days_of_week;
  int interval_days;
  // A day is skipped when roll(10) is below this value, so 2 misses about two days in ten.
  int skip_in_ten;  // how often a day is missed
};

// Only the habit with the fourth name gets a check-in today; the weekly one lists ISO weekday
// digits, and the interval one repeats every 2 days.
constexpr std::array<DemoHabit, 5> kHabits = {{
    {"晨跑", "🏃", "#E07A5F", "fitness", "daily", 3, "公里", nullptr, 0, 2},
    {"阅读", "📖", "#3E7C6B", "reading", "daily", 20, "分钟", nullptr, 0, 1},
    {"冥想", "🧘", "#8E7CC3", "mindfulness", "weekly", 1, nullptr, "1,3,5", 0, 2},
    {"喝水", "💧", "#4A90D9", "health", "daily", 8, "杯", nullptr, 0, 3},
    {"记账", "💰", "#E5A50A", "finance", "interval", 1, nullptr, nullptr, 2, 1},
}};

// Half the slots are null, so about half the check-ins store a NULL note.
constexpr std::array<const char*, 8> kCheckInNotes = {"状态不错",   nullptr, "有点累，但坚持下来了", nullptr,
                                                      "比昨天轻松", nullptr, "下雨，在室内完成",     nullptr};

// Weekly habits match the weekday digit: weekday 3 gives '3', found in "1,3,5". Interval habits
// count from the first day: with 2, days first, first+2 and so on. Every other frequency asks
// every day.
bool asked(const DemoHabit& h, Day first, Day day) {
  if (std::string(h.frequency) == "weekly") {
    const char c = static_cast<char>('0' + iso_weekday(day));
    return std::string(h.days_of_week).find(c) != std::string::npos;
  }
  if (std::string(h.frequency) == "interval") return (day - first) % h.interval_days == 0;
  return true;
}

void seed_habits(SeedContext& s, Dice& dice) {
  const Day first = s.today - kHistoryDays;
  // Creation time is 02:00 UTC on the first history day, in milliseconds.
  const std::string created = timestamp_text((first)*86400000 + 2 * 3600000);
  for (const auto& h : kHabits) {
    s.db.run("INSERT INTO habits (user_id, name, icon, color, category, created_at) VALUES (?, ?, ?, ?, ?, ?)",
             s.user_id, h.name, h.icon, h.color, h.category, created);
    const int64_t id = s.db.last_insert_id();
    s.db.run("INSERT INTO habit_schedules (habit_id, frequency_type, target_count, unit, days_of_week, interval_days, "
             "effective_from) VALUES (?, ?, ?, ?, ?, ?, ?)",
             id, h.frequency, h.target, h.unit ? std::optional<std::string>(h.unit) : std::nullopt,
             h.days_of_week ? std::optional<std::string>(h.days_of_week) : std::nullopt,
             h.interval_days ? std::optional<int64_t>(h.interval_days) : std::nullopt, day_text(first));
    // Today is left open for most habits so the day has something to do.
    for (Day d = first; d <= s.today; ++d) {
      // Dice are rolled only on asked days, so the sequence of rolls depends on this order; moving
      // any roll changes every later record.
      if (!asked(h, first, d) || dice.roll(10) < h.skip_in_ten) continue;
      if (d == s.today && std::string(h.name) != "喝水") continue;
      // Integer halving of the target: about one check-in in six records 4 instead of 8.
      const double value = dice.roll(6) == 0 ? h.target / 2 : h.target;
      const char* note = kCheckInNotes[static_cast<size_t>(dice.roll(kCheckInNotes.size()))];
      // Check-in time falls between 01:00 and 11:00 UTC of that day.
      const std::string at = timestamp_text(d * 86400000 + (1 + dice.roll(11)) * 3600000);
      s.db.run("INSERT INTO check_ins (habit_id, day, value, mood, note, created_at, updated_at) VALUES (?, ?, ?, ?, "
               "?, ?, ?)",
               id, day_text(d), value, 2 + dice.roll(4), note ? std::optional<std::string>(note) : std::nullopt, at,
               at);
    }
  }
}

constexpr std::array<const char*, 12> kPlanTitles = {
    "整理本周待办",       "给妈妈打电话", "复盘上周目标", "去超市采购",     "写项目周报", "预约体检",
    "读完《原则》第三章", "修自行车",     "准备周会材料", "学 30 分钟英语", "清理邮箱",   "规划周末出行"};
constexpr std::array<const char*, 4> kSummaries = {"顺利完成", "比预想花了更多时间", "拖了一下，最后搞定",
                                                   "很有成就感"};

void seed_plans(SeedContext& s, Dice& dice) {
  const std::string now = timestamp_text(s.now);
  int n = 0;
  for (Day d = s.today - 14; d <= s.today + 7; ++d) {
    // Today always gets three plans, other days one or two, over the 22 days from two weeks back
    // to a week ahead.
    const int count = d == s.today ? 3 : 1 + dice.roll(2);
    for (int i = 0; i < count; ++i, ++n) {
      const bool past = d < s.today;
      // Past plans are done in about eight cases of ten; today's first plan is done and its second
      // is in progress.
      const bool done = (past && dice.roll(10) < 8) || (d == s.today && i == 0);
      const bool in_progress = d == s.today && i == 1;
      const int importance = 1 + dice.roll(3), urgency = 1 + dice.roll(3);
      s.db.run(
          "INSERT INTO plans (user_id, title, note, plan_date, sort_order, done, in_progress, progress, mood, summary, "
          "importance, urgency, done_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          s.user_id, kPlanTitles[static_cast<size_t>(n) % kPlanTitles.size()],
          i == 0 ? std::optional<std::string>("别忘了带上清单") : std::nullopt, day_text(d), i + 1, done, in_progress,
          in_progress ? std::optional<std::string>("已完成一半") : std::nullopt,
          done ? std::optional<int64_t>(2 + dice.roll(4)) : std::nullopt,
          done ? std::optional<std::string>(kSummaries[static_cast<size_t>(dice.roll(kSummaries.size()))])
               : std::nullopt,
          importance, urgency, done ? std::optional<std::string>(now) : std::nullopt, now, now);
    }
  }
}

constexpr std::array<const char*, 6> kNoteTexts = {
    "今天早起跑了步，整个上午精神都很好。\n下午开会有点拖沓，明天要提前准备。",
    "读到一句话：慢慢来，比较快。记下来提醒自己。",
    "工作上遇到一个难题，卡了两个小时，最后换个思路解决了。",
    "天气转凉，晚上散步半小时，脑子清爽多了。",
    "和朋友聊了很久，聊到各自的计划，受到不少启发。",
    "有点焦虑，事情太多。列了个清单，先做最重要的三件。"};

void seed_notes(SeedContext& s, Dice& dice) {
  for (Day d = s.today - 20; d <= s.today; ++d) {
    // Today gets two notes; other days none with chance one in three, else one.
    const int count = d == s.today ? 2 : dice.roll(3) == 0 ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      const std::string content = kNoteTexts[static_cast<size_t>(dice.roll(kNoteTexts.size()))];
      char hhmm[16];  // wide enough for any two ints
      std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", 8 + dice.roll(13), dice.roll(60));
      // The displayed time is random between 08:00 and 20:59, while created_at is fixed at 01:00
      // UTC of the note's day.
      const std::string at = timestamp_text(d * 86400000 + 3600000);
      s.db.run(
          "INSERT INTO notes (user_id, content, title, title_auto, mood, note_date, time_hhmm, word_count, created_at, "
          "updated_at) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
          s.user_id, content, derived_title(content), 1 + dice.roll(5), day_text(d), std::string(hhmm),
          word_count(content), at, at);
    }
  }
}

void seed_focus(SeedContext& s, Dice& dice) {
  for (Day d = s.today - 20; d <= s.today; ++d) {
    if (dice.roll(4) == 0) continue;
    const int planned = std::array{15, 25, 30, 45}[static_cast<size_t>(dice.roll(4))];
    const bool completed = dice.roll(5) != 0;
    // An unfinished session keeps 20 to 80 percent of its planned time: 25 minutes with a roll of
    // 3 gives 25*60*5/10 = 750 seconds.
    const int actual = completed ? planned * 60 : planned * 60 * (2 + dice.roll(7)) / 10;
    // UTC hours 1..11: the same local day in every zone from UTC-1 to UTC+12.
    const Millis started = d * 86400000 + (1 + dice.roll(10)) * 3600000;
    // About half the sessions point at the reading habit, looked up by name; without that habit
    // the id is NULL.
    const bool for_habit = dice.roll(2) == 0;
    s.db.run(
        "INSERT INTO focus_sessions (user_id, planned_minutes, actual_seconds, started_at, started_day, completed, "
        "habit_id, title, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        s.user_id, planned, actual, timestamp_text(started), day_text(d), completed,
        for_habit ? s.db.scalar("SELECT id FROM habits WHERE user_id = ? AND name = '阅读'", s.user_id) : std::nullopt,
        for_habit ? "阅读" : "深度工作", timestamp_text(started + actual * 1000));
  }
}

}  // namespace

void seed_demo_records(SeedContext& seed) {
  // Seeding from today's day number makes a given day reproduce the same records, provided the
  // four steps keep this order, since they share one dice.
  Dice dice(static_cast<uint64_t>(seed.today));
  seed_habits(seed, dice);
  seed_plans(seed, dice);
  seed_notes(seed, dice);
  seed_focus(seed, dice);
}

}  // namespace standin
