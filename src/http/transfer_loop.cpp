/*
 * Runs many Transfers on one libcurl multi handle from the GLib main loop. libcurl names the
 * sockets to watch through on_socket and a deadline through on_timer; both become main-loop
 * sources that call drive, which runs libcurl and then lets finish_done collect finished hops,
 * adding a handle back for its next hop or ending the transfer. While libcurl runs (in_curl_),
 * handles are not removed and resumes wait: cancels, resumes and early outcomes are queued for
 * tidy, which runs from an idle source.
 */
#include "http/transfer_loop.h"

#include <glib-unix.h>

#include "http/curl_library.h"

namespace orvane::http {

// One socket libcurl asked us to watch, as a source of the main loop.
struct TransferLoop::Watch {
  TransferLoop* loop;
  guint source = 0;
};

namespace {

GIOCondition condition_for(int what) {
  int condition = G_IO_ERR | G_IO_HUP;
  if (what & CURL_POLL_IN) condition |= G_IO_IN;
  if (what & CURL_POLL_OUT) condition |= G_IO_OUT;
  return static_cast<GIOCondition>(condition);
}

int events_for(GIOCondition condition) {
  int events = 0;
  if (condition & G_IO_IN) events |= CURL_CSELECT_IN;
  if (condition & G_IO_OUT) events |= CURL_CSELECT_OUT;
  if (condition & (G_IO_ERR | G_IO_HUP)) events |= CURL_CSELECT_ERR;
  return events;
}

}  // namespace

TransferLoop::~TransferLoop() {
  if (tidy_) g_source_remove(tidy_);
  if (timer_) g_source_remove(timer_);
  if (multi_) {
    const CurlLibrary& api = curl_library();
    // From here on libcurl tells us nothing: the watches go below.
    api.multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
    api.multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
    // Handles leave the multi handle before running_.clear destroys their Transfers; no ended
    // callback is called.
    for (auto& [handle, id] : by_handle_) api.multi_remove_handle(multi_, handle);
    for (auto& transfer : cancelled_) api.multi_remove_handle(multi_, transfer->handle());
  }
  running_.clear();
  cancelled_.clear();
  if (multi_) curl_library().multi_cleanup(multi_);
  // With the socket callback unset, multi_cleanup leaves these sources alone, so they are removed
  // and freed here.
  for (Watch* watch : watches_) {
    g_source_remove(watch->source);
    delete watch;
  }
}

// The callbacks are set before any handle is added, since adding one is what makes libcurl ask for
// sockets and a timer.
bool TransferLoop::ensure_multi() {
  if (multi_) return true;
  const CurlLibrary& api = curl_library();
  multi_ = api.multi_init();
  if (!multi_) return false;
  api.multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, on_socket);
  api.multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  api.multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, on_timer);
  api.multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  return true;
}

// A transfer that cannot run still gets an id and an entry, so cancel works on it; its outcome
// waits in outcomes_due_ for tidy.
TransferLoop::Id TransferLoop::start(Request request, TransferHooks hooks, Ended ended) {
  const Id id = next_id_++;
  auto transfer = std::make_unique<Transfer>(std::move(request), std::move(hooks));
  std::optional<TransferOutcome> failed = transfer->begin();
  if (!failed && !ensure_multi())
    failed = TransferOutcome{TransferOutcome::Kind::request_failed, "builder error: the HTTP client could not be made"};
  CURL* handle = transfer->handle();
  running_[id] = Running{std::move(transfer), std::move(ended)};
  if (failed) {
    outcomes_due_.emplace_back(id, std::move(*failed));
    tidy_soon();
    return id;
  }
  by_handle_[handle] = id;
  curl_library().multi_add_handle(multi_, handle);
  return id;
}

void TransferLoop::resume(Id id) {
  auto found = running_.find(id);
  if (found == running_.end() || !found->second.transfer->paused()) return;
  // Called from a hook while libcurl runs, the resume is queued; tidy calls this again outside
  // libcurl.
  if (in_curl_) {
    resumes_due_.push_back(id);
    tidy_soon();
    return;
  }
  // Transfer::resume offers the kept piece inside this call, so hooks run with in_curl_ set; a hop
  // that ended meanwhile is collected just after.
  in_curl_ = true;
  found->second.transfer->resume();
  in_curl_ = false;
  finish_done();
}

