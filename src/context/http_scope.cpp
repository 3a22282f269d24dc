/*
 * Turns URL text into one canonical NormalizedUrl and decides whether a URL falls inside the HTTP
 * bridge's scope. normalize_url lowers the scheme, checks and canonicalises the authority through
 * parse_authority, splits off fragment and then query, runs each part through normalize_escapes,
 * and finally cleans the path with remove_dot_segments. UrlScope compiles its allow and deny
 * pattern strings with the same function, so matches compares patterns and requested URLs in one
 * spelling. HttpCommandScopes holds one ScopeLists per scope id and joins the lists of a call's
 * ids into a fresh UrlScope.
 */
#include "http_scope.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "capability.h"

#ifndef ORVANE_API_BASE
#error "ORVANE_API_BASE must be defined by the build"
#endif

namespace orvane::context {
namespace {

// Upper-case digits, so every escape this file writes comes out as "%2F", never "%2f".
constexpr std::string_view kHex = "0123456789ABCDEF";

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// -1 marks a non-hex character; the caller treats it as a malformed escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_unreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Decodes escapes of unreserved characters, writes other escapes in upper case
// and escapes bytes outside ASCII. Nothing on a malformed escape.
std::optional<std::string> normalize_escapes(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    // Example: the byte 0xE6 becomes "%E6", from its high nibble 14 and its low nibble 6.
    if (c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c != '%') {
      out += static_cast<char>(c);
    } else {
      // Both digits must lie inside the text. For "%4" at the end, i + 2 equals the size, so the
      // escape is refused rather than read past the end.
      int hi = i + 2 < in.size() ? hex_value(in[i + 1]) : -1;
      int lo = i + 2 < in.size() ? hex_value(in[i + 2]) : -1;
      if (hi < 0 || lo < 0) return std::nullopt;
      char decoded = static_cast<char>(hi * 16 + lo);
      // "%7e" decodes to '~' and is written bare, while "%2f" stays escaped as "%2F", so an
      // escaped slash never becomes a path separator.
      if (is_unreserved(decoded)) {
        out += decoded;
      } else {
        out += '%';
        out += kHex[hi];
        out += kHex[lo];
      }
      // Skips the two hex digits just consumed; the loop's own increment passes the '%'.
      i += 2;
    }
  }
  return out;
}

std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  // Segments are taken between slashes. A final "." or ".." pushes an empty segment, so the result
  // still ends with '/'.
  std::string_view rest = path.substr(1);  // path begins with '/'
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    bool last = slash == std::string_view::npos;
    // A ".." above the root is dropped, so "/../../x" gives "/x". "/api/.." pops "api" and then
    // adds the empty last segment, giving "/".
    if (segment == "..") {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (segment == ".") {
      if (last) out.emplace_back();
    } else {
      out.push_back(segment);
    }
    if (last) break;
    rest.remove_prefix(slash + 1);
  }
  std::string result;
  for (std::string_view segment : out) {
    result += '/';
    result += segment;
  }
  return result.empty() ? "/" : result;
}

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// Bracketed hosts allow only hex digits, ':' and '.', as in "[::1]". Other hosts allow letters,
// digits, '-', '.' and '_', so the '%' in "h%2e" is refused before any decoding.
bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[')
    return host.size() > 2 && host.back() == ']' && std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

// Only these two schemes have a default port to drop; any other scheme keeps whatever port was
// given.
std::string default_port(std::string_view scheme) {
  if (scheme == "https") return "443";
  if (scheme == "http") return "80";
  return "";
}

// Splits "host[:port]" and canonicalises both; false when malformed.
bool parse_authority(std::string_view authority, NormalizedUrl& url) {
  if (authority.find('@') != std::string_view::npos) return false;  // user info
  // In "[::1]:8080" the last colon has no ']' after it, so it starts the port. In "[::1]" a ']'
  // follows the last colon, so there is no port.
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) != std::string_view::npos)
    colon = std::string_view::npos;  // the colon belongs to an IPv6 address
  std::string_view host = authority.substr(0, colon);
  std::string_view port = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon + 1);
  if (!valid_host(host)) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  if (port.size() > 5 || (!port.empty() && std::stoul(std::string(port)) > 65535)) return false;
  for (char c : host) url.host += lower(c);
  // url.scheme must already be set here; normalize_url fills it before this call.
  url.port = port == default_port(url.scheme) ? "" : std::string(port);
  return true;
}

// Scheme, host and port must be equal. Only the path goes through glob_match, and query and
// fragment are not looked at.
bool matches(const NormalizedUrl& pattern, const NormalizedUrl& url) {
  return pattern.scheme == url.scheme && pattern.host == url.host && pattern.port == url.port &&
         glob_match(pattern.path, url.path);
}

