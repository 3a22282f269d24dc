/*
 * In test mode, intercept_for_tests logs every request and may apply a queued fault to it. Control
 * endpoints under /__test set the clock, queue or clear faults, read or clear the log, and reset
 * the database. The log and the faults live in TestState, where every member locks one mutex,
 * because request handlers and control endpoints reach them from different threads. A fault can
 * delay a request, answer it outright, or both, for a set number of matching requests.
 */
#include "test_mode.h"

#include <chrono>
#include <thread>

#include "app.h"
#include "dates.h"
#include "router.h"
#include "seed.h"

namespace standin {
namespace {

bool from_loopback(const httplib::Request& req) {
  const std::string& a = req.remote_addr;
  // Matches IPv6 ::1, any 127.x.x.x address, and 127.x addresses in IPv4-mapped IPv6 form.
  return a == "::1" || a.rfind("127.", 0) == 0 || a.rfind("::ffff:127.", 0) == 0;
}

// JSON text of the body: the body itself when it is JSON (checked without
// building it), else the text as a string (multipart forms and other texts).
std::string body_for_log(const httplib::Request& req) {
  if (req.body.empty()) return "null";
  // Valid JSON is logged as it arrived. Other text becomes a JSON string, with invalid UTF-8
  // replaced.
  if (json::accept(req.body)) return req.body;
  return json(req.body).dump(-1, ' ', false, json::error_handler_t::replace);
}

int hex_value(char c) {
  // Returns -1 for a non-hex character.
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string url_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The URL's own query (req.params also holds form fields of the body).
json query_for_log(const httplib::Request& req) {
  json query = json::object();
  // Pairs are split on '&', and empty pairs are skipped. A name without '=' maps to "". A repeated
  // name keeps its last value: "a=1&a=2" gives "2".
  const auto mark = req.target.find('?');
  if (mark == std::string::npos) return query;
  const std::string text = req.target.substr(mark + 1);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      query[url_decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : url_decode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return query;
}

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // A 204 gets no body.
  if (status != 204) res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

Fault read_fault(const json& j) {
  BodyReader in(j);
  Fault f;
  // The method is uppercased. An empty method matches every method in take_fault.
  f.method = in.opt_text("method", 10).value_or("");
  for (char& c : f.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  f.path = in.text("path", 500);
  // A path without the API prefix gets it: "plans" and "/plans" both become kApiPrefix + "/plans".
  // Paths under /releases/ are left alone.
  if (!f.path.empty() && f.path.rfind(kApiPrefix, 0) != 0 && f.path.rfind("/releases/", 0) != 0)
    f.path = std::string(kApiPrefix) + (f.path.front() == '/' ? "" : "/") + f.path;
  // count defaults to 1, so the fault hits a single request.
  f.remaining = static_cast<int>(in.opt_integer("count", 1, 1000000).value_or(1));
  if (auto s = in.opt_integer("status", 100, 599)) f.status = static_cast<int>(*s);
  f.delay_ms = static_cast<int>(in.opt_integer("delay_ms", 0, 600000).value_or(0));
  if (in.has("body")) f.body = in.raw("body");
  // A fault needs a status, a delay or both. With only a delay, the request is held up and then
  // handled normally.
  if (!f.status && f.delay_ms == 0) in.error("status", "「status」或「delay_ms」至少给一个");
  in.finish();
  return f;
}

// A POST a web page can send without asking first (a form, a plain fetch)
// carries no JSON content type; those are refused.
bool sent_as_json(const httplib::Request& req) {
  const std::string type = req.get_header_value("Content-Type");
  // Accepts the bare type or the type with parameters, such as "application/json; charset=utf-8".
  return type == "application/json" || type.rfind("application/json;", 0) == 0;
}

// Wraps a control endpoint: loopback only, POSTs as JSON only, errors as the
// service's bodies.
httplib::Server::Handler control(std::function<void(const httplib::Request&, httplib::Response&)> fn) {
  return [fn](const httplib::Request& req, httplib::Response& res) {
    // The loopback check runs first, so other hosts never reach the JSON check or the endpoint.
    if (!from_loopback(req)) return write_error(res, 403, "test mode answers loopback only");
    if (req.method == "POST" && !sent_as_json(req))
      return write_error(res, 415, "test-mode requests must be sent as application/json");
    try {
      fn(req, res);
    } catch (const ValidationError& e) {
      write_error(res, 422, e.detail());
    } catch (const std::exception& e) {
      write_error(res, 500, e.what());
    }
  };
}

}  // namespace

void TestState::record(std::string entry) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(entry));
}

std::string TestState::request_log() const {
  std::lock_guard lock(mutex_);
  std::string out = "[";
  // Entries are already JSON object text and are joined as is.
  for (const auto& entry : log_) out += (out.size() > 1 ? "," : "") + entry;
  return out + "]";
}

void TestState::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void TestState::add_fault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

// Takes the first matching fault in the order added. It returns a copy made before the countdown,
// and the fault is erased when its count reaches 0. With count 2, two requests are hit.
std::optional<Fault> TestState::take_fault(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->path != path || (!it->method.empty() && it->method != method)) continue;
    Fault hit = *it;
    if (--it->remaining <= 0) faults_.erase(it);
    return hit;
  }
  return std::nullopt;
}

