/*
 * Converts between day counts since 1970-01-01 and civil year, month and day, and reads and writes
 * the day and timestamp texts. days_from_civil and ymd_from_day are the core: parsing, printing
 * and the month-boundary helpers all go through them. parse_timestamp builds on parse_day and adds
 * the time of day and the zone offset. Days before 1970 are negative counts, and the divisions
 * floor them so that they land in the right day, era or second.
 */
#include "dates.h"

#include <cstdio>

namespace standin {
namespace {

// Days from civil and back (proleptic Gregorian), after H. Hinnant's algorithms.
Day days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at a year's end: January 2000 is
  // treated as month 11 of 1999.
  y -= m <= 2;
  // era is the 400-year cycle, with division floored for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // This is the day of the year counted from 1 March: 1 March gives (0 + 2) / 5 + 0 = 0, and 1
  // January gives (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Tracing 1970-01-01: y = 1969, era 4, yoe 369, doe 135080. 4 * 146097 + 135080 = 719468, so the
  // result is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
  static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : lengths[m - 1];
}

// Needs exactly n ASCII digits starting at pos; on failure, out may hold a partial value.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

Day day_from_ymd(int year, unsigned month, unsigned day) { return days_from_civil(year, month, day); }

void ymd_from_day(Day z, int& year, unsigned& month, unsigned& mday) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  mday = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March: 0..9 are March to December, and 10 and 11 are January and
  // February of the following civil year.
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (month <= 2));
}

std::optional<Day> parse_day(std::string_view s) {
  int y, m, d;
  // The shape must be exact, so "2024-3-05" (9 characters) fails.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d))
    return std::nullopt;
  // Year 0 and days past the month's end are refused: "2023-02-29" fails and "2024-02-29" passes.
  if (y < 1 || m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > days_in_month(y, m)) return std::nullopt;
  return days_from_civil(y, m, d);
}

std::string day_text(Day day) {
  int y;
  unsigned m, d;
  ymd_from_day(day, y, m, d);
  char buf[16];
  // Years 1..9999 print as four digits, so the text is 10 characters long.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  return buf;
}

int iso_weekday(Day day) {
  // 1970-01-01 was a Thursday (4).
  const int64_t w = ((day % 7) + 7 + 3) % 7;  // 0 = Monday
  return static_cast<int>(w) + 1;
}

Day month_start(Day day) {
  int y;
  unsigned m, d;
  ymd_from_day(day, y, m, d);
  return days_from_civil(y, m, 1);
}

Day next_month_start(Day day) {
  int y;
  unsigned m, d;
  ymd_from_day(day, y, m, d);
  return m == 12 ? days_from_civil(y + 1, 1, 1) : days_from_civil(y, m + 1, 1);
}

std::optional<Millis> parse_timestamp(std::string_view s) {
  // "YYYY-MM-DDTHH:MM" is the shortest accepted form, with 'T', 't' or a space as the separator.
  if (s.size() < 16 || (s[10] != 'T' && s[10] != 't' && s[10] != ' ')) return std::nullopt;
  const auto day = parse_day(s.substr(0, 10));
  int hh, mm, ss = 0, ms = 0;
  if (!day || !digits(s, 11, 2, hh) || s[13] != ':' || !digits(s, 14, 2, mm) || hh > 23 || mm > 59) return std::nullopt;
  size_t pos = 16;
  if (pos < s.size() && s[pos] == ':') {
    if (!digits(s, pos + 1, 2, ss) || ss > 59) return std::nullopt;
    pos += 3;
    if (pos < s.size() && s[pos] == '.') {
      size_t n = 0;
      ++pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits past the third are consumed but dropped, and shorter fractions are scaled on
        // below, so ".5" becomes 500 ms.
        if (n < 3) ms = ms * 10 + (s[pos] - '0');
        ++n;
        ++pos;
      }
      if (n == 0) return std::nullopt;
      for (size_t k = n; k < 3; ++k) ms *= 10;
    }
  }
  int64_t offset_minutes = 0;
  if (pos < s.size()) {
    const char c = s[pos];
    // 'Z' is accepted only as the very last character.
    if ((c == 'Z' || c == 'z') && pos + 1 == s.size()) {
      pos = s.size();
    } else if (c == '+' || c == '-') {
      int oh, om;
      std::string_view zone = s.substr(pos + 1);
      // The empty branches are intentional: their conditions already read oh and om.
      if (zone.size() == 5 && zone[2] == ':' && digits(zone, 0, 2, oh) && digits(zone, 3, 2, om)) {
      } else if (zone.size() == 4 && digits(zone, 0, 2, oh) && digits(zone, 2, 2, om)) {
      } else {
        return std::nullopt;
      }
      if (oh > 23 || om > 59) return std::nullopt;
      offset_minutes = (oh * 60 + om) * (c == '+' ? 1 : -1);
    } else {
      return std::nullopt;
    }
  }
  // The offset is subtracted to reach UTC: "T10:00+02:00" becomes 08:00 UTC.
  const int64_t seconds = *day * 86400 + hh * 3600 + mm * 60 + ss - offset_minutes * 60;
  return seconds * 1000 + ms;
}

std::string timestamp_text(Millis ms) {
  // Division is floored so that instants before the epoch fall in the earlier day, and in_day
  // stays between 0 and 86399999.
  const Day day = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const int64_t in_day = ms - day * 86400000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld.%03lldZ", day_text(day).c_str(),
                static_cast<long long>(in_day / 3600000), static_cast<long long>(in_day / 60000 % 60),
                static_cast<long long>(in_day / 1000 % 60), static_cast<long long>(in_day % 1000));
  return buf;
}

}  // namespace standin
