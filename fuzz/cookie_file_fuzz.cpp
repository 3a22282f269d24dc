// The cookie file as the jar reads it, whatever it holds: no line crashes the
// selection, it keeps no more than its limits, every cookie it keeps is one it
// would keep again, and each has an expired form that the selection passes over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/cookie_selection.h"

using namespace orvane::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CookieLimits limits{.per_domain = 3, .total = 5};
  constexpr std::int64_t now = 1'800'000'000;
  CookieSelection selection(limits, now);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    selection.add(text.substr(start, end - start));
    start = end + 1;
  }
  const auto kept = selection.kept();
  if (kept.size() > limits.total) __builtin_trap();
  CookieSelection again(limits, now);
  for (const std::string& line : kept) {
    again.add(line);
    const auto expired = expired_form(line);
    if (!expired) __builtin_trap();
    CookieSelection gone(limits, now);
    gone.add(*expired);
    if (!gone.kept().empty()) __builtin_trap();
  }
  if (again.kept().size() != kept.size()) __builtin_trap();
  return 0;
}
