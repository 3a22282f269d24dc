// Administration: refused to non-administrators, habit templates, ambient
// sounds with multipart uploads, and publishing application versions.
#include "contract.h"

namespace standin_test {
namespace {

// One part of a multipart form. Whether filename is empty decides if multipart writes a plain
// field or a file part with its own Content-Type header.
struct Part {
  std::string name;
  std::string content;
  std::string filename;      // empty: a text field
  std::string content_type;  // of a file
};

// The same text goes into the Content-Type header that upload sends. It must not appear inside any
// part's content, since multipart does not check for it.
const char* const kBoundary = "----orvane-test-boundary";

// Each part is written as a boundary line, a Content-Disposition line, an optional filename and
// type, a blank line, the content and CRLF. The closing boundary ends with two dashes. Names and
// filenames are quoted without escaping, so "../../x.mp3" reaches the server exactly as given.
std::string multipart(const std::vector<Part>& parts) {
  std::string body;
  for (const auto& p : parts) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    if (!p.filename.empty()) body += "; filename=\"" + p.filename + "\"\r\nContent-Type: " + p.content_type;
    body += "\r\n\r\n" + p.content + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

// The sound files are served outside the API.
struct Served {
  int status = 0;
  std::string body;
  std::string content_type;
};
// Keeps only the part from /media/ onward and requests it from the shared service on loopback, so
// both a full URL from an answer and a bare path work. A failed connection gives status 0 and an
// empty body.
Served fetch(const std::string& url_or_path) {
  httplib::Client http("127.0.0.1", SharedService::get().port());
  auto r = http.Get(url_or_path.substr(url_or_path.find("/media/")));
  if (!r) return {};
  return {r->status, r->body, r->get_header_value("Content-Type")};
}

class Admin : public ContractTest {
 protected:
  // Posts the raw form bytes as the administrator, with the matching boundary in the content type,
  // instead of the JSON body the other calls send.
  Answer upload(const std::string& path, const std::vector<Part>& parts) {
    return admin->post_raw(path, multipart(parts), std::string("multipart/form-data; boundary=") + kBoundary);
  }
  // A valid form apart from the file part passed in. The icon of two spaces checks that a blank
  // icon is replaced by the default, and the empty credit checks that it is stored as null.
  std::vector<Part> sound_form(const std::string& slug, const Part& file) {
    return {file,
            {"slug", slug, "", ""},
            {"label", "雷雨", "", ""},
            {"icon", "  ", "", ""},
            {"hint", "远雷与大雨", "", ""},
            {"sort_order", "20", "", ""},
            {"credit", "", "", ""}};
  }
  // Takes the form by value and returns the changed copy, so one base form can vary per case. A
  // name not in the form leaves it unchanged.
  static std::vector<Part> with_text(std::vector<Part> form, const std::string& name, const std::string& text) {
    for (auto& p : form)
      if (p.name == name) p.content = text;
    return form;
  }
  // A weekly template with days listed as 5 then 1, so the answer can show whether the given order
  // is kept.
  json template_body(const std::string& name) {
    return {{"name", name},
            {"category", "阅读"},
            {"icon", "📚"},
            {"frequency_type", "weekly"},
            {"target_count", 2},
            {"unit", "页"},
            {"description", nullptr},
            {"sort_order", 5},
            {"days_of_week", {5, 1}},
            {"interval_days", nullptr},
            {"is_preset", false}};
  }
};

// Each administrator route must answer 403 to a signed-in ordinary user and 401 to a request
// without a token.
TEST_F(Admin, EveryAdminRouteRefusesOtherUsers) {
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"GET", "/admin/templates"},
      {"GET", "/admin/templates/categories"},
      {"POST", "/admin/templates"},
      {"PUT", "/admin/templates/1"},
      {"DELETE", "/admin/templates/1"},
      {"GET", "/admin/ambient-sounds"},
      {"POST", "/admin/ambient-sounds"},
      {"PUT", "/admin/ambient-sounds/1"},
      {"POST", "/admin/ambient-sounds/1/file"},
      {"DELETE", "/admin/ambient-sounds/1"},
      {"GET", "/admin/app/updates"},
      {"POST", "/admin/app/updates"},
  };
  // A valid publish request, so any POST route that skipped the checks would have stored version
  // 9.9.9.
  const json body = {{"version", "9.9.9"}, {"notes", ""}};
  for (const auto& [method, path] : routes) {
    for (auto* client : {user.get(), anon.get()}) {
      SCOPED_TRACE(method + " " + path + (client == anon.get() ? " (no token)" : ""));
      Answer a;
      if (method == "GET") a = client->get(path);
      else if (method == "POST") a = client->post(path, body);
      else if (method == "PUT") a = client->put(path, body);
      else a = client->del(path);
      EXPECT_EQ(a.status, client == anon.get() ? 401 : 403);
      EXPECT_TRUE(a.body["detail"].is_string());
    }
  }
  // This list stays empty only if every publish attempt above was refused.
  EXPECT_EQ(admin->get("/admin/app/updates").body.size(), 0u);  // nothing was published
}

TEST_F(Admin, TemplatesListedForUsersAndKeptWhileAHabitUsesThem) {
  const Answer listed_before = user->get("/habit-templates");
  ASSERT_EQ(listed_before.status, 200);
  ASSERT_FALSE(listed_before.body.empty());  // the seeded library
  // Users see templates by sort_order, never decreasing.
  for (size_t i = 1; i < listed_before.body.size(); ++i)
    EXPECT_LE(listed_before.body[i - 1]["sort_order"], listed_before.body[i]["sort_order"]);

  const Answer made = admin->post("/admin/templates", template_body("精读"));
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["days_of_week"], json({5, 1}));  // in the order ticked
  const std::string id = made.body["id"];
  // A template made with is_preset false is hidden from users until a PUT sets it to true.
  EXPECT_EQ(user->get("/habit-templates").body.size(), listed_before.body.size());  // not listed yet
  json listed = template_body("精读");
  listed["is_preset"] = true;
  ASSERT_EQ(admin->put("/admin/templates/" + id, listed).status, 200);
  const Answer users_view = user->get("/habit-templates");
  ASSERT_EQ(users_view.body.size(), listed_before.body.size() + 1);
  EXPECT_EQ(users_view.body[0]["id"], id);  // sort order 5 comes first

