#pragma once
// The route registry of the REST API under /api/v1. A resource registers its
// handlers with a path such as "/habits/{id}/check-ins/{day}"; every handler
// runs inside one SQLite transaction (a write transaction for every verb but
// GET) on a pooled connection, after the bearer token has been checked. A JSON
// body is parsed once, after the token check and before the transaction
// starts, and the answer is built before it commits. Errors thrown as ApiError / ValidationError become the service's
// error bodies; a write lock not obtained within the busy timeout is a 503.
#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app.h"
#include "dates.h"
#include "errors.h"
#include "http_server.h"
#include "validation.h"

namespace standin {

inline constexpr const char* kApiPrefix = "/api/v1";

struct User {
  int64_t id = 0;
  std::string nickname;
  std::string user_code;
  std::string created_at;
  bool is_admin = false;
  json to_json() const;
};

enum class Access { Public, SignedIn, Admin };

// The largest body a route reads, checked on the head before any of it is:
// a public route (sign-in) takes a few hundred bytes, a JSON route some
// kilobytes of text, an upload a file.
inline constexpr size_t kPublicBody = 8 * 1024;
inline constexpr size_t kJsonBody = 1024 * 1024;

// A route's body limit, and the detail of the 413 past it when the general
// one would not tell the user what to change.
struct BodyLimit {
  BodyLimit(size_t bytes) : bytes(bytes) {}  // NOLINT(google-explicit-constructor): a size alone is a limit
  BodyLimit(size_t bytes, std::string too_large) : bytes(bytes), too_large(std::move(too_large)) {}
  size_t bytes;
  std::string too_large;
};

// Who opens the transaction: the router around the whole handler, or the
// handler itself around its writes only (for slow work before the write, such
// as checking a password, which must not hold the write lock).
enum class Locking { WholeRequest, InHandler };

class Ctx {
 public:
  Ctx(App& app, const httplib::Request& req, Connection& db) : app(app), req(req), db(db) {}

  App& app;
  const httplib::Request& req;
  Connection& db;
  std::optional<User> user;
  std::map<std::string, std::string> params;  // from "{name}" path segments

  const User& me() const { return *user; }
  int64_t uid() const { return user->id; }
  Day today() const { return app.clock.today(); }
  Millis now() const { return app.clock.now(); }

  const std::string& param(const std::string& name) const { return params.at(name); }
  // A numeric id from the path; anything else is a 404 "<what>不存在".
  int64_t id_param(const std::string& name, const std::string& what) const;
  // The parsed JSON body (a missing or malformed body is a 422).
  const json& body() const;
  QueryReader query() const { return QueryReader(req.params); }

 private:
  friend class Router;
  // Parses the body, keeping a refusal for body(); the router calls it once,
  // after the token check (a multipart form fails fast at its first byte).
  void parse_body();

  std::optional<json> body_;
  std::optional<ValidationError> body_error_;
};

struct Reply {
  int status = 200;
  json body;         // discarded for 204
  std::string text;  // when not empty: the body, already JSON text
};
inline Reply ok(json body) { return {200, std::move(body), {}}; }
inline Reply ok_text(std::string json_text) { return {200, nullptr, std::move(json_text)}; }
inline Reply created(json body) { return {201, std::move(body), {}}; }
inline Reply no_content() { return {204, nullptr, {}}; }

using Handler = std::function<Reply(Ctx&)>;

class Router {
 public:
  Router(App& app, httplib::Server& server) : app_(app), server_(server) {}

  void get(const std::string& path, Handler h, Access access = Access::SignedIn);
  void post(const std::string& path, Handler h, Access access = Access::SignedIn,
            Locking locking = Locking::WholeRequest, BodyLimit max_body = kJsonBody);
  void put(const std::string& path, Handler h, Access access = Access::SignedIn,
           Locking locking = Locking::WholeRequest, BodyLimit max_body = kJsonBody);
  void patch(const std::string& path, Handler h, Access access = Access::SignedIn,
             Locking locking = Locking::WholeRequest);
  void del(const std::string& path, Handler h, Access access = Access::SignedIn,
           Locking locking = Locking::WholeRequest);

  App& app() { return app_; }
  httplib::Server& server() { return server_; }

  // After every resource: cross-origin handling and the 404 for unknown paths.
  void finish();

  // Whether a request may send its body, from its head alone: a route that
  // needs a signed-in user refuses one without a valid token (or, for
  // administrator routes, a non-administrator) before the body is read, and
  // every route takes a body up to its own limit (an API path without a
  // route for the method: a public route's).
  Admission admit_body(const RequestHead& head);

 private:
  struct Route {
    std::vector<std::string> names;
    Handler handler;
    Access access;
    Locking locking;
    BodyLimit max_body = kJsonBody;
  };
  void add(const std::string& method, const std::string& path, Handler h, Access access, Locking locking,
           BodyLimit max_body);
  // The methods the path has routes for, as an Allow field lists them ("" for none).
  std::string allowed_methods(const std::string& path) const;
  size_t stray_body_limit(const std::string& path) const;
  void dispatch(const Route& route, const httplib::Request& req, httplib::Response& res);

  App& app_;
  httplib::Server& server_;
  struct Pattern {
    std::string method;
    std::regex path;
    std::shared_ptr<const Route> route;
  };
  std::vector<Pattern> patterns_;
};

// Writes an error body {"detail": ...} with the status.
void write_error(httplib::Response& res, int status, const json& detail);

}  // namespace standin
