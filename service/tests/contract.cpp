#include "contract.h"

#include <strings.h>

#include <filesystem>
#include <fstream>

namespace standin_test {

// Searches the headers in order, ignoring case, and takes the first match; an absent header and an
// empty one both come back as an empty string.
std::string Answer::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

namespace {

Answer to_answer(const httplib::Result& r) {
  // A missing reply, such as a refused connection or a timeout, throws, so a test never goes on
  // reading a status of 0.
  if (!r) throw std::runtime_error("no answer from the service: " + httplib::to_string(r.error()));
  Answer a;
  a.status = r->status;
  a.text = r->body;
  a.headers = r->headers;
  // Parses without throwing; an empty body leaves `body` as null, and an unparsable one is
  // discarded and set to null on the next line.
  if (!a.text.empty()) a.body = json::parse(a.text, nullptr, false);
  if (a.body.is_discarded()) a.body = nullptr;
  return a;
}

}  // namespace

ApiClient::ApiClient(int port) : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  http_->set_read_timeout(30, 0);
}

void ApiClient::sign_in(const std::string& login, const std::string& password) {
  const Answer a = post("/auth/login", {{"login", login}, {"password", password}});
  if (a.status != 200) throw std::runtime_error("sign-in failed: " + a.text);
  // Replaces any earlier token; every later request from this client carries the new one.
  token_ = a.body["access_token"].get<std::string>();
}

std::string ApiClient::full(const std::string& path) const {
  // `rfind(prefix, 0) == 0` is a prefix test: "/__test/clock" is sent unchanged, while "/habits"
  // becomes "/api/v1/habits".
  if (path.rfind("/__test", 0) == 0 || path.rfind("/releases", 0) == 0) return path;
  return "/api/v1" + path;
}

httplib::Headers ApiClient::headers() const {
  // With no token, no Authorization header is sent, which is what keeps `anon` anonymous.
  if (token_.empty()) return {};
  return {{"Authorization", "Bearer " + token_}};
}

Answer ApiClient::get(const std::string& p) { return to_answer(http_->Get(full(p), headers())); }
Answer ApiClient::post(const std::string& p, const json& b) {
  return to_answer(http_->Post(full(p), headers(), b.dump(), "application/json"));
}
Answer ApiClient::post_raw(const std::string& p, const std::string& b, const std::string& type) {
  return to_answer(http_->Post(full(p), headers(), b, type));
}
Answer ApiClient::put(const std::string& p, const json& b) {
  return to_answer(http_->Put(full(p), headers(), b.dump(), "application/json"));
}
Answer ApiClient::patch(const std::string& p, const json& b) {
  return to_answer(http_->Patch(full(p), headers(), b.dump(), "application/json"));
}
Answer ApiClient::del(const std::string& p) { return to_answer(http_->Delete(full(p), headers())); }
// Sends only the caller's headers, so the held token is left out.
Answer ApiClient::options(const std::string& p, const httplib::Headers& h) {
  return to_answer(http_->Options(full(p), h));
}

// A function-local static, so the process is built on first call, once per test process.
SharedService& SharedService::get() {
  static SharedService service;
  return service;
}

SharedService::SharedService() {
  // The settings file is written before the process starts so the service reads it at launch.
  const std::string config = dir_.file("settings.json");
  std::ofstream(config) << json{
      {"demo_user", {{"nickname", "小满"}, {"user_code", "demo"}, {"password", kUserPassword}}},
      {"demo_admin", {{"nickname", "管理员"}, {"user_code", "admin"}, {"password", kAdminPassword}}},
      {"publish_update",
       nullptr}}.dump();
  process_ = std::make_unique<ServiceProcess>(
      STANDIN_EXECUTABLE, std::vector<std::string>{"--db", db_path(), "--config", config, "--releases",
                                                   dir_.file("releases"), "--test-mode", "--no-demo"});
  // `restart` later reuses the same arguments, so the database file survives it.
  process_->start();
}

void SharedService::restart() {
  process_->stop();
  process_->start();
}

void ContractTest::SetUp() {
  auto& service = SharedService::get();
  anon = std::make_unique<ApiClient>(service.port());
  // `anon` must exist first because `set_clock` and `reset_service` go through it; the sign-ins
  // follow the reset.
  set_clock(kDefaultNow);
  reset_service();
  user = std::make_unique<ApiClient>(service.port());
  user->sign_in("demo", kUserPassword);
  admin = std::make_unique<ApiClient>(service.port());
  admin->sign_in("admin", kAdminPassword);
}

void ContractTest::set_clock(const std::string& now, const std::string& zone) {
  const Answer a = anon->post("/__test/clock", {{"now", now}, {"tz", zone}});
  // An ASSERT failure here returns only from this helper, not from the calling test.
  ASSERT_EQ(a.status, 200) << a.text;
}

void ContractTest::reset_service() {
  const Answer a = anon->post("/__test/reset", json::object());
  ASSERT_EQ(a.status, 204) << a.text;
}

void ContractTest::on_day(const std::string& day, const std::function<void()>& fn) {
  // 04:00Z is 12:00 in Shanghai, the default zone.
  set_clock(day + "T04:00:00Z");
  fn();
  set_clock(kDefaultNow);
}

std::string ContractTest::create_habit(const json& schedule, const std::string& name, const std::string& category) {
  const Answer a = user->post("/habits", {{"name", name},
                                          {"category", category},
                                          {"icon", "📖"},
                                          {"color", nullptr},
                                          {"template_id", nullptr},
                                          {"schedule", schedule}});
  EXPECT_EQ(a.status, 201) << a.text;
  return a.body.value("id", "");
}

Answer ContractTest::check_in_on(const std::string& day, const std::string& habit_id, double value) {
  Answer a;
  // `a` is captured by reference and filled inside the lambda while the clock is on `day`.
  on_day(day, [&] {
    a = user->post("/habits/" + habit_id + "/check-ins", {{"value", value}, {"mood", 4}, {"note", nullptr}});
  });
  EXPECT_EQ(a.status, 200) << a.text;
  return a;
}

void expect_invalid(const Answer& a, const std::string& field) {
  EXPECT_EQ(a.status, 422) << a.text;
  // On a malformed body this returns before the loop, so no entry is read.
  ASSERT_TRUE(a.body.is_object() && a.body["detail"].is_array() && !a.body["detail"].empty()) << a.text;
  bool named = false;
  for (const auto& e : a.body["detail"]) {
    EXPECT_TRUE(e["msg"].is_string() && !e["msg"].get<std::string>().empty());
    // The test passes when any entry's last `loc` element equals `field`, and every entry must
    // carry a non-empty message.
    if (e["loc"].is_array() && e["loc"].back() == field) named = true;
  }
  EXPECT_TRUE(named) << "no error names " << field << ": " << a.text;
}

}  // namespace standin_test
