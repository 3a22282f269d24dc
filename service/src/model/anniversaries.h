#pragma once
// Yearly occurrences of a day, by the solar or the Chinese lunar calendar
// (countdowns and milestone goals). Lunar arithmetic uses liblunar-date, whose
// calendar covers the lunar years 1900 to 2100.
#include <optional>

#include "dates.h"

namespace standin {

struct LunarDay {
  int year;
  int month;  // 1..12
  int day;    // 1..30
  bool leap;  // in the leap (intercalary) month after `month`
};

std::optional<LunarDay> lunar_from_solar(Day day);
// nullopt when the lunar year has no such month or day.
std::optional<Day> solar_from_lunar(const LunarDay& lunar);

// The first anniversary of `date` on or after `from`: same month and day;
// 29 February falls on 28 February in other years.
Day next_solar_anniversary(Day date, Day from);

// The first solar day on or after `from` with the lunar month and day of
// `date`. A leap month in a year without one uses the ordinary month; day 30
// in a 29-day month uses day 29. nullopt outside the calendar's range.
std::optional<Day> next_lunar_anniversary(Day date, Day from);

}  // namespace standin
