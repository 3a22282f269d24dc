/*
 * Parses Netscape cookie lines and keeps a bounded set of them, grouped by lower-cased domain. add
 * drops lines that are no live cookie, evicts a domain's oldest cookie once it passes per_domain,
 * and calls trim in batches. kept trims down to total and flattens the groups into lines.
 * expired_form rewrites the expiry of one line so that libcurl drops that cookie.
 */
#include "http/cookie_selection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <queue>

namespace orvane::http {
namespace {

constexpr std::string_view kHttpOnly = "#HttpOnly_";
constexpr std::size_t kExpiresField = 4;

// domain, include-subdomains flag, path, secure flag, expires, name, value
// (libcurl writes no value field for an empty value).
std::vector<std::string_view> fields_of(std::string_view line) {
  // The HttpOnly prefix is removed before the comment test; otherwise the line would look like a
  // comment.
  if (line.starts_with(kHttpOnly)) line.remove_prefix(kHttpOnly.size());
  if (line.empty() || line.front() == '#') return {};
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Six fields when libcurl wrote no value, seven otherwise; any other count is malformed.
  if (fields.size() != 6 && fields.size() != 7) return {};
  return fields;
}

// The domain the cookie counts against, or none for a line that is no live cookie.
std::optional<std::string> domain_of(std::string_view line, std::int64_t now) {
  const auto fields = fields_of(line);
  if (fields.empty()) return std::nullopt;
  const std::string_view expires = fields[kExpiresField];
  std::int64_t when = 0;
  const auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), when);
  // The whole field must be a number, so "12x" is refused.
  if (error != std::errc() || end != expires.data() + expires.size()) return std::nullopt;
  if (when != 0 && when < now) return std::nullopt;  // 0: a session cookie
  std::string_view domain = fields[0];
  while (domain.starts_with('.')) domain.remove_prefix(1);
  if (domain.empty()) return std::nullopt;
  std::string lower(domain);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

CookieSelection::CookieSelection(CookieLimits limits, std::int64_t now) : limits_(limits), now_(now) {}

void CookieSelection::add(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto domain = domain_of(line, now_);
  if (!domain) return;
  auto& cookies = by_domain_[*domain];
  cookies.emplace_back(line);
  // Past per_domain the oldest cookie goes and count_ stays the same, since one was added and one
  // removed.
  if (cookies.size() > limits_.per_domain) {
    cookies.pop_front();
  } else {
    ++count_;
  }
  // Trimming in batches keeps a long file's reading linear.
  if (count_ >= 2 * limits_.total) trim();
}

void CookieSelection::trim() {
  using Entry = std::pair<std::size_t, decltype(by_domain_)::iterator>;
  auto fewer = [](const Entry& a, const Entry& b) { return a.first < b.first; };
  // A max-heap on domain size, so each step takes one cookie from whichever domain is largest at
  // that moment. Example: with total 6, domains of 5 and 3 cookies lose two from the first,
  // leaving 3 and 3.
  std::priority_queue<Entry, std::vector<Entry>, decltype(fewer)> largest(fewer);
  if (count_ > limits_.total)
    for (auto it = by_domain_.begin(); it != by_domain_.end(); ++it) largest.emplace(it->second.size(), it);
  while (count_ > limits_.total) {
    auto domain = largest.top().second;
    largest.pop();
    domain->second.pop_front();
    --count_;
    // Empty domains are erased so that kept() skips them; an erased iterator is never pushed back.
    if (domain->second.empty()) by_domain_.erase(domain);
    else largest.emplace(domain->second.size(), domain);
  }
}

std::vector<std::string> CookieSelection::kept() {
  trim();
  std::vector<std::string> lines;
  lines.reserve(count_);
  // Domains come out in map order, sorted by name.
  for (const auto& [domain, cookies] : by_domain_) lines.insert(lines.end(), cookies.begin(), cookies.end());
  return lines;
}

std::optional<std::string> expired_form(std::string_view line) {
  const auto fields = fields_of(line);
  if (fields.empty()) return std::nullopt;
  const std::string_view expires = fields[kExpiresField];
  // The offset is measured from the original line, so an HttpOnly prefix is kept in the result.
  const std::size_t start = static_cast<std::size_t>(expires.data() - line.data());
  // An expiry of 1, one second after the epoch, is always in the past.
  return std::string(line.substr(0, start)) + "1" + std::string(line.substr(start + expires.size()));
}

}  // namespace orvane::http
