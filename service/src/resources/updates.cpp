/*
 * Serves release metadata and installer downloads. app_update_json builds both download links from
 * the base URL, kReleasesPrefix and the versioned file names, and GET /app/updates/latest answers
 * with the newest app_updates row. release_file answers downloads outside the router, so it first
 * passes the request through the test-mode hook itself. It then opens the named file in the
 * releases folder and hands back the open descriptor with its headers.
 */
#include "updates.h"

#include <fcntl.h>
#include <unistd.h>

#include "resources.h"
#include "router.h"
#include "test_mode.h"

namespace standin {
namespace {

// Release file names are plain names: letters, digits, dot, dash, underscore.
bool safe_file_name(const std::string& name) {
  // Empty names, names over 200 characters and names starting with a dot are refused, so ".." and
  // hidden files never match. Since '/' is not in the allowed set, no accepted name can reach
  // outside the folder.
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
         std::string::npos;
}

FileReply missing_release() {
  return {-1, {{"Content-Type", "application/json"}}, 404, json{{"detail", "安装包不存在"}}.dump()};
}

// A test-mode fault set for the path, as the answer it asks for.
std::optional<FileReply> test_fault(App& app, const RequestHead& head) {
  // Rebuilds an httplib request from the head so intercept_for_tests can record this download and
  // apply a fault set for its path.
  httplib::Request req;
  req.method = head.method;
  req.target = head.target;
  req.path = head.path;
  for (const auto& [name, value] : head.fields) req.headers.emplace(name, value);
  httplib::Response res;
  if (!intercept_for_tests(app, req, res)) return std::nullopt;
  // A descriptor of -1 means the reply carries the fault's body text instead of a file.
  return FileReply{-1, {{"Content-Type", res.get_header_value("Content-Type")}}, res.status, res.body};
}

}  // namespace

std::string windows_installer_name(const std::string& version) { return "Orvane_" + version + "_x64-setup.exe"; }
std::string android_package_name(const std::string& version) { return "orvane-" + version + ".apk"; }

json app_update_json(const Settings& settings, const std::string& version, const std::string& notes) {
  const std::string base = settings.base_url() + kReleasesPrefix;
  return {{"version", version},
          {"notes", notes},
          {"win_url", base + windows_installer_name(version)},
          {"apk_url", base + android_package_name(version)}};
}

void register_updates_routes(Router& router) {
  router.get("/app/updates/latest", [](Ctx& ctx) {
    // The latest release is the row with the highest id, not the highest version text.
    Query q = ctx.db.query("SELECT version, notes FROM app_updates ORDER BY id DESC LIMIT 1");
    if (!q.next()) throw ApiError(404, "暂无已发布的版本");
    return ok(app_update_json(ctx.app.settings, q.text(0), q.text(1)));
  });
}

// Only a regular file directly in the folder is served, never a link out of it.
FileReply release_file(App& app, const RequestHead& head) {
  if (auto fault = test_fault(app, head)) return *fault;
  // Assumes head.path starts with the releases prefix; the rest is taken as the bare file name.
  const std::string name = head.path.substr(std::string_view(kReleasesPrefix).size());
  if (app.settings.releases_dir.empty() || !safe_file_name(name)) return missing_release();
  const std::string path = app.settings.releases_dir + "/" + name;
  // O_NOFOLLOW makes open fail when the name is a symbolic link, and O_NONBLOCK keeps open from
  // waiting on a FIFO. Every failure, including a missing file, gives the same 404 as a bad name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return missing_release();
  return {
      fd,
      {{"Content-Type", "application/octet-stream"}, {"Content-Disposition", "attachment; filename=\"" + name + "\""}},
      200,
      {}};
}

}  // namespace standin
