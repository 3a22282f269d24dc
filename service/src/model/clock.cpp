/*
 * ServiceClock reports the current instant in milliseconds. That is system time, unless set_now
 * has fixed an instant. local turns an instant into a local day, hour and minute through the C
 * library's process-wide zone. set_zone checks a zone name, then sets TZ and calls tzset. Both
 * that and every localtime_r call hold one file-level mutex, while the fixed instant is guarded by
 * the object's own mutex. today() is local(now()).day.
 */
#include "clock.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace standin {
namespace {

// localtime_r reads the process-wide zone; every conversion and every zone
// change holds this lock.
std::mutex zone_mutex;

// The name is appended to the zoneinfo directory, so absolute names, any "..", and characters
// other than letters, digits, '/', '_', '-' and '+' are refused. "Europe/Paris" passes; "../x"
// fails.
bool safe_zone_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '/') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+')) return false;
  return name.find("..") == std::string::npos;
}

}  // namespace

Millis ServiceClock::now() const {
  {
    std::lock_guard lock(mutex_);
    if (fixed_) return *fixed_;
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime ServiceClock::local(Millis instant) const {
  // This floors for instants before the epoch: -1 ms gives (-1 - 999) / 1000 = -1 s, not 0, so the
  // instant stays in the previous second.
  const time_t secs = static_cast<time_t>((instant >= 0 ? instant : instant - 999) / 1000);
  std::tm tm{};
  {
    std::lock_guard lock(zone_mutex);
    localtime_r(&secs, &tm);
  }
  // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
  return {day_from_ymd(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)),
          tm.tm_hour, tm.tm_min};
}

void ServiceClock::set_now(std::optional<Millis> instant) {
  std::lock_guard lock(mutex_);
  fixed_ = instant;
}

bool ServiceClock::set_zone(const std::string& name) {
  // "UTC" is accepted without a file check. Any other name must pass the name check and exist as a
  // regular file. On failure the current zone is left untouched.
  if (name != "UTC" && (!safe_zone_name(name) || !std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name)))
    return false;
  std::lock_guard lock(zone_mutex);
  // tzset rereads TZ, so later localtime_r calls use the new zone.
  setenv("TZ", name.c_str(), 1);
  tzset();
  return true;
}

}  // namespace standin