void TransferLoop::cancel(Id id) {
  auto node = running_.extract(id);
  if (node.empty()) return;
  std::unique_ptr<Transfer> transfer = std::move(node.mapped().transfer);
  CURL* handle = transfer->handle();
  if (!handle || !by_handle_.erase(handle)) return;  // never ran: nothing to take off
  if (in_curl_) {
    // libcurl is running it right now; it is taken off as soon as libcurl returns.
    cancelled_.push_back(std::move(transfer));
    tidy_soon();
    return;
  }
  curl_library().multi_remove_handle(multi_, handle);
}

void TransferLoop::drive(int fd, int events) {
  int still_running = 0;
  in_curl_ = true;
  curl_library().multi_socket_action(multi_, fd, events, &still_running);
  in_curl_ = false;
  finish_done();
}

void TransferLoop::finish_done() {
  const CurlLibrary& api = curl_library();
  int queued = 0;
  // Only CURLMSG_DONE ends a hop; a handle missing from by_handle_ belongs to a transfer cancelled
  // while libcurl ran.
  while (CURLMsg* message = api.multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* handle = message->easy_handle;
    const CURLcode code = message->data.result;
    auto found = by_handle_.find(handle);
    if (found == by_handle_.end()) continue;
    const Id id = found->second;
    // Removed before hop_ended sets up the next hop on the same handle; adding it back restarts
    // it.
    api.multi_remove_handle(multi_, handle);
    std::optional<TransferOutcome> outcome = running_.at(id).transfer->hop_ended(code);
    if (!outcome) {
      api.multi_add_handle(multi_, handle);  // the next hop on the same handle
      continue;
    }
    by_handle_.erase(found);
    end(id, std::move(*outcome));
  }
}

void TransferLoop::end(Id id, TransferOutcome outcome) {
  auto node = running_.extract(id);
  if (node.empty()) return;
  node.mapped().ended(std::move(outcome));
}

// One idle source at a time; tidy_ is reset before tidy runs, so work queued during tidy schedules
// another pass.
void TransferLoop::tidy_soon() {
  if (tidy_) return;
  tidy_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        auto* loop = static_cast<TransferLoop*>(self);
        loop->tidy_ = 0;
        loop->tidy();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void TransferLoop::tidy() {
  // Cancelled handles come off first, then resumes run outside libcurl, then early outcomes are
  // delivered; swapping each list out leaves entries added meanwhile for the next pass.
  for (auto& transfer : std::exchange(cancelled_, {})) curl_library().multi_remove_handle(multi_, transfer->handle());
  for (Id id : std::exchange(resumes_due_, {})) resume(id);
  for (auto& [id, outcome] : std::exchange(outcomes_due_, {})) end(id, std::move(outcome));
}

// libcurl passes back the Watch given to multi_assign for this fd, or null the first time.
int TransferLoop::on_socket(CURL*, curl_socket_t fd, int what, void* self, void* watched) {
  auto* loop = static_cast<TransferLoop*>(self);
  auto* watch = static_cast<Watch*>(watched);
  if (what == CURL_POLL_REMOVE) {
    if (watch) {
      g_source_remove(watch->source);
      loop->watches_.erase(watch);
      delete watch;
    }
    return 0;
  }
  if (watch) {
    g_source_remove(watch->source);
  } else {
    watch = new Watch{loop};
    loop->watches_.insert(watch);
    curl_library().multi_assign(loop->multi_, fd, watch);
  }
  watch->source = g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, condition_for(what),
      [](gint ready_fd, GIOCondition condition, gpointer data) -> gboolean {
        // The watch may be gone once libcurl has run.
        static_cast<Watch*>(data)->loop->drive(ready_fd, events_for(condition));
        return G_SOURCE_CONTINUE;
      },
      watch, nullptr);
  return 0;
}

// One timer at a time: the old source always goes, a negative timeout leaves none, and 0 fires as
// soon as the loop gets to it.
int TransferLoop::on_timer(CURLM*, long timeout_ms, void* self) {
  auto* loop = static_cast<TransferLoop*>(self);
  if (loop->timer_) g_source_remove(loop->timer_);
  loop->timer_ = 0;
  if (timeout_ms < 0) return 0;
  loop->timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(timeout_ms),
      [](gpointer data) -> gboolean {
        auto* timed = static_cast<TransferLoop*>(data);
        timed->timer_ = 0;
        timed->drive(CURL_SOCKET_TIMEOUT, 0);
        return G_SOURCE_REMOVE;
      },
      loop, nullptr);
  return 0;
}

}  // namespace orvane::http
