// Ids are text in every answer: every member that names a record (`id`, any
// `*_id`, `upgraded_to`) of every resource's answers, read and written alike,
// on the demo records, where every kind of record and link exists.
#include <set>

#include "contract.h"

namespace standin_test {
namespace {

// A key names a record when it is "id", "upgraded_to", or ends in "_id" with at least one
// character before it. For example, "plan_id" (7 characters) matches, while a bare "_id" (3
// characters) does not.
bool names_record(const std::string& key) {
  return key == "id" || key == "upgraded_to" || (key.size() > 3 && key.compare(key.size() - 3, 3, "_id") == 0);
}

// Lists the record-naming members that are neither text nor null; collects
// the keys of those that are text.
void check_ids(const json& v, const std::string& where, std::vector<std::string>& wrong, std::set<std::string>& texts) {
  // Each array element is walked with "[]" added to the path, so reports read like "GET
  // /plans.items[].id". Arrays then fall through to the object test below and stop there.
  if (v.is_array())
    for (const auto& item : v) check_ids(item, where + "[]", wrong, texts);
  if (!v.is_object()) return;
  // Only the key of a text id goes into texts, not its value, so texts records which kinds of id
  // were met. A null id is accepted, since optional links such as parent_id may be unset.
  for (const auto& [key, member] : v.items()) {
    if (names_record(key) && member.is_string()) texts.insert(key);
    else if (names_record(key) && !member.is_null()) wrong.push_back(where + "." + key + " = " + member.dump());
    // Every member is walked, including record-naming ones, so objects nested under an id key are
    // checked too.
    check_ids(member, where + "." + key, wrong, texts);
  }
}

// Each test runs its own service process against a database and settings file in the test's own
// temp directory, with one client signed in as the user and one as the administrator.
class Ids : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings must be written before start(), because the process is pointed at this file
    // through --config. The two passwords here are the ones sign_in uses below.
    std::ofstream(dir_.file("settings.json"))
        << json{{"demo_user", {{"password", kUserPassword}}},
                {"demo_admin", {{"password", kAdminPassword}}},
                {"publish_update", {{"version", "0.2.0"}, {"notes", "修复若干问题"}}}}
               .dump();
    service_ = std::make_unique<ServiceProcess>(
        STANDIN_EXECUTABLE,
        std::vector<std::string>{"--db", dir_.file("db.sqlite3"), "--config", dir_.file("settings.json")});
    // The process is started before port() is read for the clients.
    service_->start();
    user_ = std::make_unique<ApiClient>(service_->port());
    user_->sign_in("demo", kUserPassword);
    admin_ = std::make_unique<ApiClient>(service_->port());
    admin_->sign_in("admin", kAdminPassword);
  }

  // Keeps a successful answer for the check; answers its body.
  json keep(const std::string& label, const Answer& a) {
    // EXPECT rather than ASSERT, so a failed answer is still kept and the test goes on to check
    // the ids of everything else.
    EXPECT_LT(a.status, 300) << label << ": " << a.text;
    answers_.emplace_back(label, a.body);
    return a.body;
  }

  // An ambient sound uploaded as the administrators' page does.
  json upload_sound() {
    // A plain httplib client sends the multipart form, with the administrator's bearer token set
    // by hand.
    httplib::Client http("127.0.0.1", service_->port());
    const httplib::MultipartFormDataItems form = {
        {"file", std::string("ID3\3\0\0\0\0\0\0", 10), "rain.mp3", "audio/mpeg"},
        {"slug", "rain", "", ""},
        {"label", "雨声", "", ""},
        {"icon", "🌧", "", ""},
        {"hint", "", "", ""},
        {"sort_order", "1", "", ""},
        {"credit", "", "", ""}};
    const auto r = http.Post("/api/v1/admin/ambient-sounds", {{"Authorization", "Bearer " + admin_->token()}}, form);
    EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
    // parse with exceptions off turns a non-JSON body into a discarded value instead of throwing,
    // and no answer at all gives null. check_ids skips both, since neither is an object.
    answers_.emplace_back("POST /admin/ambient-sounds", r ? json::parse(r->body, nullptr, false) : json());
    return answers_.back().second;
  }

  TempDir dir_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<ApiClient> user_, admin_;
  // Label and body of every kept answer, in the order the calls were made, walked at the end of
  // the test.
  std::vector<std::pair<std::string, json>> answers_;
};

