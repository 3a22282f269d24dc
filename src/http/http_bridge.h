// The HTTP bridge's five commands: a page sends HTTP requests through the
// shell, within the URL scope of the call. Argument and answer shapes are in
// docs/bridge.md.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "context/http_scope.h"
#include "http/cookie_jar.h"

namespace orvane::http {

struct Reply {
    bool ok = true;
    nlohmann::json value;  // the answer on success
    std::string error;     // the plain error text on failure

    static Reply success(nlohmann::json value) { return {true, std::move(value), {}}; }
    static Reply failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

using Completion = std::function<void(Reply)>;

class HttpBridge {
public:
    // `cookie_file`: the shared cookie jar, in the application data folder
    // (an empty path keeps the cookies in memory only).
    HttpBridge(const context::HttpCommandScopes& scopes, std::filesystem::path cookie_file);
    // Cancels every exchange and waits for their transfer threads.
    ~HttpBridge();
    HttpBridge(const HttpBridge&) = delete;
    HttpBridge& operator=(const HttpBridge&) = delete;

    // Runs `command` ("fetch", "fetch_send", "fetch_read_body", "fetch_cancel",
    // "fetch_cancel_body") with the call's JSON arguments and the scope ids the
    // capability check handed over. Never blocks on the network: `done` is
    // called exactly once, either before `call` returns or later on a transfer
    // thread, so it must be safe to call from any thread.
    void call(std::string_view command, const nlohmann::json& args,
              const std::vector<std::uint64_t>& scope_ids, Completion done);

    // Exchanges not yet finished, cancelled or read to the end.
    std::size_t open_exchanges() const;

    using Clock = std::chrono::steady_clock;
    // Frees the exchanges the page has not called on for `idle` and that no
    // call waits on: never sent, or with a body nobody reads (their page went
    // away or forgot them). Answers how many it freed.
    std::size_t drop_idle(Clock::duration idle);

private:
    struct Exchange;

    Reply fetch(const nlohmann::json& args, const std::vector<std::uint64_t>& scope_ids);
    void send(const nlohmann::json& args, Completion done);
    void read_body(const nlohmann::json& args, Completion done);
    Reply cancel(const nlohmann::json& args, std::string_view command);
    static std::optional<std::uint64_t> decode_rid(const nlohmann::json& args,
                                                   std::string_view command, std::string& error);
    std::shared_ptr<Exchange> find(const nlohmann::json& args, std::string_view command,
                                   std::string& error);
    void forget(std::uint64_t id);
    void run_transfer(std::shared_ptr<Exchange> exchange);

    const context::HttpCommandScopes& scopes_;
    CookieJar cookies_;
    mutable std::mutex mutex_;
    std::condition_variable threads_done_;
    std::map<std::uint64_t, std::shared_ptr<Exchange>> exchanges_;
    std::uint64_t next_id_ = 1;
    std::size_t running_threads_ = 0;
};

}  // namespace orvane::http
