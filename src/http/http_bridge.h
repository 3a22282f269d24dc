// The HTTP bridge's five commands: a page sends HTTP requests through the
// shell, within the URL scope of the call. Argument and answer shapes are in
// docs/ipc_bridge.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/http_scope.h"
#include "http/cookie_jar.h"
#include "http/transfer_loop.h"

namespace orvane::http {

struct Reply {
  bool ok = true;
  nlohmann::json value;  // the answer on success
  std::string error;     // the plain error text on failure

  static Reply success(nlohmann::json value) { return {true, std::move(value), {}}; }
  static Reply failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

using Completion = std::function<void(Reply)>;

// What one page may hold at a time: exchanges from fetch until they are read
// to the end, cancelled or freed, and body bytes received for them and not yet
// read. A transfer whose exchange or page has no more room pauses (its
// connection stops reading) until the page reads.
struct PageLimits {
  std::size_t exchanges = 64;
  std::size_t buffered_per_exchange = 1 << 20;
  std::size_t buffered = 8 << 20;
};

class HttpBridge {
 public:
  // `cookie_file`: the shared cookie jar, in the application data folder
  // (an empty path keeps the cookies in memory only).
  HttpBridge(const context::HttpCommandScopes& scopes, std::filesystem::path cookie_file,
             PageLimits limits = PageLimits(), CookieLimits cookie_limits = CookieLimits());
  // Ends every exchange; their calls get no answer.
  ~HttpBridge();
  HttpBridge(const HttpBridge&) = delete;
  HttpBridge& operator=(const HttpBridge&) = delete;

  // Runs `command` ("fetch", "fetch_send", "fetch_read_body", "fetch_cancel",
  // "fetch_cancel_body") for the page `page` with the call's JSON arguments
  // and the scope ids the capability check handed over. Main thread only
  // (the thread running the default GLib main context, which carries the
  // transfers): `done` is called exactly once, before `call` returns or
  // later from the main loop.
  void call(std::string_view command, const nlohmann::json& args, const std::vector<std::uint64_t>& scope_ids,
            const std::string& page, Completion done);

  // Ends every exchange of `page` (it reloaded or closed): transfers stop,
  // connections close, buffered bytes are freed, waiting calls are answered
  // "request canceled".
  void end_page(const std::string& page);

  // Exchanges not yet finished, cancelled or read to the end.
  std::size_t open_exchanges() const { return exchanges_.size(); }
  // Body bytes received and not yet read, over every page.
  std::size_t buffered_bytes() const;

  using Clock = std::chrono::steady_clock;
  // Frees the exchanges the page has not called on for `idle` and that no
  // call waits on: never sent, or with a body nobody reads (their page went
  // away or forgot them). Answers how many it freed.
  std::size_t drop_idle(Clock::duration idle);

 private:
  struct Exchange;
  struct Page {
    std::size_t exchanges = 0;
    std::size_t buffered = 0;
  };

  Reply fetch(const nlohmann::json& args, const std::vector<std::uint64_t>& scope_ids, const std::string& page);
  void send(const nlohmann::json& args, Completion done);
  void read_body(const nlohmann::json& args, Completion done);
  Reply cancel(const nlohmann::json& args, std::string_view command);
  static std::optional<std::uint64_t> decode_rid(const nlohmann::json& args, std::string_view command,
                                                 std::string& error);
  std::shared_ptr<Exchange> find(const nlohmann::json& args, std::string_view command, std::string& error);
  TransferHooks hooks_for(const std::shared_ptr<Exchange>& exchange);
  void transfer_ended(const std::shared_ptr<Exchange>& exchange, const TransferOutcome& outcome);
  bool has_room(const Exchange& exchange) const;
  std::string take_buffered(Exchange& exchange);
  // Stops the exchange's transfer and frees it and its buffered bytes.
  void forget(Exchange& exchange);

  const context::HttpCommandScopes& scopes_;
  const PageLimits limits_;
  CookieJar cookies_;
  TransferLoop transfers_;  // after the cookie jar: its handles use the jar
  std::map<std::uint64_t, std::shared_ptr<Exchange>> exchanges_;
  std::map<std::string, Page> pages_;
  std::uint64_t next_id_ = 1;
};

}  // namespace orvane::http
