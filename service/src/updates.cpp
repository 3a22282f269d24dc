#include "updates.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "resources.h"
#include "router.h"

namespace standin {
namespace {

// Release file names are plain names: letters, digits, dot, dash, underscore.
bool safe_file_name(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
         std::string::npos;
}

void serve_release(App& app, const httplib::Request& req, httplib::Response& res) {
  if (intercept_for_tests(app, req, res)) return;
  const std::string name = req.matches[1];
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::path(app.settings.releases_dir) / name;
  if (app.settings.releases_dir.empty() || !safe_file_name(name) || !fs::is_regular_file(file, ec))
    return write_error(res, 404, "安装包不存在");
  const auto size = fs::file_size(file, ec);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*in) return write_error(res, 404, "安装包不存在");
  res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  res.set_content_provider(size, "application/octet-stream",
                           [in](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
                             const auto got = in->gcount();
                             if (got <= 0) return false;
                             return sink.write(buf, static_cast<size_t>(got));
                           });
}

}  // namespace

std::string windows_installer_name(const std::string& version) { return "Orvane_" + version + "_x64-setup.exe"; }
std::string android_package_name(const std::string& version) { return "orvane-" + version + ".apk"; }

json app_update_json(const Settings& settings, const std::string& version, const std::string& notes) {
  const std::string base = settings.base_url() + "/releases/";
  return {{"version", version},
          {"notes", notes},
          {"win_url", base + windows_installer_name(version)},
          {"apk_url", base + android_package_name(version)}};
}

void register_updates_routes(Router& router) {
  router.get("/app/updates/latest", [](Ctx& ctx) {
    Query q = ctx.db.query("SELECT version, notes FROM app_updates ORDER BY id DESC LIMIT 1");
    if (!q.next()) throw ApiError(404, "暂无已发布的版本");
    return ok(app_update_json(ctx.app.settings, q.text(0), q.text(1)));
  });
  App& app = router.app();
  router.server().Get(R"(/releases/([^/]+))",
                      [&app](const httplib::Request& req, httplib::Response& res) { serve_release(app, req, res); });
}

}  // namespace standin
