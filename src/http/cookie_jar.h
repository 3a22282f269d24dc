// One cookie store shared by every exchange of the HTTP bridge, kept in a file
// (Netscape format, owner-only) so that it survives a restart. The file is read
// and written on the jar's own thread, never on the main loop's, and the jar
// keeps no more cookies than its limits allow, whatever the file holds.
#pragma once

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "http/cookie_selection.h"

namespace orvane::http {

class CookieJar {
 public:
  // An empty path keeps the cookies in memory only.
  explicit CookieJar(std::filesystem::path file, CookieLimits limits = CookieLimits());
  // Writes what an earlier save() asked for, then frees the store.
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // The store, made on the first call, which also starts reading the file
  // (a missing or unreadable file gives an empty jar). Throws
  // std::runtime_error when libcurl cannot be loaded.
  CURLSH* share();

  // Main loop's thread only: runs `ready` once the file's cookies are in the
  // store (from inside this call when they are already), never after the jar
  // has gone.
  void when_loaded(std::function<void()> ready);

  // Has the cookies written to the file soon (a temporary file renamed over
  // it, mode 0600, missing folders created 0700), the ones beyond the limits
  // dropped from the store. Best effort: failures are ignored.
  void save();

 private:
  struct Waiting;  // shared with the main loop's call of the waiting ones

  void work();
  bool load();
  void write();
  bool stopping() const;

  const std::filesystem::path file_;
  const CookieLimits limits_;
  std::once_flag made_;
  std::atomic<CURLSH*> share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::shared_ptr<Waiting> waiting_;
  mutable std::mutex work_lock_;
  std::condition_variable work_due_;
  bool save_due_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace orvane::http
