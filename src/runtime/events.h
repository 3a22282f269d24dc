#pragma once
// Which page listens to which event. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orvane::runtime {

// Event names: letters, digits, '-', '/', ':' and '_'.
bool valid_event_name(std::string_view name);

class EventHub {
 public:
  std::uint32_t listen(const std::string& window, const std::string& event);
  void unlisten(const std::string& window, const std::string& event, std::uint32_t id);
  // Drops every listener of a window (its page reloaded or it closed).
  void forget(const std::string& window);
  bool listens(const std::string& window, const std::string& event) const;

 private:
  std::map<std::string, std::map<std::string, std::set<std::uint32_t>>> by_window_;
  std::uint32_t next_id_ = 1;
};

}  // namespace orvane::runtime
