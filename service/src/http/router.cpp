/*
 * Connects the route table to the httplib server and to the connection loop's early checks. add
 * turns each path into a regex, keeps it with a shared Route in patterns_ and registers a closure
 * that runs dispatch. dispatch checks the token, parses the body, runs the handler, commits and
 * turns thrown errors into error bodies. finish must run after every resource: it adds the 404/405
 * catch-all, the OPTIONS answer and the CORS headers. admit_body and allowed_methods search the
 * same patterns_ list before any handler runs.
 */
#include "router.h"

#include <algorithm>
#include <iostream>

#include "auth.h"
#include "cors.h"

namespace standin {
namespace {

// Only the exact, case-sensitive "Bearer " prefix is taken. Another scheme, a missing field or
// "Bearer " with nothing after it all give "", which check_access answers with 401.
std::string bearer_token(const std::string& authorization) {
  const std::string prefix = "Bearer ";
  if (authorization.size() <= prefix.size() || authorization.compare(0, prefix.size(), prefix) != 0) return {};
  return authorization.substr(prefix.size());
}

// The user a route may run for: none for a public route; else the token's
// user, or a 401 / 403.
std::optional<User> check_access(Connection& db, Access access, const std::string& authorization, Millis now) {
  if (access == Access::Public) return std::nullopt;
  const std::string token = bearer_token(authorization);
  if (token.empty()) throw ApiError(401, "请先登录");
  auto user = user_for_token(db, token, now);
  if (!user) throw ApiError(401, "登录已过期，请重新登录");
  if (access == Access::Admin && !user->is_admin) throw ApiError(403, "需要管理员权限");
  return user;
}

// "/habits/{id}" -> "^/api/v1/habits/([^/]+)$", with the names in order.
std::string path_regex(const std::string& path, std::vector<std::string>& names) {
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
  // Runs as the post-routing handler, so every answer gets the headers, errors and preflights
  // included, except those under /__test/.
  if (req.path.rfind("/__test/", 0) == 0) return;
  for (const auto& [name, value] : cors_headers(req.get_header_value("Origin"))) res.set_header(name, value);
}

}  // namespace

json User::to_json() const {
  return {{"id", std::to_string(id)},
          {"nickname", nickname},
          {"user_code", user_code},
          {"created_at", created_at},
          {"is_admin", is_admin}};
}

void write_error(httplib::Response& res, int status, const json& detail) {
  res.status = status;
  res.set_content(json{{"detail", detail}}.dump(), "application/json");
}

// At most 18 digits, so stoll cannot overflow (18 nines stay below 2^63). A sign, a space or
// anything else is a 404, not a 422. Leading zeros pass: "007" is id 7.
int64_t Ctx::id_param(const std::string& name, const std::string& what) const {
  const std::string& v = params.at(name);
  if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) not_found(what);
  return std::stoll(v);
}

const json& Ctx::body() const {
  if (body_error_) throw *body_error_;
  return *body_;
}

void Ctx::parse_body() {
  try {
    body_ = parse_json_body(req.body);
  } catch (const ValidationError& e) {
    body_error_ = e;
  }
}

namespace {

// A public route reads at most a public route's body, whatever it is given.
BodyLimit body_limit(Access access, BodyLimit max_body) {
  // Example: a public POST with the default 1 MiB limit reads at most 8 KiB; its too_large text is
  // kept.
  if (access == Access::Public) max_body.bytes = std::min(max_body.bytes, kPublicBody);
  return max_body;
}

}  // namespace

// GET and DELETE read no body: one sent is refused on its head.
void Router::get(const std::string& p, Handler h, Access a) {
  add("GET", p, std::move(h), a, Locking::WholeRequest, 0);
}
void Router::post(const std::string& p, Handler h, Access a, Locking l, BodyLimit max_body) {
  add("POST", p, std::move(h), a, l, body_limit(a, std::move(max_body)));
}
void Router::put(const std::string& p, Handler h, Access a, Locking l, BodyLimit max_body) {
  add("PUT", p, std::move(h), a, l, body_limit(a, std::move(max_body)));
}
void Router::patch(const std::string& p, Handler h, Access a, Locking l) {
  add("PATCH", p, std::move(h), a, l, body_limit(a, kJsonBody));
}
void Router::del(const std::string& p, Handler h, Access a, Locking l) { add("DELETE", p, std::move(h), a, l, 0); }

void Router::add(const std::string& method, const std::string& path, Handler h, Access access, Locking locking,
                 BodyLimit max_body) {
  // The Route is shared by the patterns_ entry, read by admit_body and allowed_methods, and by the
  // closure httplib calls; that closure also captures this, so the Router must outlive the
  // server's handling.
  auto route = std::make_shared<Route>();
  route->handler = std::move(h);
  route->access = access;
  route->locking = locking;
  route->max_body = std::move(max_body);
  const std::string pattern = path_regex(path, route->names);
  patterns_.push_back({method, std::regex(pattern), route});
  auto handler = [this, route](const httplib::Request& req, httplib::Response& res) { dispatch(*route, req, res); };
  if (method == "GET") server_.Get(pattern, handler);
  else if (method == "POST") server_.Post(pattern, handler);
  else if (method == "PUT") server_.Put(pattern, handler);
  else if (method == "PATCH") server_.Patch(pattern, handler);
  else server_.Delete(pattern, handler);
}

