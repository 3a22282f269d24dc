// Which cookies the jar keeps, as browsers bound their cookie stores: each
// domain its newest cookies, at most `per_domain` of them, and when all
// together pass `total`, the oldest cookies of the domains that hold the most
// go first. Expired cookies are never kept. Lines are in the Netscape cookie
// file format that libcurl reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::http {

struct CookieLimits {
  std::size_t per_domain = 180;
  std::size_t total = 3000;
};

class CookieSelection {
 public:
  // `now`: seconds since the epoch, for telling expired cookies.
  CookieSelection(CookieLimits limits, std::int64_t now);

  // One line, older cookies first. Comments, blank or malformed lines and
  // expired cookies are passed over.
  void add(std::string_view line);
  // The cookies within the bound, each domain's oldest first.
  std::vector<std::string> kept();

 private:
  void trim();

  const CookieLimits limits_;
  const std::int64_t now_;
  std::map<std::string, std::deque<std::string>> by_domain_;
  std::size_t count_ = 0;
};

// The same cookie with an expiry in the past: handed to libcurl it replaces
// the cookie, which then goes with the expired ones. None for a line that is
// no cookie.
std::optional<std::string> expired_form(std::string_view line);

}  // namespace orvane::http
