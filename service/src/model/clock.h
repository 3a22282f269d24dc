#pragma once
// The service's clock and time zone: real time by default; test mode may fix
// the instant and choose an IANA zone. "Today" is the local day in that zone.
#include <mutex>
#include <optional>
#include <string>

#include "dates.h"

namespace standin {

struct LocalTime {
  Day day;
  int hour;
  int minute;
};

class ServiceClock {
 public:
  Millis now() const;
  Day today() const { return local(now()).day; }
  LocalTime local(Millis instant) const;

  // Fixes the clock at an instant (nullopt: real time again).
  void set_now(std::optional<Millis> instant);
  // Sets the zone; false when no such zone exists on this machine.
  bool set_zone(const std::string& iana_name);

 private:
  mutable std::mutex mutex_;
  std::optional<Millis> fixed_;
};

}  // namespace standin
