#include "updates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// An open release file; closed when the last answer reading it is done.
struct OpenFile {
  explicit OpenFile(int fd) : fd(fd) {}
  ~OpenFile() { ::close(fd); }
  int fd;
};

// Only a regular file directly in the folder is served, never a link out of it.
void serve_release(App& app, const httplib::Request& req, httplib::Response& res) {
  if (intercept_for_tests(app, req, res)) return;
  const std::string name = req.matches[1];
  if (app.settings.releases_dir.empty() || !safe_file_name(name)) return write_error(res, 404, "安装包不存在");
  const std::string path = app.settings.releases_dir + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return write_error(res, 404, "安装包不存在");
  const OpenFile file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return write_error(res, 404, "安装包不存在");
  // Read whole: the library streams a provider's content only from its own
  // accept loop, which this server does not run.
  std::string content(static_cast<size_t>(st.st_size), '\0');
  for (size_t done = 0; done < content.size();) {
    const ssize_t got = ::pread(file.fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (got <= 0) return write_error(res, 404, "安装包不存在");
    done += static_cast<size_t>(got);
  }
  res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  res.set_content(std::move(content), "application/octet-stream");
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