  const Answer categories = admin->get("/admin/templates/categories");
  EXPECT_NE(std::find(categories.body.begin(), categories.body.end(), "阅读"), categories.body.end());

  // Each change is merged into a valid body by update, so exactly one field is wrong per case. The
  // cases are: no days, a repeated day, an interval of 366, a 51-character name, a target of 0,
  // and is_preset set to null.
  const std::vector<std::pair<json, std::string>> invalid_changes = {
      {{{"days_of_week", json::array()}}, "days_of_week"},
      {{{"days_of_week", {1, 1}}}, "days_of_week"},
      {{{"frequency_type", "interval"}, {"interval_days", 366}}, "interval_days"},
      {{{"name", std::string(51, 'n')}}, "name"},
      {{{"target_count", 0}}, "target_count"},
      {{{"is_preset", nullptr}}, "is_preset"},
  };
  for (const auto& [change, field] : invalid_changes) {
    SCOPED_TRACE(change.dump());
    json body = template_body("精读");
    body.update(change);
    expect_invalid(admin->put("/admin/templates/" + id, body), field);
  }

  // The habit's category differs from the template's, so a habit need not copy its template's
  // category.
  const Answer habit = user->post("/habits", {{"name", "精读"},
                                              {"category", "reading"},
                                              {"icon", "📚"},
                                              {"color", nullptr},
                                              {"template_id", id},
                                              {"schedule", nullptr}});
  ASSERT_EQ(habit.status, 201) << habit.text;
  // While a habit uses the template, deletion is refused with 409. An unused template deletes with
  // 204 once, and 404 after that.
  const Answer refused = admin->del("/admin/templates/" + id);
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(refused.body["detail"].is_string());
  const std::string unused = admin->post("/admin/templates", template_body("泛读")).body["id"];
  EXPECT_EQ(admin->del("/admin/templates/" + unused).status, 204);
  EXPECT_EQ(admin->del("/admin/templates/" + unused).status, 404);
}

