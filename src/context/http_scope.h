// The HTTP bridge's URL scope: which URLs a page may reach through the shell.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::context {

// An absolute URL in one canonical spelling, so that a decision made on it
// holds for what is sent: scheme and host in lower case, the scheme's default
// port dropped, escapes of unreserved characters decoded (other escapes in
// upper case), bytes outside ASCII escaped, dot segments removed from the path.
struct NormalizedUrl {
  std::string scheme;
  std::string host;
  std::string port;      // empty: the scheme's default
  std::string path;      // never empty
  std::string query;     // "?..." or empty
  std::string fragment;  // "#..." or empty

  std::string authority() const;  // host, and ":" port when there is one
  std::string text() const;
  bool is_loopback() const;
};

// Nothing when the text is no absolute URL with a host, carries user info,
// has a malformed escape, white space, control characters or backslashes.
std::optional<NormalizedUrl> normalize_url(std::string_view url);

// The authority (host and port) of an absolute URL; empty when it has none.
std::string authority_of(std::string_view url);

// Allow and deny lists of URL patterns ("https://host/api/*": scheme and host
// literal, '*' in the path for any rest; query and fragment unconstrained;
// a pattern without a port admits only the scheme's default port).
struct ScopeLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// The four entries on the service's API host and its "m." sub-host.
ScopeLists api_scope_lists(std::string_view api_authority);

class UrlScope {
 public:
  explicit UrlScope(const ScopeLists& lists);  // throws std::invalid_argument on a bad pattern
  bool admits(const NormalizedUrl& url) const;
  bool admits(std::string_view url) const;

 private:
  std::vector<NormalizedUrl> allow_;
  std::vector<NormalizedUrl> deny_;
};

// The HTTP bridge's command scopes, keyed by the scope ids of the capability.
class HttpCommandScopes {
 public:
  explicit HttpCommandScopes(std::string_view api_authority);
  explicit HttpCommandScopes(std::map<std::uint64_t, ScopeLists> by_id) : by_id_(std::move(by_id)) {}

  // The scope built into the application, on the host of its REST base address.
  static const HttpCommandScopes& application();

  const std::map<std::uint64_t, ScopeLists>& by_id() const { return by_id_; }

  // The scope of one call: the lists of its scope ids joined; unknown ids add nothing.
  UrlScope for_call(const std::vector<std::uint64_t>& scope_ids) const;

 private:
  std::map<std::uint64_t, ScopeLists> by_id_;
};

}  // namespace orvane::context