void TestState::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

bool intercept_for_tests(App& app, const httplib::Request& req, httplib::Response& res) {
  if (!app.settings.test_mode) return false;
  // The request is logged before the fault lookup, so faulted requests appear in the log too.
  json entry = {{"method", req.method}, {"path", req.path}, {"query", query_for_log(req)}};
  std::string text = entry.dump(-1, ' ', false, json::error_handler_t::replace);
  // The body is spliced in as raw JSON text rather than re-encoded.
  text.pop_back();  // the closing brace: the body follows as text
  app.test.record(text + ",\"body\":" + body_for_log(req) + "}");
  const auto fault = app.test.take_fault(req.method, req.path);
  if (!fault) return false;
  // The sleep happens on the request's own thread.
  if (fault->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
  // A delay-only fault returns false, so the request goes on to its normal handling.
  if (!fault->status) return false;
  res.status = *fault->status;
  // A string body is sent as HTML and any other non-null body as JSON. A null body sends no
  // content.
  if (fault->body.is_string()) res.set_content(fault->body.get<std::string>(), "text/html; charset=utf-8");
  else if (!fault->body.is_null()) res.set_content(fault->body.dump(), "application/json");
  return true;
}

void register_test_routes(App& app, httplib::Server& server) {
  server.Post("/__test/clock", control([&app](const httplib::Request& req, httplib::Response& res) {
                const json body = parse_json_body(req.body);
                BodyReader in(body);
                std::optional<Millis> now;
                // An absent "now" leaves the clock alone. A present null passes an empty optional
                // to set_now.
                if (in.has_value("now")) now = in.timestamp("now");
                const auto tz = in.opt_text("tz", 64);
                // The zone is applied while the body is read, but the time only after finish
                // succeeds.
                if (tz && !app.clock.set_zone(*tz)) in.error("tz", "unknown time zone " + *tz);
                in.finish();
                if (in.has("now")) app.clock.set_now(now);
                answer(res, 200, {{"now", timestamp_text(app.clock.now())}, {"today", day_text(app.clock.today())}});
              }));
  server.Post("/__test/faults", control([&app](const httplib::Request& req, httplib::Response& res) {
                app.test.add_fault(read_fault(parse_json_body(req.body)));
                answer(res, 204, nullptr);
              }));
  server.Delete("/__test/faults", control([&app](const httplib::Request&, httplib::Response& res) {
                  app.test.clear_faults();
                  answer(res, 204, nullptr);
                }));
  server.Get("/__test/requests", control([&app](const httplib::Request&, httplib::Response& res) {
               res.set_content(app.test.request_log(), "application/json");
             }));
  server.Delete("/__test/requests", control([&app](const httplib::Request&, httplib::Response& res) {
                  app.test.clear_log();
                  answer(res, 204, nullptr);
                }));
  server.Post("/__test/reset", control([&app](const httplib::Request&, httplib::Response& res) {
                auto conn = app.db.acquire();
                // Clearing and reseeding happen in one transaction. Faults and the log are cleared
                // only after the commit.
                Transaction tx(*conn, true);
                Database::clear_all_tables(*conn);
                seed_database(app, *conn);
                tx.commit();
                app.test.clear_faults();
                app.test.clear_log();
                answer(res, 204, nullptr);
              }));
}

}  // namespace standin