TEST_F(Admin, SoundUploadStoresTheAudioUnderItsOwnName) {
  // Built with an explicit length so the embedded NUL is kept and the stored audio can be compared
  // byte for byte.
  const std::string audio = std::string("ID3\0\x01\x02 rain", 12);
  // The path in the uploaded filename is dropped; the stored name is the slug plus an extension.
  const Answer made = upload("/admin/ambient-sounds", sound_form("rain", {"file", audio, "../../x.mp3", "audio/mpeg"}));
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["icon"], "🎵");  // emptied icon
  EXPECT_EQ(made.body["filename"], "rain.mp3");
  EXPECT_EQ(made.body["sort_order"], 20);
  EXPECT_EQ(made.body["credit"], nullptr);
  EXPECT_EQ(made.body["enabled"], true);
  const std::string url = made.body["url"];
  // 22 is the length of "/media/sounds/rain.mp3", so the URL must end with exactly that path.
  ASSERT_EQ(url.substr(url.size() - 22), "/media/sounds/rain.mp3");
  const Served served = fetch(url);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, audio);
  EXPECT_EQ(served.content_type, "audio/mpeg");

  // A file name without an extension is read by its content type; nothing else counts.
  const Answer by_type = upload("/admin/ambient-sounds", sound_form("wind", {"file", "RIFF", "../../x", "audio/wav"}));
  ASSERT_EQ(by_type.status, 201) << by_type.text;
  EXPECT_EQ(by_type.body["filename"], "wind.wav");

  // Refused cases: octet-stream with no extension, empty content, an uppercase slug, a
  // 31-character slug, a missing label, a missing file, and label or hint bytes that are not valid
  // UTF-8.
  const std::vector<std::pair<std::vector<Part>, std::string>> refused = {
      {sound_form("waves", {"file", "#!/bin/sh", "../../x", "application/octet-stream"}), "file"},
      {sound_form("waves", {"file", "", "waves.mp3", "audio/mpeg"}), "file"},
      {sound_form("Rain2", {"file", audio, "a.mp3", "audio/mpeg"}), "slug"},
      {sound_form(std::string(31, 'a'), {"file", audio, "a.mp3", "audio/mpeg"}), "slug"},
      {{{"file", audio, "a.mp3", "audio/mpeg"}, {"slug", "birds", "", ""}}, "label"},
      {{{"slug", "birds", "", ""}, {"label", "鸟鸣", "", ""}}, "file"},
      {with_text(sound_form("birds", {"file", audio, "a.mp3", "audio/mpeg"}), "label", "\xFF\xFE"), "label"},
      {with_text(sound_form("birds", {"file", audio, "a.mp3", "audio/mpeg"}), "hint", "远\xC0\xAF"), "hint"},
  };
  for (const auto& [form, field] : refused) {
    SCOPED_TRACE(field);
    expect_invalid(upload("/admin/ambient-sounds", form), field);
  }
  // The slug rain is already taken, so a second upload under it conflicts even with a different
  // filename.
  EXPECT_EQ(upload("/admin/ambient-sounds", sound_form("rain", {"file", audio, "b.mp3", "audio/mpeg"})).status, 409);
  // One byte over 20 MiB is refused with 413.
  const std::string too_big(20 * 1024 * 1024 + 1, 'x');
  EXPECT_EQ(upload("/admin/ambient-sounds", sound_form("big", {"file", too_big, "big.mp3", "audio/mpeg"})).status, 413);
  // A JSON body instead of a multipart form is refused on the body itself.
  expect_invalid(admin->post("/admin/ambient-sounds", {{"slug", "json"}}), "body");
  const Answer list = admin->get("/admin/ambient-sounds");  // nothing refused was stored
  EXPECT_EQ(list.status, 200);
  // Only rain and wind were stored.
  EXPECT_EQ(list.body.size(), 2u);
}

