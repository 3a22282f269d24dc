#include "http/http_bridge.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "http/transfer.h"

namespace orvane::http {
namespace {

using nlohmann::json;

constexpr unsigned kDefaultMaxRedirections = 10;
constexpr std::size_t kBodyBufferLimit = 1 << 20;  // the transfer waits for reads beyond this

std::string arg_error(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

std::string not_allowed(std::string_view url) {
    return "url not allowed on the configured scope: " + std::string(url);
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// A non-negative JSON integer, whether it was read as signed or unsigned.
std::optional<std::uint64_t> as_unsigned(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

bool is_header_value(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Methods a page may never use, as in browsers.
bool is_forbidden_method(std::string_view upper) {
    return upper == "CONNECT" || upper == "TRACE" || upper == "TRACK";
}

// Request headers a page may not set, as in browsers: the shell's HTTP client
// writes them (Host, lengths, connection handling, cookies) or they would let
// a page speak for the shell (Origin, Referer, Proxy-*, Sec-*), and the method
// overrides that name a forbidden method.
bool is_forbidden_header(const std::string& name, const std::string& value) {
    static const std::string_view kForbidden[] = {
        "accept-charset", "accept-encoding", "access-control-request-headers",
        "access-control-request-method", "connection", "content-length", "cookie", "cookie2", "date",
        "dnt", "expect", "host", "keep-alive", "origin", "referer", "set-cookie", "te", "trailer",
        "transfer-encoding", "upgrade", "via"};
    const std::string lower = lower_case(name);
    if (std::find(std::begin(kForbidden), std::end(kForbidden), lower) != std::end(kForbidden)) return true;
    if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
    if (lower != "x-http-method" && lower != "x-http-method-override" && lower != "x-method-override")
        return false;
    std::string upper = value;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (std::size_t start = 0; start <= upper.size();) {
        std::size_t end = std::min(upper.find(',', start), upper.size());
        std::string_view method(upper.data() + start, end - start);
        while (!method.empty() && (method.front() == ' ' || method.front() == '\t')) method.remove_prefix(1);
        while (!method.empty() && (method.back() == ' ' || method.back() == '\t')) method.remove_suffix(1);
        if (is_forbidden_method(method)) return true;
        start = end + 1;
    }
    return false;
}

// The request description and body of a fetch call; an argument error on bad input.
std::optional<std::string> decode_request(const json& args, Request& request, std::string& url) {
    const auto bad = [](std::string_view key, std::string_view reason) {
        return arg_error(key, "fetch", reason);
    };
    if (!args.is_object() || !args.contains("clientConfig") || !args["clientConfig"].is_object())
        return bad("clientConfig", "expected an object with the request description");
    const json& description = args["clientConfig"];

    if (!description.contains("url") || !description["url"].is_string())
        return bad("clientConfig.url", "expected a string");
    url = description["url"].get<std::string>();

    if (description.contains("method") && !description["method"].is_null()) {
        if (!description["method"].is_string() || !is_token(description["method"].get<std::string>()))
            return bad("clientConfig.method", "expected an HTTP method name");
        request.method = description["method"].get<std::string>();
        std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (is_forbidden_method(request.method))
            return bad("clientConfig.method", "the method " + request.method + " may not be used");
    }

    if (description.contains("headers") && !description["headers"].is_null()) {
        if (!description["headers"].is_array()) return bad("clientConfig.headers", "expected a list");
        for (const json& pair : description["headers"]) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() ||
                !pair[1].is_string() || !is_token(pair[0].get<std::string>()) ||
                !is_header_value(pair[1].get<std::string>()))
                return bad("clientConfig.headers", "expected [name, value] pairs of header texts");
            if (is_forbidden_header(pair[0].get<std::string>(), pair[1].get<std::string>()))
                return bad("clientConfig.headers",
                           "the header " + pair[0].get<std::string>() + " may not be set by a page");
            request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }

    for (const char* key : {"maxRedirections", "connectTimeout"}) {
        if (!description.contains(key) || description[key].is_null()) continue;
        auto value = as_unsigned(description[key]);
        if (!value || *value > 0xffffffffu)
            return bad(std::string("clientConfig.") + key, "expected a non-negative integer");
        if (std::string_view(key) == "maxRedirections")
            request.max_redirects = static_cast<unsigned>(*value);
        else
            request.connect_timeout_ms = static_cast<long>(*value);
    }

    if (description.contains("data") && !description["data"].is_null()) {
        const auto bad_data = [&] { return bad("clientConfig.data", "expected a list of byte values"); };
        if (!description["data"].is_array()) return bad_data();
        std::string body;
        for (const json& byte : description["data"]) {
            auto value = as_unsigned(byte);
            if (!value || *value > 255) return bad_data();
            body += static_cast<char>(*value);
        }
        request.body = std::move(body);
    }
    return std::nullopt;
}

// The answer of fetch_send; the body keeps the request's id.
json head_json(const ResponseHead& head, std::uint64_t rid) {
    json headers = json::array();
    for (const auto& [name, value] : head.headers) headers.push_back(json::array({name, value}));
    return {{"status", head.status},
            {"statusText", head.status_text},
            {"url", head.url},
            {"headers", std::move(headers)},
            {"rid", rid}};
}

json chunk_json(const std::string& bytes, bool done) {
    json data = json::array();
    for (unsigned char byte : bytes) data.push_back(byte);
    return {{"data", std::move(data)}, {"done", done}};
}

// Answers the page never reads a body of.
bool has_no_body(long status, const std::string& method) {
    return method == "HEAD" || status == 101 || status == 103 || status == 204 || status == 205 ||
           status == 304;
}

}  // namespace

struct HttpBridge::Exchange {
    Exchange(std::uint64_t id, Request request, context::UrlScope scope)
        : id(id), request(std::move(request)), scope(std::move(scope)) {}

    const std::uint64_t id;
    const Request request;
    const context::UrlScope scope;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable room;  // signalled when the page has read buffered bytes
    bool sent = false;
    Completion head_waiter;  // a fetch_send waiting for the answer's head
    Completion body_waiter;  // a fetch_read_body waiting for bytes
    std::string buffered;    // body bytes not yet read
    bool bodiless = false;   // an answer without a body: nobody will read it
    bool body_ended = false;
    std::optional<std::string> body_error;
    Clock::time_point touched = Clock::now();  // the page's last call on this exchange
};

HttpBridge::HttpBridge(const context::HttpCommandScopes& scopes, std::filesystem::path cookie_file)
    : scopes_(scopes), cookies_(std::move(cookie_file)) {}

HttpBridge::~HttpBridge() {
    std::unique_lock lock(mutex_);
    for (auto& [id, exchange] : exchanges_) {
        exchange->cancelled = true;
        std::lock_guard exchange_lock(exchange->mutex);
        exchange->room.notify_all();
    }
    threads_done_.wait(lock, [this] { return running_threads_ == 0; });
}

std::size_t HttpBridge::open_exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_.size();
}

void HttpBridge::call(std::string_view command, const json& args,
                      const std::vector<std::uint64_t>& scope_ids, Completion done) {
    if (command == "fetch") return done(fetch(args, scope_ids));
    if (command == "fetch_send") return send(args, std::move(done));
    if (command == "fetch_read_body") return read_body(args, std::move(done));
    if (command == "fetch_cancel" || command == "fetch_cancel_body")
        return done(cancel(args, command));
    done(Reply::failure("Command plugin:http|" + std::string(command) + " not found"));
}

Reply HttpBridge::fetch(const json& args, const std::vector<std::uint64_t>& scope_ids) {
    Request request;
    request.max_redirects = kDefaultMaxRedirections;
    request.cookies = cookies_.share();
    std::string url;
    if (auto error = decode_request(args, request, url)) return Reply::failure(*error);

    context::UrlScope scope = scopes_.for_call(scope_ids);
    auto normal = context::normalize_url(url);
    if (!normal || !scope.admits(*normal)) return Reply::failure(not_allowed(url));
    request.url = std::move(*normal);

    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    exchanges_[id] = std::make_shared<Exchange>(id, std::move(request), std::move(scope));
    return Reply::success(id);
}

std::optional<std::uint64_t> HttpBridge::decode_rid(const json& args, std::string_view command,
                                                    std::string& error) {
    auto rid = args.is_object() && args.contains("rid") ? as_unsigned(args["rid"]) : std::nullopt;
    if (!rid) error = arg_error("rid", command, "expected the id that fetch answered");
    return rid;
}

std::shared_ptr<HttpBridge::Exchange> HttpBridge::find(const json& args, std::string_view command,
                                                       std::string& error) {
    auto rid = decode_rid(args, command, error);
    if (!rid) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = exchanges_.find(*rid);
    if (it == exchanges_.end()) {
        error = "unknown request id " + std::to_string(*rid);
        return nullptr;
    }
    return it->second;
}

void HttpBridge::forget(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    exchanges_.erase(id);
}

void HttpBridge::send(const json& args, Completion done) {
    std::string error;
    auto exchange = find(args, "fetch_send", error);
    if (!exchange) return done(Reply::failure(error));
    {
        std::lock_guard lock(exchange->mutex);
        if (exchange->sent)
            return done(Reply::failure("request " + std::to_string(exchange->id) + " was already sent"));
        exchange->sent = true;
        exchange->touched = Clock::now();
        exchange->head_waiter = std::move(done);
    }
    std::lock_guard lock(mutex_);
    ++running_threads_;
    std::thread([this, exchange] { run_transfer(exchange); }).detach();
}

void HttpBridge::read_body(const json& args, Completion done) {
    std::string error;
    auto exchange = find(args, "fetch_read_body", error);
    if (!exchange) return done(Reply::failure(error));
    std::optional<Reply> reply;
    bool finished = false;
    {
        std::lock_guard lock(exchange->mutex);
        exchange->touched = Clock::now();
        if (!exchange->sent) {
            reply = Reply::failure("request " + std::to_string(exchange->id) + " was not sent");
        } else if (exchange->body_waiter) {
            reply = Reply::failure("a body read of request " + std::to_string(exchange->id) +
                                   " is already waiting");
        } else if (!exchange->buffered.empty()) {
            reply = Reply::success(chunk_json(exchange->buffered, false));
            exchange->buffered.clear();
            exchange->room.notify_all();
        } else if (exchange->body_error) {
            reply = Reply::failure(*exchange->body_error);
            finished = true;
        } else if (exchange->body_ended) {
            reply = Reply::success(chunk_json("", true));
            finished = true;
        } else {
            exchange->body_waiter = std::move(done);
        }
    }
    if (finished) forget(exchange->id);
    if (reply) done(std::move(*reply));
}

std::size_t HttpBridge::drop_idle(Clock::duration idle) {
    const Clock::time_point now = Clock::now();
    std::vector<std::shared_ptr<Exchange>> idle_ones;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, exchange] : exchanges_) {
            std::lock_guard exchange_lock(exchange->mutex);
            if (exchange->head_waiter || exchange->body_waiter || now - exchange->touched < idle) continue;
            exchange->cancelled = true;  // a transfer waiting for room to buffer ends
            exchange->room.notify_all();
            idle_ones.push_back(exchange);
        }
        for (const auto& exchange : idle_ones) exchanges_.erase(exchange->id);
    }
    return idle_ones.size();
}

