/*
 * Checks CookieSelection, which takes cookie-file lines one at a time through add and returns the
 * lines it keeps through kept, given a per-domain limit, a total limit and a current time. It also
 * checks expired_form. One helper builds tab-separated lines and another pulls the name field back
 * out, so each case compares only names.
 */
#include "http/cookie_selection.h"

#include <gtest/gtest.h>

namespace orvane::http {
namespace {

// A fixed current time handed to every selection, so the expiry cases never depend on the clock.
constexpr std::int64_t kNow = 1'800'000'000;

// Builds a seven-field line: domain, flag, path "/", flag, expiry, name and the value "v". Expiry
// defaults to 0, and the cases keep such lines.
std::string cookie(const std::string& domain, const std::string& name, std::int64_t expires = 0) {
  return domain + "\tFALSE\t/\tFALSE\t" + std::to_string(expires) + "\t" + name + "\tv";
}

std::vector<std::string> names(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::size_t start = 0;
    // Skips five tabs so that start lands on the sixth field, the name. For example,
    // "a.test\tFALSE\t/\tFALSE\t0\ta1\tv" yields "a1".
    for (int field = 0; field < 5; ++field) start = line.find('\t', start) + 1;
    out.push_back(line.substr(start, line.find('\t', start) - start));
  }
  return out;
}

struct Case {
  const char* what;
  CookieLimits limits;
  std::vector<std::string> lines;
  std::vector<std::string> kept;  // names, by domain, oldest first
};

TEST(CookieSelection, KeepsEachDomainsNewestWithinTheLimits) {
  // The limits read {per_domain, total}. In the second case a.test holds four lines and b.test
  // two, against a total of 4, so a.test's two oldest go. In the third, ".A.test", "a.TEST" and
  // "#HttpOnly_a.test" count as one domain, so a per-domain limit of 2 keeps a2 and a3. In the
  // fourth, the expired, non-numeric-expiry, short, empty-domain, comment and blank lines go, and
  // the trailing "\r" on a5 is tolerated.
  const std::vector<Case> cases = {
      {"each domain its newest",
       {2, 10},
       {cookie("a.test", "a1"), cookie("a.test", "a2"), cookie("a.test", "a3"), cookie("b.test", "b1")},
       {"a2", "a3", "b1"}},
      {"the fullest domain gives way first",
       {10, 4},
       {cookie("a.test", "a1"), cookie("a.test", "a2"), cookie("a.test", "a3"), cookie("a.test", "a4"),
        cookie("b.test", "b1"), cookie("b.test", "b2")},
       {"a3", "a4", "b1", "b2"}},
      {"case and a leading dot name the same domain",
       {2, 10},
       {cookie(".A.test", "a1"), cookie("a.TEST", "a2"), cookie("#HttpOnly_a.test", "a3")},
       {"a2", "a3"}},
      {"expired, malformed and comment lines go",
       {10, 10},
       {cookie("a.test", "a1", kNow - 1), cookie("a.test", "a2", kNow + 60), "# a comment", "",
        "a.test\tFALSE\t/\tFALSE\tsoon\ta3\tv", "a.test\tFALSE\t/", cookie("", "a4"), cookie("a.test", "a5") + "\r"},
       {"a2", "a5"}},
  };
  for (const Case& c : cases) {
    CookieSelection selection(c.limits, kNow);
    for (const std::string& line : c.lines) selection.add(line);
    EXPECT_EQ(names(selection.kept()), c.kept) << c.what;
  }
}

// 200000 cookies spread over 500 domains give 400 per domain. A total of 3000 over 500 domains is
// 6 each, well under 180. For d0 (i divisible by 500) the newest six run from c197000 to c199500,
// so c197000 is its oldest kept.
TEST(CookieSelection, StaysWithinTheTotalOverALongFile) {
  CookieSelection selection({180, 3000}, kNow);
  for (int i = 0; i < 200'000; ++i)
    selection.add(cookie("d" + std::to_string(i % 500) + ".test", "c" + std::to_string(i)));
  const auto kept = selection.kept();
  EXPECT_EQ(kept.size(), 3000u);
  // Every domain holds as many: 6 each, the newest.
  EXPECT_EQ(kept.front(), cookie("d0.test", "c197000"));
}

// Only the fifth field, the expiry, becomes "1". The "#HttpOnly_" prefix, a line without a value
// field and every other field come back as they were. A comment line has no expired form.
TEST(CookieSelection, ExpiredFormReplacesOnlyTheExpiry) {
  EXPECT_EQ(expired_form("#HttpOnly_a.test\tTRUE\t/p\tTRUE\t0\tn\tv"), "#HttpOnly_a.test\tTRUE\t/p\tTRUE\t1\tn\tv");
  EXPECT_EQ(expired_form("a.test\tFALSE\t/\tFALSE\t1900000000\tn"), "a.test\tFALSE\t/\tFALSE\t1\tn");
  EXPECT_EQ(expired_form("# comment"), std::nullopt);
}

}  // namespace
}  // namespace orvane::http
