/*
 * Maps API routes onto the httplib server and runs every matched request through one pipeline.
 * Paths with {name} parts become regexes under kApiPrefix. dispatch applies the test-mode hook,
 * takes a connection, fills path parameters, parses the body, opens a transaction when the route
 * asks for one, and checks the bearer token and role. It then runs the handler and turns its reply
 * or exception into a JSON response. finish registers the API catch-all, the OPTIONS answer and
 * the CORS hook; it belongs after every add, so the specific patterns are registered first.
 */
#include "router.h"

#include <iostream>
#include <memory>
#include <regex>

#include "auth.h"

#ifndef ORVANE_APP_ORIGIN
// Origin accepted besides loopback pages when the build defines none.
#define ORVANE_APP_ORIGIN "orvane://localhost"
#endif

namespace standin {
namespace {

const char* const kAllowMethods = "GET, POST, PUT, PATCH, DELETE";
const char* const kAllowHeaders = "Authorization, Content-Type";

// Gives an empty token for a missing header, another scheme, or "Bearer " with nothing after it.
// The prefix match is case-sensitive.
std::string bearer_token(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return {};
  return header.substr(prefix.size());
}

// "/habits/{id}" -> "^/api/v1/habits/([^/]+)$", with the names in order.
std::string path_regex(const std::string& path, std::vector<std::string>& names) {
  // Each {name} becomes one capture group, pushed in order, which dispatch relies on to pair
  // req.matches[i + 1] with names[i]. Regex characters in the literal parts are escaped, so "/a.b"
  // matches only a real dot.
  std::string out = std::string(kApiPrefix);
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '{') {
      const size_t close = path.find('}', i);
      names.push_back(path.substr(i + 1, close - i - 1));
      out += "([^/]+)";
      i = close;
    } else if (std::string("\\^$.|?*+()[]").find(path[i]) != std::string::npos) {
      out += '\\';
      out += path[i];
    } else {
      out += path[i];
    }
  }
  return out;
}

// Not for the test-mode endpoints: no web page may drive them.
void apply_cors(const httplib::Request& req, httplib::Response& res) {
  // Test paths never get CORS headers, so a browser page can neither pass their preflight nor read
  // their answers.
  if (req.path.rfind("/__test/", 0) == 0) return;
  const std::string origin = req.get_header_value("Origin");
  // A missing or unknown origin gets no CORS headers, but the request itself is still answered.
  if (origin.empty() || !origin_allowed(origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
  res.set_header("Access-Control-Allow-Methods", kAllowMethods);
  res.set_header("Access-Control-Allow-Headers", kAllowHeaders);
  res.set_header("Access-Control-Max-Age", "600");
}

}  // namespace

json User::to_json() const {
  return {{"id", std::to_string(id)},
          {"nickname", nickname},
          {"user_code", user_code},
          {"created_at", created_at},
          {"is_admin", is_admin}};
}

bool origin_allowed(const std::string& origin) {
  if (origin == ORVANE_APP_ORIGIN) return true;
  static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$)");
  return std::regex_match(origin, loopback);
}

void write_error(httplib::Response& res, int status, const json& detail) {
  res.status = status;
  res.set_content(json{{"detail", detail}}.dump(), "application/json");
}

int64_t Ctx::id_param(const std::string& name, const std::string& what) const {
  const std::string& v = params.at(name);
  // Only 1 to 18 digits are accepted, so stoll cannot overflow; a sign, a letter or a longer
  // number reads as not found. params.at throws for a name the route did not declare.
  if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) not_found(what);
  return std::stoll(v);
}

const json& Ctx::body() {
  // Rethrows the error stored by parse_body_early, so a bad body fails only in handlers that read
  // it. The parsed body is cached after first use.
  if (body_error_) throw *body_error_;
  if (!body_) body_ = parse_json_body(req.body);
  return *body_;
}

void Ctx::parse_body_early() {
  // Empty and multipart bodies are skipped. A parse error is stored, not thrown, so routes that
  // never read the body still succeed.
  if (req.body.empty() || req.is_multipart_form_data()) return;
  try {
    body_ = parse_json_body(req.body);
  } catch (const ValidationError& e) {
    body_error_ = e;
  }
}

