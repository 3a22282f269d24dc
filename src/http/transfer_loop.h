// Many transfers side by side on one libcurl multi handle, driven by the GLib
// main loop of the default main context: their sockets and libcurl's timer are
// sources of that loop, so no transfer needs a thread of its own. Use it only
// on the thread that runs that loop (the shell's main thread).
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "http/transfer.h"

namespace orvane::http {

class TransferLoop {
 public:
  using Id = std::uint64_t;
  using Ended = std::function<void(TransferOutcome)>;

  TransferLoop() = default;
  // Ends every transfer still running without calling their `ended`.
  ~TransferLoop();
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  // Starts a transfer; `ended` is called once with its outcome, from the
  // loop (never from inside start).
  Id start(Request request, TransferHooks hooks, Ended ended);
  // A transfer paused by its `has_room` hook goes on.
  void resume(Id id);
  // Ends a transfer at once: its connection is closed and `ended` is never
  // called. Unknown or finished ids are ignored.
  void cancel(Id id);
  // Transfers started and not yet ended or cancelled.
  std::size_t running() const { return running_.size(); }

 private:
  struct Running {
    std::unique_ptr<Transfer> transfer;
    Ended ended;
  };
  struct Watch;

  bool ensure_multi();
  void drive(int fd, int events);
  void finish_done();
  void end(Id id, TransferOutcome outcome);
  void tidy_soon();
  void tidy();
  static int on_socket(CURL* easy, curl_socket_t fd, int what, void* self, void* watch);
  static int on_timer(CURLM* multi, long timeout_ms, void* self);

  CURLM* multi_ = nullptr;
  std::map<Id, Running> running_;
  std::map<CURL*, Id> by_handle_;
  std::set<Watch*> watches_;
  Id next_id_ = 1;
  guint timer_ = 0;
  guint tidy_ = 0;
  bool in_curl_ = false;  // inside libcurl: handles may not be removed now
  std::vector<std::pair<Id, TransferOutcome>> outcomes_due_;
  std::vector<Id> resumes_due_;
  std::vector<std::unique_ptr<Transfer>> cancelled_;
};

}  // namespace orvane::http
