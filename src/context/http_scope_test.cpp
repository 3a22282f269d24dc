/*
 * Table-driven checks, written with Google Test, of URL normalisation, loopback detection and the
 * HTTP bridge's scope, using only the public functions of http_scope.h. Each table row pairs an
 * input with its expected canonical text, loopback answer or admission.
 */
#include "context/http_scope.h"

#include <gtest/gtest.h>

namespace orvane::context {
namespace {

TEST(NormalizeUrl, WritesOneCanonicalSpelling) {
  struct Case {
    const char* in;
    // A null expected output means normalize_url must refuse the input.
    const char* out;  // nullptr: refused
  } cases[] = {
      {"HTTPS://API.Example.COM/api/v1/today", "https://api.example.com/api/v1/today"},
      {"https://api.example.com:443/api/x", "https://api.example.com/api/x"},
      {"https://api.example.com:0443/api/x", "https://api.example.com/api/x"},
      {"http://api.example.com:80", "http://api.example.com/"},
      {"https://api.example.com:8443/api/x", "https://api.example.com:8443/api/x"},
      {"https://h/api/../x", "https://h/x"},
      {"https://h/api/./v1/../v2/", "https://h/api/v2/"},
      {"https://h/api/%2e%2E/x", "https://h/x"},
      {"https://h/%61pi/%7euser", "https://h/api/~user"},
      {"https://h/a%2fb%3a", "https://h/a%2Fb%3A"},
      {"https://h/../../x", "https://h/x"},
      {"https://h/api/..", "https://h/"},
      {"https://h/api/v1?q=/../x#f/..", "https://h/api/v1?q=/../x#f/.."},
      {"https://h/数据", "https://h/%E6%95%B0%E6%8D%AE"},
      {"https://[::1]:8080/x", "https://[::1]:8080/x"},
      {"https://user:pw@h/api/x", nullptr},
      {"https://h@evil/api/x", nullptr},
      {"https://h/api/%zz", nullptr},
      {"https://h/api/%4", nullptr},
      {"https://h/api x", nullptr},
      {"https://h\\api/x", nullptr},
      {"https:h/api/x", nullptr},
      {"/api/x", nullptr},
      {"https://:443/x", nullptr},
      {"https://h:99999/x", nullptr},
      {"https://h:8a/x", nullptr},
      {"https://h%2e/x", nullptr},
  };
  for (const auto& c : cases) {
    auto url = normalize_url(c.in);
    if (c.out == nullptr) {
      // On an unexpected success, the message shows the canonical text that was produced.
      EXPECT_FALSE(url) << c.in << " -> " << (url ? url->text() : "");
    } else {
      // ASSERT stops the test at the first input that should have parsed but did not, before url
      // is dereferenced.
      ASSERT_TRUE(url) << c.in;
      EXPECT_EQ(url->text(), c.out) << c.in;
    }
  }
}

TEST(NormalizeUrl, KnowsLoopbackHosts) {
  struct Case {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8765/x", true},     {"http://LOCALHOST/x", true},     {"http://[::1]/x", true},
      {"http://127.1.2.3/x", true},          {"http://127.evil.com/x", false}, {"http://10.0.0.1/x", false},
      {"http://localhost.evil.com/", false},
  };
  // Every URL in this table must parse, because the result is dereferenced without a check.
  for (const auto& c : cases) EXPECT_EQ(normalize_url(c.url)->is_loopback(), c.loopback) << c.url;
}

TEST(UrlScope, AdmitsTheApiAndApkPathsOfTheApiHostAndItsMobileHostOverHttps) {
  // Id 1 is one of the five ids the string constructor fills, so this exercises api_scope_lists on
  // "api.example.com".
  const UrlScope scope = HttpCommandScopes("api.example.com").for_call({1});
  struct Case {
    const char* url;
    bool admitted;
  } cases[] = {
      {"https://api.example.com/api/v1/today", true},
      {"https://api.example.com/api/v1/today?date=2024-01-01#x", true},
      {"https://api.example.com/apk/orvane-1.2.apk", true},
      {"https://api.example.com/apk/a/b/c", true},
      {"https://m.api.example.com/api/v1/today", true},
      {"https://m.api.example.com/apk/x", true},
      {"https://API.EXAMPLE.com:443/api/v1", true},
      {"https://api.example.com/%61pi/v1", true},
      {"https://api.example.com/api/", true},
      {"http://api.example.com/api/v1/today", false},
      {"https://api.example.com/api", false},
      {"https://api.example.com/apix/v1", false},
      {"https://api.example.com/API/v1", false},
      {"https://api.example.com/", false},
      {"https://api.example.com/api/../admin", false},
      {"https://api.example.com/api/%2e%2e/admin", false},
      {"https://api.example.com/api/v1/../../x", false},
      {"https://x.api.example.com/api/v1", false},
      {"https://evilapi.example.com/api/v1", false},
      {"https://m.m.api.example.com/api/v1", false},
      {"https://api.example.com.evil.com/api/v1", false},
      {"https://api.example.com:8443/api/v1", false},
      {"https://user@api.example.com/api/v1", false},
      {"https://user:pw@api.example.com/api/v1", false},
      {"ftp://api.example.com/api/v1", false},
      {"not a url", false},
  };
  // The string overload is used, so text that normalize_url refuses, such as "not a url" or a URL
  // with user info, counts as not admitted.
  for (const auto& c : cases) EXPECT_EQ(scope.admits(c.url), c.admitted) << c.url;
}

TEST(UrlScope, DenyWinsAndNoScopeAdmitsNothing) {
  // The allow list comes first and the deny list second, in ScopeLists field order.
  const UrlScope scope({{"https://h/api/*"}, {"https://h/api/private/*"}});
  EXPECT_TRUE(scope.admits("https://h/api/x"));
  EXPECT_FALSE(scope.admits("https://h/api/private/x"));
  // An empty id list and an unknown id both leave the allow list empty.
  EXPECT_FALSE(HttpCommandScopes("h").for_call({}).admits("https://h/api/x"));
  EXPECT_FALSE(HttpCommandScopes("h").for_call({99}).admits("https://h/api/x"));
}

TEST(HttpCommandScopes, HoldsFiveIdenticalScopesOnTheBuildsApiHost) {
  // The scope is built from the build's ORVANE_API_BASE, so the expected host below is computed
  // from that same value.
  const auto& scopes = HttpCommandScopes::application();
  ASSERT_EQ(scopes.by_id().size(), 5u);
  for (const auto& [id, lists] : scopes.by_id()) {
    EXPECT_EQ(lists.allow.size(), 4u);
    EXPECT_TRUE(lists.deny.empty());
    // Every id holds the same allow list as id 1.
    EXPECT_EQ(lists.allow, scopes.by_id().at(1).allow);
  }
  const std::string host = authority_of(ORVANE_API_BASE);
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(scopes.by_id().at(1).allow[0], "https://" + host + "/api/*");
  // Index 3 is the last entry, the "m." host's apk path, following the order in api_scope_lists.
  EXPECT_EQ(scopes.by_id().at(1).allow[3], "https://m." + host + "/apk/*");
}

TEST(HttpCommandScopes, ScopeOnAHostWithAPortAdmitsOnlyThatPort) {
  // The port goes into every pattern, so a URL on the default port no longer matches.
  const UrlScope scope = HttpCommandScopes("api.example.com:8443").for_call({1});
  EXPECT_TRUE(scope.admits("https://api.example.com:8443/api/v1"));
  EXPECT_TRUE(scope.admits("https://m.api.example.com:8443/api/v1"));
  // Without a port, this URL normalises to the default 443, which differs from the pattern's 8443.
  EXPECT_FALSE(scope.admits("https://api.example.com/api/v1"));
}

}  // namespace
}  // namespace orvane::context