TEST_F(Admin, SoundsAreEditedEnabledReplacedAndDeleted) {
  const Answer made = upload("/admin/ambient-sounds", sound_form("rain", {"file", "first", "rain.mp3", "audio/mpeg"}));
  ASSERT_EQ(made.status, 201) << made.text;
  const std::string id = made.body["id"], path = "/admin/ambient-sounds/" + made.body["id"].get<std::string>();

  // A PUT with only enabled changes just that field.
  ASSERT_EQ(admin->put(path, {{"enabled", false}}).status, 200);
  EXPECT_EQ(admin->get("/admin/ambient-sounds").body[0]["enabled"], false);
  EXPECT_EQ(admin->get("/admin/ambient-sounds").body[0]["label"], "雷雨");  // nothing else changed
  const Answer edited = admin->put(
      path,
      {{"label", "大雨"}, {"icon", ""}, {"hint", nullptr}, {"sort_order", 5}, {"enabled", true}, {"credit", "CC0"}});
  ASSERT_EQ(edited.status, 200) << edited.text;
  EXPECT_EQ(edited.body["label"], "大雨");
  EXPECT_EQ(edited.body["hint"], nullptr);
  // An empty label is refused, and enabled must be a boolean rather than text.
  expect_invalid(admin->put(path, {{"label", ""}, {"sort_order", 5}, {"enabled", true}}), "label");
  expect_invalid(admin->put(path, {{"enabled", "yes"}}), "enabled");

  // Same format: same URL, new audio. Another format: the name follows it.
  ASSERT_EQ(upload(path + "/file", {{"file", "second", "new name.mp3", "audio/mpeg"}}).status, 200);
  EXPECT_EQ(fetch("/media/sounds/rain.mp3").body, "second");
  const Answer m4a = upload(path + "/file", {{"file", "third", "take2.m4a", "audio/mp4"}});
  EXPECT_EQ(m4a.body["filename"], "rain.m4a");
  EXPECT_EQ(fetch("/media/sounds/rain.mp3").status, 404);

  // Deleting removes both the row and the served file; a second delete finds nothing.
  EXPECT_EQ(admin->del(path).status, 204);
  EXPECT_EQ(fetch("/media/sounds/rain.m4a").status, 404);
  EXPECT_EQ(admin->del(path).status, 404);
}

TEST_F(Admin, PublishingChecksTheVersionAndTheLatestFollows) {
  // With nothing published, latest answers 404.
  EXPECT_EQ(user->get("/app/updates/latest").status, 404);
  // A version must be three dot-separated groups of ASCII digits with no prefix. notes may hold at
  // most 2000 characters, and version is required.
  const std::vector<std::pair<json, std::string>> refused = {
      {{{"version", "v1.2.3"}, {"notes", ""}}, "version"},
      {{{"version", "1.2"}, {"notes", ""}}, "version"},
      {{{"version", "1.2.3.4"}, {"notes", ""}}, "version"},
      {{{"version", "1.2.x"}, {"notes", ""}}, "version"},
      {{{"version", "１.２.３"}, {"notes", ""}}, "version"},  // full-width digits
      {{{"version", "1.2.3"}, {"notes", std::string(2001, 'n')}}, "notes"},
      {{{"notes", "x"}}, "version"},
  };
  for (const auto& [body, field] : refused) {
    SCOPED_TRACE(body.dump().substr(0, 60));
    expect_invalid(admin->post("/admin/app/updates", body), field);
  }
  // None of the refused bodies was stored.
  EXPECT_EQ(admin->get("/admin/app/updates").body.size(), 0u);

  ASSERT_EQ(admin->post("/admin/app/updates", {{"version", "0.1.0"}, {"notes", ""}}).status, 201);
  // Surrounding spaces are trimmed, so the next publish of 0.2.0 counts as a duplicate and gets
  // 409.
  const Answer second = admin->post("/admin/app/updates", {{"version", " 0.2.0 "}, {"notes", "修复若干问题"}});
  ASSERT_EQ(second.status, 201) << second.text;
  EXPECT_EQ(second.body["version"], "0.2.0");
  EXPECT_EQ(admin->post("/admin/app/updates", {{"version", "0.2.0"}, {"notes", ""}}).status, 409);

  const Answer history = admin->get("/admin/app/updates");
  ASSERT_EQ(history.body.size(), 2u);
  // The history lists the newest first.
  EXPECT_EQ(history.body[0]["version"], "0.2.0");
  // The exact timestamp expected here shows the service's clock is fixed while these tests run.
  EXPECT_EQ(history.body[0]["created_at"], "2025-03-12T04:00:00.000Z");
  // latest follows the most recently published row.
  const Answer latest = user->get("/app/updates/latest");
  ASSERT_EQ(latest.status, 200);
  EXPECT_EQ(latest.body["version"], "0.2.0");
  EXPECT_EQ(latest.body["notes"], "修复若干问题");
}

}  // namespace
}  // namespace standin_test
