// One HTTP exchange over libcurl (http and https only) that follows redirects
// itself, so that the caller decides every hop before it is requested. It runs
// either blocking on the calling thread (perform) or on a multi handle that
// drives many at once (TransferLoop).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/http_scope.h"

namespace orvane::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  context::NormalizedUrl url;  // already decided by the caller
  Headers headers;
  std::optional<std::string> body;
  unsigned max_redirects = 10;
  long connect_timeout_ms = 0;  // 0: the client's default
  long stall_seconds = 0;       // 0: none; else fail when no byte arrives for this long
  CURLSH* cookies = nullptr;    // shared cookie store; none: no cookies at all
};

struct ResponseHead {
  long status = 0;
  std::string status_text;  // from our own table
  Headers headers;
  std::string url;  // the URL that answered
  std::optional<std::uint64_t> content_length;
};

struct TransferHooks {
  // A reason to refuse a redirect target; none to follow it.
  std::function<std::optional<std::string>(const context::NormalizedUrl&)> refuse_hop;
  // The final answer's head. False: stop here without reading the body.
  std::function<bool(const ResponseHead&)> on_head;
  // One piece of the body, in order. False: stop the transfer.
  std::function<bool(std::string_view)> on_piece;
  // Asked before each piece when set: false pauses the transfer, the piece
  // kept, until Transfer::resume (only for transfers on a multi handle).
  std::function<bool()> has_room;
  // Polled while the transfer runs; true cancels it.
  std::function<bool()> cancelled;
};

struct TransferOutcome {
  enum class Kind {
    done,            // head and whole body delivered
    stopped,         // a hook answered false
    cancelled,       // `cancelled` answered true
    request_failed,  // no final answer: connection, TLS, protocol or redirect failure
    body_failed,     // the body broke off after the head was delivered
  };
  Kind kind = Kind::done;
  std::string error;  // for the two failures: the client's error text
};

struct Hop;  // what one hop saw

// The exchange on one easy handle, hop by hop: whoever runs the handle reports
// the end of each hop, and the transfer either sets up the next one on the
// same handle or answers its outcome.
class Transfer {
 public:
  Transfer(Request request, TransferHooks hooks);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sets up the first hop; the outcome when there is no handle to run
  // (libcurl could not be loaded or made one).
  std::optional<TransferOutcome> begin();
  CURL* handle() const { return curl_; }
  // The hop's handle finished with `code`: the outcome, or none when the
  // next hop is set up and the handle must run again.
  std::optional<TransferOutcome> hop_ended(CURLcode code);

  // Whether `has_room` paused the transfer; resume() lets it go on (the
  // kept piece is offered again at once, from inside this call).
  bool paused() const;
  void resume();

 private:
  void set_up_hop();

  Request request_;
  const TransferHooks hooks_;
  CURL* curl_ = nullptr;
  std::string method_;
  std::optional<std::string> body_;
  Headers headers_;
  context::NormalizedUrl url_;
  unsigned followed_ = 0;
  std::unique_ptr<Hop> hop_;
};

// Runs the exchange on the calling thread, blocking until it ends.
TransferOutcome perform(const Request& request, const TransferHooks& hooks);

}  // namespace orvane::http
