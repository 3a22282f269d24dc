/*
 * Keeps listener ids per window and event in nested maps, numbering each new listener from a
 * counter that only counts up. Removing an event's last id erases its entry, so listens() stays
 * true only while one id remains.
 */
#include "runtime/events.h"

#include <algorithm>
#include <cctype>

namespace orvane::runtime {

bool valid_event_name(std::string_view name) {
  // The unsigned char parameter keeps bytes above 0x7f defined for isalnum.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::uint32_t EventHub::listen(const std::string& window, const std::string& event) {
  const std::uint32_t id = next_id_++;
  by_window_[window][event].insert(id);
  return id;
}

void EventHub::unlisten(const std::string& window, const std::string& event, std::uint32_t id) {
  auto w = by_window_.find(window);
  if (w == by_window_.end()) return;
  auto e = w->second.find(event);
  if (e == w->second.end()) return;
  e->second.erase(id);
  if (e->second.empty()) w->second.erase(e);
}

void EventHub::forget(const std::string& window) { by_window_.erase(window); }

bool EventHub::listens(const std::string& window, const std::string& event) const {
  auto w = by_window_.find(window);
  return w != by_window_.end() && w->second.count(event) > 0;
}

}  // namespace orvane::runtime