// A pattern that does not normalise throws std::invalid_argument naming that pattern, so a bad
// list fails when the scope is built.
std::vector<NormalizedUrl> compile(const std::vector<std::string>& patterns) {
  std::vector<NormalizedUrl> compiled;
  for (const auto& pattern : patterns) {
    auto url = normalize_url(pattern);
    if (!url) throw std::invalid_argument("bad URL pattern: " + pattern);
    compiled.push_back(std::move(*url));
  }
  return compiled;
}

}  // namespace

std::string NormalizedUrl::authority() const { return port.empty() ? host : host + ":" + port; }

std::string NormalizedUrl::text() const { return scheme + "://" + authority() + path + query + fragment; }

bool NormalizedUrl::is_loopback() const {
  auto ipv4_literal =
      std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
      std::count(host.begin(), host.end(), '.') == 3;
  return host == "localhost" || host == "[::1]" || (ipv4_literal && host.starts_with("127."));
}

std::optional<NormalizedUrl> normalize_url(std::string_view text) {
  // Space, control characters, DEL and backslashes are refused before any parsing, so no later
  // step ever sees them.
  if (std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '\\';
      }))
    return std::nullopt;
  NormalizedUrl url;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon))) return std::nullopt;
  for (char c : text.substr(0, colon)) url.scheme += lower(c);
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);

  std::size_t end = rest.find_first_of("/?#");
  if (!parse_authority(rest.substr(0, end), url)) return std::nullopt;
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

  // The fragment is split off first, so a '?' inside the fragment stays in the fragment.
  std::size_t hash = rest.find('#');
  std::string_view fragment = hash == std::string_view::npos ? "" : rest.substr(hash);
  rest = rest.substr(0, hash);
  std::size_t question = rest.find('?');
  std::string_view query = question == std::string_view::npos ? "" : rest.substr(question);
  std::string_view path = rest.substr(0, question);

  auto normal_path = normalize_escapes(path.empty() ? "/" : path);
  auto normal_query = normalize_escapes(query);
  auto normal_fragment = normalize_escapes(fragment);
  if (!normal_path || !normal_query || !normal_fragment) return std::nullopt;
  url.path = remove_dot_segments(*normal_path);
  url.query = std::move(*normal_query);
  url.fragment = std::move(*normal_fragment);
  return url;
}

std::string authority_of(std::string_view url) {
  auto normal = normalize_url(url);
  return normal ? normal->authority() : "";
}

ScopeLists api_scope_lists(std::string_view api_authority) {
  const std::string host(api_authority);
  // The "m." prefix goes before the whole authority, port included: "api.example.com:8443" gives
  // "m.api.example.com:8443".
  const std::string sub_host = "m." + host;
  return {{"https://" + host + "/api/*", "https://" + host + "/apk/*", "https://" + sub_host + "/api/*",
           "https://" + sub_host + "/apk/*"},
          {}};
}

UrlScope::UrlScope(const ScopeLists& lists) : allow_(compile(lists.allow)), deny_(compile(lists.deny)) {}

bool UrlScope::admits(const NormalizedUrl& url) const {
  auto matched_by = [&](const std::vector<NormalizedUrl>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const NormalizedUrl& p) { return matches(p, url); });
  };
  // A deny match rejects a URL even when an allow pattern also matches it; an empty allow list
  // admits nothing.
  return !matched_by(deny_) && matched_by(allow_);
}

bool UrlScope::admits(std::string_view url) const {
  auto normal = normalize_url(url);
  return normal && admits(*normal);
}

HttpCommandScopes::HttpCommandScopes(std::string_view api_authority) {
  // fetch, fetch_cancel, fetch_send, fetch_read_body, fetch_cancel_body
  for (std::uint64_t id = 1; id <= 5; ++id) by_id_[id] = api_scope_lists(api_authority);
}

const HttpCommandScopes& HttpCommandScopes::application() {
  // Built once, on first use, from the build's API base. If that base yields no authority, the
  // patterns have no host and compile throws std::invalid_argument.
  static const HttpCommandScopes scopes(authority_of(ORVANE_API_BASE));
  return scopes;
}

UrlScope HttpCommandScopes::for_call(const std::vector<std::uint64_t>& scope_ids) const {
  ScopeLists joined;
  for (std::uint64_t id : scope_ids) {
    auto it = by_id_.find(id);
    // Unknown ids are skipped, so a call that names only unknown ids gets an empty allow list and
    // is admitted nowhere.
    if (it == by_id_.end()) continue;
    joined.allow.insert(joined.allow.end(), it->second.allow.begin(), it->second.allow.end());
    joined.deny.insert(joined.deny.end(), it->second.deny.begin(), it->second.deny.end());
  }
  return UrlScope(joined);
}

}  // namespace orvane::context
