// Every route of the API refuses a request without a token.
#include "contract.h"

namespace standin_test {
namespace {

class Access : public ContractTest {};

// The ids and the date in these paths need not exist. Each request must get 401, not 404 or 422,
// so sign-in is checked before any lookup or validation.
TEST_F(Access, EveryRouteNeedsSignIn) {
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"GET", "/auth/me"},
      {"GET", "/today"},
      {"GET", "/habits"},
      {"POST", "/habits"},
      {"PATCH", "/habits/1"},
      {"PUT", "/habits/1/schedule"},
      {"DELETE", "/habits/1"},
      {"POST", "/habits/1/check-ins"},
      {"DELETE", "/habits/1/check-ins/2025-03-12"},
      {"GET", "/plans"},
      {"GET", "/plans/open"},
      {"GET", "/plans/1"},
      {"POST", "/plans"},
      {"PATCH", "/plans/1"},
      {"DELETE", "/plans/1"},
      {"GET", "/notes?days=7"},
      {"POST", "/notes"},
      {"PATCH", "/notes/1"},
      {"DELETE", "/notes/1"},
      {"GET", "/focus-sessions"},
      {"POST", "/focus-sessions"},
      {"GET", "/stats?period=day"},
      {"GET", "/app/updates/latest"},
  };
  // One small body serves every write route, since no route should get far enough to read it.
  const json body = {{"title", "x"}};
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(method + " " + path);
    Answer a;
    if (method == "GET") a = anon->get(path);
    else if (method == "POST") a = anon->post(path, body);
    else if (method == "PUT") a = anon->put(path, body);
    else if (method == "PATCH") a = anon->patch(path, body);
    else a = anon->del(path);
    EXPECT_EQ(a.status, 401);
    // Refusals carry a text detail, not just a status.
    EXPECT_TRUE(a.body["detail"].is_string());
  }
}

}  // namespace
}  // namespace standin_test
