/*
 * Turns a token into the file's JSON text and writes it to disk, either directly or through
 * TokenFileWriter, which writes on a detached thread. write_widget_token writes into a temporary
 * file beside the target, syncs it, closes it and renames it over the target, so a reader sees
 * either the old file or the new one whole. TokenFileWriter keeps at most one pending Request
 * under its mutex, and write() starts a drain thread only when none is running. The drain thread
 * takes the pending request, writes it outside the lock and answers its callbacks, and clears
 * writing_ only once nothing is pending, which wakes the destructor.
 */
#include "lib/widget_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "http/private_files.h"

namespace orvane {

namespace fs = std::filesystem;
using files::create_private_folders;
using files::os_error_text;
using files::write_all;

std::string widget_token_json(std::string_view token) {
  std::string out = "{\"token\":\"";
  // Unsigned, so UTF-8 bytes of 0x80 and up are not negative and do not pass the c < 0x20 test.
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

std::optional<std::string> write_widget_token(const fs::path& folder, std::string_view token) {
  if (int error = create_private_folders(folder)) return os_error_text(error);

  const fs::path target = folder / "widget-token.json";
  std::string temp = (folder / ".widget-token.json.XXXXXX").string();
  // mkstemp fills in the XXXXXX inside temp's own buffer, so temp must stay a mutable string. The
  // file sits in the target's folder, so the rename stays on one file system.
  const int fd = mkstemp(temp.data());  // created 0600
  if (fd < 0) return os_error_text(errno);
  int error = write_all(fd, widget_token_json(token));
  if (!error && fsync(fd) != 0) error = errno;
  // close runs even after an earlier error, but only the first error is kept.
  if (close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  // Before a successful rename the target is untouched, so removing the temporary file is all the
  // cleanup needed.
  if (error) {
    unlink(temp.c_str());
    return os_error_text(error);
  }
  return std::nullopt;
}

TokenFileWriter::~TokenFileWriter() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Ends only when drain has cleared writing_, so the detached thread never touches a destroyed
  // writer.
  idle_.wait(lock, [this] { return !writing_; });
}

void TokenFileWriter::write(std::filesystem::path folder, std::string token, Done done) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // An already pending request is reused: the newer folder and token overwrite it, and the
  // callbacks accumulate.
  if (!next_) next_.emplace();
  next_->folder = std::move(folder);
  next_->token = std::move(token);
  next_->waiting.push_back(std::move(done));
  // A running drain thread picks this request up on its next turn.
  if (writing_) return;
  writing_ = true;
  std::thread([this] { drain(); }).detach();
}

void TokenFileWriter::drain() {
  for (;;) {
    Request request;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!next_) {
        writing_ = false;
        idle_.notify_all();
        return;
      }
      request = std::move(*next_);
      next_.reset();
    }
    // Runs outside the lock, so write() never waits on the disk.
    const auto error = write_(request.folder, request.token);
    for (const Done& done : request.waiting) done(error);
  }
}

}  // namespace orvane
