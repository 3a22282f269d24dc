/*
 * Keeps one libcurl cookie share, guarded by one mutex per data kind, and mirrors it to a file on
 * a worker thread. The first share() call makes the share. When a file path is set, that call also
 * starts work(), which loads the file through CookieSelection, marks the jar loaded and posts the
 * waiting callbacks to the GLib main loop. work() then waits for save() requests and writes on
 * each one. The destructor sets stopping, which cuts a load short and ends the loop after any
 * pending write, then joins the worker before freeing the share.
 */
#include "http/cookie_jar.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "http/curl_library.h"
#include "http/private_files.h"

namespace orvane::http {

// Held through a shared_ptr so that the idle callback posted by work() can still read it after the
// jar is destroyed. gone tells that callback to run nothing.
struct CookieJar::Waiting {
  std::atomic<bool> loaded = false;
  bool gone = false;                         // main loop's thread only
  std::vector<std::function<void()>> ready;  // main loop's thread only
};

namespace {

// libcurl itself reads no longer lines from a cookie file.
constexpr std::size_t kLongestLine = 8192;

// libcurl calls this around each access to shared data; the mutex is chosen by curl_lock_data.
void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  (*static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user))[data].lock();
}

void unlock(CURL*, curl_lock_data data, void* user) {
  (*static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user))[data].unlock();
}

using Easy = std::unique_ptr<CURL, decltype(CurlLibrary::easy_cleanup)>;

Easy easy_on(CURLSH* share) {
  const CurlLibrary& api = curl_library();
  Easy curl(api.easy_init(), api.easy_cleanup);
  if (curl) {
    api.easy_setopt(curl.get(), CURLOPT_SHARE, share);
    // An empty file name turns on libcurl's cookie engine without reading a file, so this handle
    // works on the share's cookies.
    api.easy_setopt(curl.get(), CURLOPT_COOKIEFILE, "");
  }
  return curl;
}

// Hands each line of the file to `each` until it answers false; overlong
// lines are passed over.
template <typename Each>
void for_each_line(int fd, Each&& each) {
  std::string line;
  bool overlong = false;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is retried; an error or end of file ends the loop.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const char* at = buffer.data();
    const char* end = at + got;
    while (at < end) {
      const char* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
      const char* stop = newline ? newline : end;
      if (!overlong) line.append(at, stop);
      // A line longer than 8192 bytes is dropped, and the rest of it up to the next newline is
      // ignored, even across reads.
      if (line.size() > kLongestLine) {
        overlong = true;
        line.clear();
      }
      at = stop;
      if (!newline) break;
      ++at;
      // A line is handed over only once its newline is seen; a line cut off by the end of the
      // buffer is carried into the next read.
      if (!overlong && !each(line)) return;
      line.clear();
      overlong = false;
    }
  }
  // A last line without a newline is still handed over; its answer no longer matters.
  if (!overlong && !line.empty()) each(line);
}

}  // namespace

CookieJar::CookieJar(std::filesystem::path file, CookieLimits limits)
    : file_(std::move(file)), limits_(limits), waiting_(std::make_shared<Waiting>()) {}

CookieJar::~CookieJar() {
  // Set on the main loop's thread before joining, so a callback that was posted but has not yet
  // run does nothing.
  waiting_->gone = true;
  waiting_->ready.clear();
  if (worker_.joinable()) {
    {
      std::lock_guard guard(work_lock_);
      stopping_ = true;
    }
    work_due_.notify_one();
    worker_.join();
  }
  if (share_) curl_library().share_cleanup(share_);
}

CURLSH* CookieJar::share() {
  std::call_once(made_, [this] {
    const CurlLibrary& api = curl_library();
    CURLSH* share = api.share_init();
    api.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    api.share_setopt(share, CURLSHOPT_LOCKFUNC, lock);
    api.share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
    api.share_setopt(share, CURLSHOPT_USERDATA, &locks_);
    share_ = share;
    // Without a file there is nothing to read, so later when_loaded calls run at once.
    if (file_.empty()) waiting_->loaded = true;
    else worker_ = std::thread([this] { work(); });
  });
  return share_;
}

