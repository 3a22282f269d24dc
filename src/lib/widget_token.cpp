#include "lib/widget_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvane {

namespace fs = std::filesystem;

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string widget_token_json(std::string_view token) {
  std::string out = "{\"token\":\"";
  for (unsigned char c : token) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\"}";
  return out;
}

namespace {

bool is_dir(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Like `mkdir -p` (the folder first, its parents only when they are missing),
// with each folder it creates owner-only. 0 or an errno.
int create_folders(const fs::path& folder) {
  if (folder.empty() || mkdir(folder.c_str(), 0700) == 0) return 0;
  const int error = errno;
  if (error != ENOENT) return is_dir(folder) ? 0 : error;
  if (int parent_error = create_folders(folder.parent_path())) return parent_error;
  if (mkdir(folder.c_str(), 0700) == 0) return 0;
  const int retry_error = errno;
  return is_dir(folder) ? 0 : retry_error;
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace

std::optional<std::string> write_widget_token(const fs::path& folder, std::string_view token) {
  if (int error = create_folders(folder)) return os_error_text(error);

  const fs::path target = folder / "widget-token.json";
  std::string temp = (folder / ".widget-token.json.XXXXXX").string();
  const int fd = mkstemp(temp.data());  // created 0600
  if (fd < 0) return os_error_text(errno);
  int error = write_all(fd, widget_token_json(token));
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temp.c_str());
    return os_error_text(error);
  }
  return std::nullopt;
}

}  // namespace orvane
