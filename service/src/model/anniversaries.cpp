#include "anniversaries.h"

#include <lunar-date/lunar-date.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace standin {
namespace {

// The library keeps shared tables; one conversion at a time.
std::mutex lunar_mutex;

struct LunarDateDeleter {
  void operator()(LunarDate* d) const { lunar_date_free(d); }
};
using LunarDatePtr = std::unique_ptr<LunarDate, LunarDateDeleter>;

std::string format(LunarDate* date, const char* pattern) {
  gchar* text = lunar_date_strftime(date, pattern);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Takes the error, if any; true when there was none.
bool no_error(GError* error) {
  if (!error) return true;
  g_error_free(error);
  return false;
}

}  // namespace

std::optional<LunarDay> lunar_from_solar(Day day) {
  int year;
  unsigned month, mday;
  ymd_from_day(day, year, month, mday);
  // The library's range check refuses the first day of its own range.
  if (year == 1900 && month == 1 && mday == 31) return LunarDay{1900, 1, 1, false};
  std::lock_guard lock(lunar_mutex);
  LunarDatePtr date(lunar_date_new());
  GError* error = nullptr;
  lunar_date_set_solar_date(date.get(), static_cast<GDateYear>(year), static_cast<GDateMonth>(month),
                            static_cast<GDateDay>(mday), 0, &error);
  if (!no_error(error)) return std::nullopt;
  // "%(yue)" marks a leap month with a leading '*'.
  const std::string text = format(date.get(), "%(nian) %(yue) %(ri)");
  LunarDay lunar{};
  char leap_mark[2] = {0, 0};
  if (std::sscanf(text.c_str(), "%d %1[*]%d %d", &lunar.year, leap_mark, &lunar.month, &lunar.day) == 4) {
    lunar.leap = true;
  } else if (std::sscanf(text.c_str(), "%d %d %d", &lunar.year, &lunar.month, &lunar.day) == 3) {
    lunar.leap = false;
  } else {
    return std::nullopt;
  }
  return lunar;
}

std::optional<Day> solar_from_lunar(const LunarDay& lunar) {
  if (lunar.month < 1 || lunar.month > 12 || lunar.day < 1 || lunar.day > 30) return std::nullopt;
  std::lock_guard lock(lunar_mutex);
  LunarDatePtr date(lunar_date_new());
  GError* error = nullptr;
  lunar_date_set_lunar_date(date.get(), static_cast<GDateYear>(lunar.year), static_cast<GDateMonth>(lunar.month),
                            static_cast<GDateDay>(lunar.day), 0, lunar.leap, &error);
  if (!no_error(error)) return std::nullopt;
  int y = 0, m = 0, d = 0;
  if (std::sscanf(format(date.get(), "%(year) %(month) %(day)").c_str(), "%d %d %d", &y, &m, &d) != 3)
    return std::nullopt;
  return day_from_ymd(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

Day next_solar_anniversary(Day date, Day from) {
  int year, from_year;
  unsigned month, mday, from_month, from_mday;
  ymd_from_day(date, year, month, mday);
  ymd_from_day(from, from_year, from_month, from_mday);
  auto in_year = [&](int y) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return day_from_ymd(y, month, month == 2 && mday == 29 && !leap ? 28 : mday);
  };
  const Day this_year = in_year(from_year);
  return this_year >= from ? this_year : in_year(from_year + 1);
}

std::optional<Day> next_lunar_anniversary(Day date, Day from) {
  const auto target = lunar_from_solar(date);
  const auto now = lunar_from_solar(from);
  if (!target || !now) return std::nullopt;
  // The occurrence in a lunar year: the leap month only where that year has
  // it, and the month's last day when it is shorter than the target day.
  auto in_year = [&](int year) -> std::optional<Day> {
    for (bool leap : {true, false}) {
      if (leap && !target->leap) continue;
      for (int day = target->day; day >= std::min(target->day, 29); --day)
        if (auto solar = solar_from_lunar({year, target->month, day, leap})) return solar;
    }
    return std::nullopt;
  };
  for (int year = now->year - 1; year <= now->year + 1; ++year)
    if (auto solar = in_year(year); solar && *solar >= from) return solar;
  return std::nullopt;
}

}  // namespace standin
