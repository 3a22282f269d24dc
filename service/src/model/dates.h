#pragma once
// Calendar days and timestamps. A day is a count of days since 1970-01-01 and
// travels as "YYYY-MM-DD"; a timestamp is milliseconds since the epoch (UTC)
// and travels as ISO 8601 with milliseconds and "Z".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

using Day = int64_t;
using Millis = int64_t;

std::optional<Day> parse_day(std::string_view text);  // strict YYYY-MM-DD, a real date
std::string day_text(Day day);
Day day_from_ymd(int year, unsigned month, unsigned day);
void ymd_from_day(Day day, int& year, unsigned& month, unsigned& mday);
int iso_weekday(Day day);  // Monday = 1 ... Sunday = 7
Day month_start(Day day);
Day next_month_start(Day day);

// Reads YYYY-MM-DDTHH:MM[:SS[.fraction]] with "Z", "+HH:MM", "+HHMM" or no zone
// (read as UTC). Nothing else is accepted.
std::optional<Millis> parse_timestamp(std::string_view text);
std::string timestamp_text(Millis ms);  // 2026-03-09T08:15:00.000Z

}  // namespace standin