void Router::dispatch(const Route& route, const httplib::Request& req, httplib::Response& res) {
  if (intercept_for_tests(app_, req, res)) return;
  // The specific catches come before std::exception, which would otherwise take any of them
  // derived from it.
  try {
    auto conn = app_.db.acquire();
    Ctx ctx(app_, req, *conn);
    for (size_t i = 0; i < route.names.size(); ++i) ctx.params[route.names[i]] = req.matches[i + 1];
    // The token is checked before the body is parsed, so an unauthenticated request never costs a
    // parse; its 401 or 403 leaves by the ApiError catch.
    ctx.user = check_access(*conn, route.access, req.get_header_value("Authorization"), app_.clock.now());
    ctx.parse_body();  // before, not under, the write lock
    std::optional<Transaction> tx;
    // The second argument asks for a write transaction on every method but GET. With
    // Locking::InHandler no transaction is opened here and the handler opens its own.
    if (route.locking == Locking::WholeRequest) tx.emplace(*conn, req.method != "GET");
    Reply reply = route.handler(ctx);
    // The answer is built before the commit: one that cannot be built undoes the change.
    std::string text;
    if (reply.status != 204) text = reply.text.empty() ? reply.body.dump() : std::move(reply.text);
    if (tx) tx->commit();
    res.status = reply.status;
    if (reply.status != 204) res.set_content(std::move(text), "application/json");
  } catch (const ValidationError& e) {
    write_error(res, 422, e.detail());
  } catch (const ApiError& e) {
    write_error(res, e.status, e.what());
  } catch (const DbBusy& e) {
    std::cerr << "orvane-standin: " << req.method << ' ' << req.path << " busy: " << e.what() << std::endl;
    // Busy means the write lock was not obtained in time, not that the request is wrong, so the
    // client is told to retry after one second.
    res.set_header("Retry-After", "1");
    write_error(res, 503, library_error_detail(503));
  } catch (const std::exception& e) {
    std::cerr << "orvane-standin: " << req.method << ' ' << req.path << " failed: " << e.what() << std::endl;
    write_error(res, 500, "服务器内部错误");
  }
}

void Router::finish() {
  // Matches "/api/v1" and everything under it. Registered after every resource, so httplib, which
  // tries handlers in registration order, reaches it only when no route matched.
  const std::string any_api = std::string(kApiPrefix) + "(/.*)?";
  auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
    if (intercept_for_tests(app_, req, res)) return;
    // Example: a POST to a path with only a GET route is a 405 with Allow "GET, HEAD, OPTIONS"; a
    // path no route matches is a 404.
    const std::string allowed = allowed_methods(req.path);
    if (allowed.empty()) return write_error(res, 404, library_error_detail(404));
    res.set_header("Allow", allowed);
    write_error(res, 405, library_error_detail(405));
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

std::string Router::allowed_methods(const std::string& path) const {
  std::string out;
  // The order is fixed whatever order routes were added in. Example: GET and DELETE routes on a
  // path give "GET, HEAD, DELETE, OPTIONS".
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    const bool routed = std::any_of(patterns_.begin(), patterns_.end(), [&](const Pattern& p) {
      return p.method == method && std::regex_match(path, p.path);
    });
    if (!routed) continue;
    out += (out.empty() ? "" : ", ") + std::string(method);
    if (std::string_view(method) == "GET") out += ", HEAD";
  }
  return out.empty() ? out : out + ", OPTIONS";
}

// A path without a route for the method: an API path is answered 404 or
// 405 after a public route's body; the test endpoints take JSON; any other
// path (files, media) takes no body.
size_t Router::stray_body_limit(const std::string& path) const {
  if (path.rfind(kApiPrefix, 0) == 0) return kPublicBody;
  if (app_.settings.test_mode && path.rfind("/__test/", 0) == 0) return kJsonBody;
  return 0;
}

Admission Router::admit_body(const RequestHead& head) {
  // Matched against head.path, the decoded path that forwarded also hands on, so the route found
  // here is the route that will run.
  const auto found = std::find_if(patterns_.begin(), patterns_.end(), [&](const Pattern& p) {
    return p.method == head.method && std::regex_match(head.path, p.path);
  });
  // No route means no refusal here: the 404 or 405 comes from finish's catch-all once a body up to
  // the stray limit is read.
  if (found == patterns_.end()) return {stray_body_limit(head.path), std::nullopt};
  const Route& route = *found->route;
  Admission admitted{route.max_body.bytes, std::nullopt, route.max_body.too_large, route.access == Access::Public};
  if (route.access == Access::Public) return admitted;
  try {
    auto conn = app_.db.acquire();
    // Only the refusal is used; dispatch looks the user up again once the body is read.
    check_access(*conn, route.access, head.field("Authorization"), app_.clock.now());
  } catch (const ApiError& e) {
    return {route.max_body.bytes, Refusal{e.status, e.what()}};
  } catch (const std::exception&) {
    // The route's own check answers it, once the request is read (a body
    // from the anonymous share meanwhile).
    return {route.max_body.bytes, std::nullopt, route.max_body.too_large};
  }
  return admitted;
}

}  // namespace standin
