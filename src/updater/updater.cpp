/*
 * Downloads an installer into the application data folder and later starts it. download lets one
 * caller through at a time with a flag guarded by a mutex, then creates the folder. download_to
 * checks the address, streams the body through transfer hooks into an owner-only file and sends
 * progress events computed by the helper functions. A successful download records its answered
 * path, and install starts only that exact path.
 */
#include "updater/updater.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "context/http_scope.h"
#include "http/private_files.h"
#include "http/reason_phrase.h"
#include "http/transfer.h"

extern char** environ;

namespace orvane::updater {
namespace {

constexpr const char* kRequestFailed = "下载请求失败：";
constexpr const char* kInterrupted = "下载中断：";
constexpr const char* kHttpFailed = "下载失败：HTTP ";
constexpr const char* kStartFailed = "启动安装程序失败：";
constexpr unsigned kMaxRedirects = 10;

// Installers come over https; plain http only from this computer (the local
// stand-in service).
bool may_download_from(const context::NormalizedUrl& url) {
  // Checked for the first address and, through refuse_hop, for every redirect target.
  return url.scheme == "https" || (url.scheme == "http" && url.is_loopback());
}

constexpr const char* kOnlyHttps = "only https, or plain http from this computer, may be downloaded";

std::string as_unicode_text(const std::string& bytes) {
  using nlohmann::json;
  // Dumping with the replace error handler turns invalid UTF-8 into U+FFFD, and parsing the dump
  // back yields the cleaned text.
  return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

class File {
 public:
  ~File() { close(); }
  int open_for_writing(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a symbolic link at the target. O_TRUNC drops the older file only here,
    // after the head was accepted.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0700);
    // fchmod sets 0700 even when the file already existed or the umask masked the creation mode.
    if (fd_ < 0 || ::fchmod(fd_, 0700) != 0) return errno;
    return 0;
  }
  int write(std::string_view data) const { return files::write_all(fd_, data); }
  int close() {
    if (fd_ < 0) return 0;
    int error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return error;
  }

 private:
  int fd_ = -1;
};

DownloadResult failure(std::string error) { return {false, "", std::move(error)}; }

}  // namespace

nlohmann::json Progress::to_json() const {
  // The object keeps its keys sorted, which is also the payload's order.
  return {{"downloaded", downloaded}, {"pct", pct}, {"total", total}};
}

std::optional<std::uint64_t> total_in_use(std::optional<std::uint64_t> content_length,
                                          std::optional<std::uint64_t> requested_total) {
  return content_length ? content_length : requested_total;
}

std::optional<Progress> progress_after_piece(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  if (!total || *total == 0) return std::nullopt;
  // Capped at 100 when the body outgrows the total, so 800 of 500 gives 100. Otherwise the
  // division truncates, so 1 of 3 gives 33.
  const std::uint64_t pct = downloaded >= *total ? 100 : downloaded * 100 / *total;
  return Progress{downloaded, pct, *total};
}

std::optional<Progress> final_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  if (!total) return std::nullopt;
  // A total of 0 still gets a final event here, for example {0, 100, 0} for an empty body.
  return Progress{downloaded, 100, *total};
}

Updater::Updater(DataFolder data_folder, long stall_seconds)
    : data_folder_(std::move(data_folder)), stall_seconds_(stall_seconds) {}

DownloadResult Updater::download(const std::string& url, std::optional<std::uint64_t> total,
                                 const ProgressSink& progress) {
  {
    std::lock_guard lock(mutex_);
    if (downloading_) return failure(std::string(kRequestFailed) + "已有下载正在进行，请等它结束");
    downloading_ = true;
    // Cleared at the start, so install refuses every path while this call runs and after it fails.
    last_download_.reset();
  }
  DownloadResult result;
  if (auto folder = data_folder_(); !folder) {
    result = failure("resolve app_data_dir failed: unknown path");
  } else if (int error = files::create_private_folders(*folder)) {
    result = failure(files::os_error_text(error));
  } else {
    result = download_to(*folder / kInstallerFileName, url, total, progress);
  }
  // The lock is not held during the transfer, so install and a second download answer at once
  // instead of waiting.
  std::lock_guard lock(mutex_);
  downloading_ = false;
  if (result.ok) last_download_ = result.path;
  return result;
}

DownloadResult Updater::download_to(const std::filesystem::path& target, const std::string& url,
                                    std::optional<std::uint64_t> total, const ProgressSink& progress) {
  auto normal = context::normalize_url(url);
  if (!normal || !may_download_from(*normal))
    return failure(std::string(kRequestFailed) + "builder error for url (" + url + "): " + kOnlyHttps);

  http::Request request;
  request.url = std::move(*normal);
  request.max_redirects = kMaxRedirects;
  request.stall_seconds = stall_seconds_;

  File file;
  std::string error;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total_used;
  http::TransferHooks hooks;
  hooks.refuse_hop = [](const context::NormalizedUrl& hop) -> std::optional<std::string> {
    if (may_download_from(hop)) return std::nullopt;
    return "url not allowed (" + hop.text() + "): " + kOnlyHttps;
  };
  hooks.on_head = [&](const http::ResponseHead& head) {
    // The status is checked before the file is opened, so an HTTP error leaves any older installer
    // untouched.
    if (head.status < 200 || head.status > 299) {
      error = kHttpFailed + http::status_line_text(head.status);
      return false;
    }
    total_used = total_in_use(head.content_length, total);
    if (int e = file.open_for_writing(target)) {
      error = files::os_error_text(e);
      return false;
    }
    return true;
  };
  hooks.on_piece = [&](std::string_view piece) {
    if (int e = file.write(piece)) {
      error = files::os_error_text(e);
      return false;
    }
    downloaded += piece.size();
    if (auto event = progress_after_piece(downloaded, total_used)) progress(*event);
    return true;
  };

  const http::TransferOutcome outcome = http::perform(request, hooks);
  using Kind = http::TransferOutcome::Kind;
  switch (outcome.kind) {
    case Kind::done: break;
    // `error` holds the text left by on_head or on_piece when it returned false.
    case Kind::stopped: return failure(error);
    case Kind::request_failed: return failure(kRequestFailed + outcome.error);
    case Kind::body_failed:
    case Kind::cancelled: return failure(kInterrupted + outcome.error);
  }
  // Comes after the last piece's event, so a complete body with a known total ends with two equal
  // 100% events.
  if (auto event = final_progress(downloaded, total_used)) progress(*event);
  if (int e = file.close()) return failure(files::os_error_text(e));
  return {true, as_unicode_text(target.string()), ""};
}

InstallResult Updater::install(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (!last_download_ || *last_download_ != path)
      return {false, std::string(kStartFailed) + "只能启动最近一次下载完成的安装程序"};
  }
  std::string program = path;
  // argv needs a non-const char*, hence the copy. argv[0] is the path and no further arguments
  // follow.
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno. The child is not waited for.
  if (int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ))
    return {false, kStartFailed + files::os_error_text(error)};
  return {true, ""};
}

}  // namespace orvane::updater
