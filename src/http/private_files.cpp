/*
 * Makes folders that only the owner can use and writes whole buffers to file descriptors. Each of
 * these calls reports failure as a raw errno value, and os_error_text turns that value into a
 * message.
 */
#include "http/private_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::files {
namespace {

bool is_dir(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

int create_private_folders(const std::filesystem::path& folder) {
  if (folder.empty() || ::mkdir(folder.c_str(), 0700) == 0) return 0;
  const int error = errno;
  // Any error other than a missing parent counts as success if the path is now a folder, so an
  // existing folder gives 0.
  if (error != ENOENT) return is_dir(folder) ? 0 : error;
  if (int parent_error = create_private_folders(folder.parent_path())) return parent_error;
  // After the parents exist, this retry also accepts a folder that another process made in the
  // meantime.
  if (::mkdir(folder.c_str(), 0700) == 0) return 0;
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
    // After a short write, only the bytes actually taken are dropped, and the loop sends the rest.
    data.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace orvane::files