TEST_F(Ids, EveryRecordIdOfEveryAnswerIsText) {
  ApiClient& u = *user_;
  ApiClient& a = *admin_;
  // A fresh, unsigned client is used so that the login answer itself is among the checked answers.
  keep("POST /auth/login",
       ApiClient(service_->port()).post("/auth/login", {{"login", "demo"}, {"password", kUserPassword}}));

  // Writes, with the bodies the client sends.
  const json plan = keep(
      "POST /plans",
      u.post(
          "/plans",
          {{"title", "买书"}, {"note", nullptr}, {"importance", nullptr}, {"urgency", nullptr}, {"color", nullptr}}));
  // value() yields "" when id is absent. A present but non-text id makes value() throw, failing
  // the test here before the full walk.
  const std::string plan_id = plan.value("id", "");
  keep("PATCH /plans/{id}", u.patch("/plans/" + plan_id, {{"started", true}}));
  // at(0) throws on an empty list, so the service must already answer at least one template before
  // any is created here.
  const std::string template_id = u.get("/habit-templates").body.at(0).at("id");
  const json habit = keep("POST /habits", u.post("/habits", {{"name", "晨读"},
                                                             {"category", "reading"},
                                                             {"icon", "📚"},
                                                             {"color", nullptr},
                                                             {"template_id", template_id},
                                                             {"schedule",
                                                              {{"frequency_type", "daily"},
                                                               {"target_count", 1},
                                                               {"unit", nullptr},
                                                               {"days_of_week", nullptr},
                                                               {"interval_days", nullptr}}}}));
  const std::string habit_id = habit.value("id", "");
  keep("PATCH /habits/{id}", u.patch("/habits/" + habit_id, {{"name", "晨读"}, {"icon", "📖"}}));
  keep("POST check-in", u.post("/habits/" + habit_id + "/check-ins", {{"value", 1}, {"mood", 3}, {"note", nullptr}}));
  keep("POST /notes",
       u.post("/notes", {{"content", "读完一章"}, {"title", nullptr}, {"mood", nullptr}, {"note_date", nullptr}}));
  // Passing plan_id ties the session to the plan, so plan_id can appear in answers.
  keep("POST /focus-sessions", u.post("/focus-sessions", {{"planned_minutes", 25},
                                                          {"actual_seconds", 60},
                                                          {"started_at", "2025-03-12T01:00:00.000Z"},
                                                          {"completed", false},
                                                          {"sound", nullptr},
                                                          {"plan_id", plan_id}}));
  const json goal = keep("POST /goals", u.post("/goals", {{"title", "读十本书"},
                                                          {"note", nullptr},
                                                          {"goal_type", "rollup"},
                                                          {"color", nullptr},
                                                          {"parent_id", nullptr}}));
  // The link carries the plan id as entity_id, which is one of the kinds required at the end.
  keep("POST /goals/{id}/links", u.post("/goals/" + goal.value("id", "") + "/links",
                                        {{"entity_kind", "plan"}, {"entity_id", plan_id}, {"role", "related"}}));
  keep("POST /wishes", u.post("/wishes", {{"title", "去海边"}, {"note", nullptr}, {"color", nullptr}}));
  keep("POST /countdowns", u.post("/countdowns", {{"title", "生日"},
                                                  {"icon", "🎂"},
                                                  {"color", nullptr},
                                                  {"note", nullptr},
                                                  {"target_date", "2025-06-01"},
                                                  {"repeat_yearly", true},
                                                  {"lunar", false},
                                                  {"remind_days", 7}}));
  keep("POST /categories",
       u.post("/categories", {{"name", "读书"}, {"color", nullptr}, {"icon", nullptr}, {"note", nullptr}}));
  const json route =
      keep("POST /routes/import",
           u.post("/routes/import",
                  {{"share_url", "https://surl.amap.com/5kQoParkRide"}, {"name", nullptr}, {"description", nullptr}}));
  keep("PUT /routes/{id}",
       u.put("/routes/" + route.value("id", ""), {{"name", "骑行"}, {"description", nullptr}, {"mode", "cycle"}}));
  keep("POST /admin/templates", a.post("/admin/templates", {{"name", "跳绳"},
                                                            {"category", "运动"},
                                                            {"icon", "🪢"},
                                                            {"frequency_type", "weekly"},
                                                            {"target_count", 1},
                                                            {"unit", nullptr},
                                                            {"description", nullptr},
                                                            {"sort_order", 100},
                                                            {"days_of_week", {5, 1}},
                                                            {"interval_days", nullptr},
                                                            {"is_preset", true}}));
  const json sound = upload_sound();
  // The sound's id comes from the multipart answer kept by upload_sound.
  keep("PUT /admin/ambient-sounds/{id}", a.put("/admin/ambient-sounds/" + sound.value("id", ""), {{"enabled", false}}));
  keep("POST /admin/app/updates", a.post("/admin/app/updates", {{"version", "0.3.0"}, {"notes", ""}}));

  // Reads: every list, and every record read one by one.
  for (const char* path : {"/auth/me", "/today", "/plans", "/plans/open", "/habits", "/habit-templates",
                           "/stats?period=week", "/focus-sessions", "/notes?days=30", "/categories", "/goals",
                           "/wishes", "/countdowns", "/routes", "/app/updates/latest"})
    keep(std::string("GET ") + path, u.get(path));
  // Each listed goal is then read one by one. get<std::string>() throws on a non-text id, and a
  // missing "items" reads as null, which iterates as empty.
  for (const auto& g : u.get("/goals").body["items"])
    keep("GET /goals/{id}", u.get("/goals/" + g["id"].get<std::string>()));
  keep("GET /plans/{id}", u.get("/plans/" + plan_id));
  keep("GET /routes/{id}", u.get("/routes/" + route.value("id", "")));
  for (const char* path : {"/admin/templates", "/admin/ambient-sounds", "/admin/app/updates"})
    keep(std::string("GET ") + path, a.get(path));

  // wrong is compared with an empty vector, so a failure prints every offending path with its
  // value, e.g. "GET /plans.items[].id = 5".
  std::vector<std::string> wrong;
  std::set<std::string> texts;
  for (const auto& [label, body] : answers_) check_ids(body, label, wrong, texts);
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Every kind of record-naming member was met, as text.
  for (const char* key : {"id", "parent_id", "entity_id", "habit_id", "plan_id", "template_id", "upgraded_to"})
    EXPECT_TRUE(texts.count(key)) << key << " was never answered";
}

}  // namespace
}  // namespace standin_test