void Router::get(const std::string& p, Handler h, Access a) { add("GET", p, std::move(h), a); }
void Router::post(const std::string& p, Handler h, Access a, Locking l) { add("POST", p, std::move(h), a, l); }
void Router::put(const std::string& p, Handler h, Access a) { add("PUT", p, std::move(h), a); }
void Router::patch(const std::string& p, Handler h, Access a) { add("PATCH", p, std::move(h), a); }
void Router::del(const std::string& p, Handler h, Access a) { add("DELETE", p, std::move(h), a); }

void Router::add(const std::string& method, const std::string& path, Handler h, Access access, Locking locking) {
  auto route = std::make_shared<Route>();
  route->handler = std::move(h);
  route->access = access;
  route->locking = locking;
  const std::string pattern = path_regex(path, route->names);
  // The handler holds the Route through the shared pointer and captures this, so the Router must
  // outlive the server.
  auto handler = [this, route](const httplib::Request& req, httplib::Response& res) { dispatch(*route, req, res); };
  if (method == "GET") server_.Get(pattern, handler);
  else if (method == "POST") server_.Post(pattern, handler);
  else if (method == "PUT") server_.Put(pattern, handler);
  else if (method == "PATCH") server_.Patch(pattern, handler);
  else server_.Delete(pattern, handler);
}

void Router::dispatch(const Route& route, const httplib::Request& req, httplib::Response& res) {
  if (intercept_for_tests(app_, req, res)) return;
  try {
    auto conn = app_.db.acquire();
    Ctx ctx(app_, req, *conn);
    // matches[0] is the whole path, so captures start at index 1.
    for (size_t i = 0; i < route.names.size(); ++i) ctx.params[route.names[i]] = req.matches[i + 1];
    ctx.parse_body_early();  // a large body is parsed before, not under, the write lock
    std::optional<Transaction> tx;
    // With whole-request locking, the transaction opens before authentication, so the token lookup
    // runs inside it.
    if (route.locking == Locking::WholeRequest) tx.emplace(*conn, req.method != "GET");
    if (route.access != Access::Public) {
      const std::string token = bearer_token(req);
      if (token.empty()) throw ApiError(401, "请先登录");
      ctx.user = user_for_token(*conn, token, app_.clock.now());
      if (!ctx.user) throw ApiError(401, "登录已过期，请重新登录");
      if (route.access == Access::Admin && !ctx.user->is_admin) throw ApiError(403, "需要管理员权限");
    }
    Reply reply = route.handler(ctx);
    // The answer is built before the commit: one that cannot be built undoes the change.
    std::string text;
    // An empty text means the handler gave a JSON value to dump; a 204 gets no body at all.
    if (reply.status != 204) text = reply.text.empty() ? reply.body.dump() : std::move(reply.text);
    if (tx) tx->commit();
    res.status = reply.status;
    if (reply.status != 204) res.set_content(std::move(text), "application/json");
  } catch (const ValidationError& e) {
    write_error(res, 422, e.detail());
  } catch (const ApiError& e) {
    write_error(res, e.status, e.what());
  } catch (const DbBusy& e) {
    // A busy database is logged and answered 503 with Retry-After of one second.
    std::cerr << "orvane-standin: " << req.method << ' ' << req.path << " busy: " << e.what() << std::endl;
    res.set_header("Retry-After", "1");
    write_error(res, 503, "服务繁忙，请稍后重试");
  } catch (const std::exception& e) {
    std::cerr << "orvane-standin: " << req.method << ' ' << req.path << " failed: " << e.what() << std::endl;
    write_error(res, 500, "服务器内部错误");
  }
}

void Router::finish() {
  // Matches the prefix alone and anything below it that no route took.
  const std::string any_api = std::string(kApiPrefix) + "(/.*)?";
  auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
    // The test hook runs here too, so faults and the request log also cover unknown API paths.
    if (intercept_for_tests(app_, req, res)) return;
    write_error(res, 404, "Not Found");
  };
  server_.Get(any_api, unknown);
  server_.Post(any_api, unknown);
  server_.Put(any_api, unknown);
  server_.Patch(any_api, unknown);
  server_.Delete(any_api, unknown);
  // Preflights: answered for every path; the headers come from apply_cors.
  server_.Options(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  server_.set_post_routing_handler(apply_cors);
}

}  // namespace standin