Reply HttpBridge::cancel(const json& args, std::string_view command) {
    std::string error;
    if (!decode_rid(args, command, error)) return Reply::failure(error);
    auto exchange = find(args, command, error);
    if (!exchange) return Reply::success(nullptr);  // an exchange that has ended: nothing to do
    Completion head_waiter, body_waiter;
    {
        std::lock_guard lock(exchange->mutex);
        exchange->cancelled = true;
        exchange->room.notify_all();
        head_waiter = std::move(exchange->head_waiter);
        body_waiter = std::move(exchange->body_waiter);
    }
    forget(exchange->id);
    if (head_waiter) head_waiter(Reply::failure("request canceled"));
    if (body_waiter) body_waiter(Reply::failure("request canceled"));
    return Reply::success(nullptr);
}

void HttpBridge::run_transfer(std::shared_ptr<Exchange> exchange) {
    TransferHooks hooks;
    hooks.refuse_hop = [&](const context::NormalizedUrl& url) -> std::optional<std::string> {
        if (exchange->scope.admits(url)) return std::nullopt;
        return not_allowed(url.text());
    };
    hooks.on_head = [&](const ResponseHead& head) {
        Completion waiter;
        {
            std::lock_guard lock(exchange->mutex);
            waiter = std::move(exchange->head_waiter);
            exchange->bodiless = has_no_body(head.status, exchange->request.method);
        }
        if (waiter) waiter(Reply::success(head_json(head, exchange->id)));
        return true;
    };
    hooks.on_piece = [&](std::string_view piece) {
        Completion waiter;
        std::string bytes;
        {
            std::unique_lock lock(exchange->mutex);
            exchange->room.wait(lock, [&] {
                return exchange->buffered.size() < kBodyBufferLimit || exchange->cancelled;
            });
            if (exchange->cancelled) return false;
            exchange->buffered.append(piece);
            if (exchange->body_waiter) {
                waiter = std::move(exchange->body_waiter);
                bytes.swap(exchange->buffered);
            }
        }
        if (waiter) waiter(Reply::success(chunk_json(bytes, false)));
        return true;
    };
    hooks.cancelled = [&] { return exchange->cancelled.load(); };

    const TransferOutcome outcome = perform(exchange->request, hooks);
    cookies_.save();

    Completion head_waiter, body_waiter;
    std::optional<Reply> body_reply;
    bool finished = true;
    {
        std::lock_guard lock(exchange->mutex);
        head_waiter = std::move(exchange->head_waiter);
        body_waiter = std::move(exchange->body_waiter);
        using Kind = TransferOutcome::Kind;
        if (outcome.kind == Kind::done) {
            exchange->body_ended = true;
            // else the page reads what is left
            finished = body_waiter != nullptr || exchange->bodiless;
            body_reply = Reply::success(chunk_json("", true));
        } else if (outcome.kind == Kind::body_failed) {
            exchange->body_error = outcome.error;
            finished = body_waiter != nullptr;
            body_reply = Reply::failure(outcome.error);
        } else {
            body_reply = Reply::failure(outcome.error.empty() ? "request canceled" : outcome.error);
        }
    }
    if (finished) forget(exchange->id);
    if (head_waiter) head_waiter(*body_reply);
    if (body_waiter) body_waiter(std::move(*body_reply));

    std::lock_guard lock(mutex_);
    --running_threads_;
    threads_done_.notify_all();
}

}  // namespace orvane::http