void CookieJar::when_loaded(std::function<void()> ready) {
  // Runs inline when the jar is loaded; otherwise the callback is queued for the idle callback
  // that work() posts.
  if (waiting_->loaded) return ready();
  waiting_->ready.push_back(std::move(ready));
}

void CookieJar::save() {
  if (file_.empty()) return;
  {
    std::lock_guard guard(work_lock_);
    save_due_ = true;
  }
  work_due_.notify_one();
}

bool CookieJar::stopping() const {
  std::lock_guard guard(work_lock_);
  return stopping_;
}

void CookieJar::work() {
  const bool loaded = load();
  waiting_->loaded = true;
  // The idle callback gets its own heap-held copy of the shared_ptr, freed by the destroy
  // function, which keeps Waiting alive past the jar.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        auto& waiting = *static_cast<std::shared_ptr<Waiting>*>(data);
        // A waiting one may add more, or end the jar.
        for (auto ready = std::move(waiting->ready); auto& one : ready)
          if (!waiting->gone) one();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Waiting>(waiting_),
      [](gpointer data) { delete static_cast<std::shared_ptr<Waiting>*>(data); });
  std::unique_lock guard(work_lock_);
  for (;;) {
    // A pending save is handled before stopping is checked, so the destructor still writes what
    // save() asked for.
    work_due_.wait(guard, [this] { return save_due_ || stopping_; });
    if (save_due_) {
      save_due_ = false;
      // The lock is released while writing, so save() and stopping() do not wait on file I/O.
      guard.unlock();
      // A jar whose reading was cut short holds fewer cookies than the
      // file: writing it would lose the others.
      if (loaded) write();
      guard.lock();
    } else {
      return;
    }
  }
}

bool CookieJar::load() {
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing or unopenable file counts as a complete, empty load.
  if (fd < 0) return true;
  CookieSelection selection(limits_, std::time(nullptr));
  for_each_line(fd, [&](std::string_view line) {
    selection.add(line);
    // Checking stopping between lines lets the destructor cut a long read short.
    return !stopping();
  });
  ::close(fd);
  const CurlLibrary& api = curl_library();
  Easy easy = easy_on(share_);
  if (!easy) return true;
  // One cookie at a time: the store is locked only briefly, never for the
  // whole file.
  for (const std::string& line : selection.kept()) {
    if (stopping()) return false;
    // Setting CURLOPT_COOKIELIST to a Netscape-format line adds that cookie to the shared store.
    api.easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str());
  }
  return !stopping();
}

void CookieJar::write() {
  const CurlLibrary& api = curl_library();
  Easy curl = easy_on(share_);
  curl_slist* cookies = nullptr;
  if (!curl || api.easy_getinfo(curl.get(), CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
  CookieSelection selection(limits_, std::time(nullptr));
  std::vector<std::string> held;
  for (curl_slist* c = cookies; c; c = c->next) held.emplace_back(c->data);
  api.slist_free_all(cookies);
  for (const std::string& line : held) selection.add(line);
  const std::vector<std::string> kept = selection.kept();
  const std::unordered_set<std::string_view> keep(kept.begin(), kept.end());
  // Cookies beyond the limits are replaced in the store by an expired copy, so the store shrinks
  // to match what the file will hold.
  for (const std::string& line : held)
    if (!keep.contains(line))
      if (auto expired = expired_form(line)) api.easy_setopt(curl.get(), CURLOPT_COOKIELIST, expired->c_str());

  std::string text = "# Netscape HTTP Cookie File\n";
  for (const std::string& line : kept) text += line + "\n";
  files::create_private_folders(file_.parent_path());
  const std::filesystem::path temporary = file_.string() + ".tmp";
  // O_NOFOLLOW refuses a symlink at the temporary name. The 0600 mode applies only when the file
  // is created, which is why fchmod follows for a file that already existed.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool written = ::fchmod(fd, 0600) == 0 && files::write_all(fd, text) == 0;
  // close is checked as well, since a write error may only show up there.
  written = ::close(fd) == 0 && written;
  std::error_code ignored;
  // The rename happens only after a full write and a clean close, so the file is either the old
  // one or the whole new one; a rename error is ignored.
  if (written) std::filesystem::rename(temporary, file_, ignored);
}

}  // namespace orvane::http
