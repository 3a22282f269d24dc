/*
 * Carries a page's HTTP requests from JSON commands to transfers. fetch checks the arguments and
 * the URL scope and stores an Exchange under a new id. fetch_send starts that exchange's transfer
 * once the cookie jar has loaded. The transfer's hooks hand the head to the waiting send, and body
 * pieces to a waiting read or into the exchange's buffer. pages_ counts each page's exchanges and
 * buffered bytes, and has_room lets a transfer pause at the limits until read_body resumes it.
 * forget frees an exchange after its body is read to the end or fails, or on cancel, end_page or
 * drop_idle, and marks it freed so later callbacks from its transfer do nothing.
 */
#include "http/http_bridge.h"

#include <algorithm>
#include <optional>

#include "http/transfer.h"

namespace orvane::http {
namespace {

using nlohmann::json;

// Used when maxRedirections is absent; the bridge test expects 10 hops to arrive and 11 to fail.
constexpr unsigned kDefaultMaxRedirections = 10;

std::string arg_error(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string not_allowed(std::string_view url) { return "url not allowed on the configured scope: " + std::string(url); }

bool is_token(std::string_view text) {
  // Accepts letters, digits and the listed symbols, and is used for both method and header names.
  // Empty text is not a token, so "" and "GE T" are refused. The cast to unsigned char keeps
  // isalnum defined for bytes above 127.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// A non-negative JSON integer, whether it was read as signed or unsigned.
std::optional<std::uint64_t> as_unsigned(const json& value) {
  // A value built from a signed C++ int, such as 5, is held as signed, so both kinds are checked.
  // Negative numbers, fractions and non-numbers give nullopt.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

bool is_header_value(std::string_view text) {
  // The explicit length 3 puts the NUL into the set, where a plain literal would end before it.
  // "1\r\nX-B: 2" is refused because of its CR and LF.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Methods a page may never use, as in browsers.
bool is_forbidden_method(std::string_view upper) { return upper == "CONNECT" || upper == "TRACE" || upper == "TRACK"; }

// Request headers a page may not set, as in browsers: the shell's HTTP client
// writes them (Host, lengths, connection handling, cookies) or they would let
// a page speak for the shell (Origin, Referer, Proxy-*, Sec-*), and the method
// overrides that name a forbidden method.
bool is_forbidden_header(const std::string& name, const std::string& value) {
  static const std::string_view kForbidden[] = {"accept-charset",
                                                "accept-encoding",
                                                "access-control-request-headers",
                                                "access-control-request-method",
                                                "connection",
                                                "content-length",
                                                "cookie",
                                                "cookie2",
                                                "date",
                                                "dnt",
                                                "expect",
                                                "host",
                                                "keep-alive",
                                                "origin",
                                                "referer",
                                                "set-cookie",
                                                "te",
                                                "trailer",
                                                "transfer-encoding",
                                                "upgrade",
                                                "via"};
  // Compared in lower case, so "content-LENGTH" and "Host" both match the list.
  const std::string lower = lower_case(name);
  if (std::find(std::begin(kForbidden), std::end(kForbidden), lower) != std::end(kForbidden)) return true;
  // Covers whole header families rather than single names.
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
  // Only the three override headers go on to have their value checked; any other name is allowed
  // here.
  if (lower != "x-http-method" && lower != "x-http-method-override" && lower != "x-method-override") return false;
  std::string upper = value;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Splits the value at commas, trims spaces and tabs, and checks each piece. The loop also runs
  // when start equals the size, so the empty piece after a trailing comma is visited too. For
  // "GET, track" the pieces are "GET" and "TRACK", and the second is forbidden.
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
  // Every error raised here names the command fetch.
  const auto bad = [](std::string_view key, std::string_view reason) { return arg_error(key, "fetch", reason); };
  if (!args.is_object() || !args.contains("clientConfig") || !args["clientConfig"].is_object())
    return bad("clientConfig", "expected an object with the request description");
  const json& description = args["clientConfig"];

  if (!description.contains("url") || !description["url"].is_string())
    return bad("clientConfig.url", "expected a string");
  // The URL goes back unnormalised, so a refusal can quote exactly what the page sent.
  url = description["url"].get<std::string>();

  // An absent or null method leaves request.method as it was.
  if (description.contains("method") && !description["method"].is_null()) {
    if (!description["method"].is_string() || !is_token(description["method"].get<std::string>()))
      return bad("clientConfig.method", "expected an HTTP method name");
    // The method is upper-cased before the forbidden check, so "trace" is refused and "post" is
    // sent as "POST".
    request.method = description["method"].get<std::string>();
    std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (is_forbidden_method(request.method))
      return bad("clientConfig.method", "the method " + request.method + " may not be used");
  }

  if (description.contains("headers") && !description["headers"].is_null()) {
    if (!description["headers"].is_array()) return bad("clientConfig.headers", "expected a list");
    // Each entry must be a two-string array. Headers keep the page's order, and duplicates are
    // passed on.
    for (const json& pair : description["headers"]) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
          !is_token(pair[0].get<std::string>()) || !is_header_value(pair[1].get<std::string>()))
        return bad("clientConfig.headers", "expected [name, value] pairs of header texts");
      if (is_forbidden_header(pair[0].get<std::string>(), pair[1].get<std::string>()))
        return bad("clientConfig.headers", "the header " + pair[0].get<std::string>() + " may not be set by a page");
      request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }

  // Both keys share one parse. Values above 0xffffffff are refused so the cast to unsigned cannot
  // truncate, and -1 fails as_unsigned. The timeout is copied as given into connect_timeout_ms.
  for (const char* key : {"maxRedirections", "connectTimeout"}) {
    if (!description.contains(key) || description[key].is_null()) continue;
    auto value = as_unsigned(description[key]);
    if (!value || *value > 0xffffffffu)
      return bad(std::string("clientConfig.") + key, "expected a non-negative integer");
    if (std::string_view(key) == "maxRedirections") request.max_redirects = static_cast<unsigned>(*value);
    else request.connect_timeout_ms = static_cast<long>(*value);
  }

  // Each element from 0 to 255 becomes one byte, so 0 and 255 are sent unchanged. [1, 256] fails
  // at 256, and a string fails for not being a list.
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
  // Headers go out as [name, value] pairs, which keeps their order and any repeats.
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
  // Reading through unsigned char makes 0xff appear as 255 rather than -1.
  for (unsigned char byte : bytes) data.push_back(byte);
  return {{"data", std::move(data)}, {"done", done}};
}

// Answers the page never reads a body of.
bool has_no_body(long status, const std::string& method) {
  // When this holds, transfer_ended frees the exchange as soon as the transfer is done, without
  // waiting for a read.
  return method == "HEAD" || status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

}  // namespace

// The state of one request from fetch until forget. It is held by shared_ptr in exchanges_ and in
// the closures of its cookie wait and transfer hooks, so it survives its removal from the map
// while a callback still holds it.
struct HttpBridge::Exchange {
  Exchange(std::uint64_t id, std::string page, Request request, context::UrlScope scope)
      : id(id), page(std::move(page)), method(request.method), unsent(std::move(request)), scope(std::move(scope)) {}

  const std::uint64_t id;
  const std::string page;  // the page that made it
  const std::string method;
  std::optional<Request> unsent;  // until fetch_send
  const context::UrlScope scope;
  std::optional<TransferLoop::Id> transfer;  // while its transfer runs
  bool freed = false;                        // cancelled or freed: its transfer's callbacks stop it
  Completion head_waiter;                    // a fetch_send waiting for the answer's head
  Completion body_waiter;                    // a fetch_read_body waiting for bytes
  std::string buffered;                      // body bytes not yet read
  bool bodiless = false;                     // an answer without a body: nobody will read it
  bool body_ended = false;
  std::optional<std::string> body_error;
  Clock::time_point touched = Clock::now();  // the page's last call on this exchange
};

// cookies_ is built before transfers_ because of the member order the header sets.
HttpBridge::HttpBridge(const context::HttpCommandScopes& scopes, std::filesystem::path cookie_file, PageLimits limits,
                       CookieLimits cookie_limits)
    : scopes_(scopes), limits_(limits), cookies_(std::move(cookie_file), cookie_limits) {}

HttpBridge::~HttpBridge() = default;

void HttpBridge::call(std::string_view command, const json& args, const std::vector<std::uint64_t>& scope_ids,
                      const std::string& page, Completion done) {
  // fetch and the cancels answer at once; send and read_body keep done and may answer later from
  // the main loop.
  if (command == "fetch") return done(fetch(args, scope_ids, page));
  if (command == "fetch_send") return send(args, std::move(done));
  if (command == "fetch_read_body") return read_body(args, std::move(done));
  if (command == "fetch_cancel" || command == "fetch_cancel_body") return done(cancel(args, command));
  done(Reply::failure("Command plugin:http|" + std::string(command) + " not found"));
}

Reply HttpBridge::fetch(const json& args, const std::vector<std::uint64_t>& scope_ids, const std::string& page) {
  Request request;
  // Set before decoding, so a maxRedirections given by the page overrides it.
  request.max_redirects = kDefaultMaxRedirections;
  request.cookies = cookies_.share();
  std::string url;
  if (auto error = decode_request(args, request, url)) return Reply::failure(*error);

  // Built from the call's scope ids; with no ids the bridge test expects nothing to be admitted.
  // URL text that fails to normalise is refused with the same message as one out of scope, which
  // covers "/api/../private/data".
  context::UrlScope scope = scopes_.for_call(scope_ids);
  auto normal = context::normalize_url(url);
  if (!normal || !scope.admits(*normal)) return Reply::failure(not_allowed(url));
  request.url = std::move(*normal);

  // operator[] creates a zeroed entry for a new page. The limit is checked before the count goes
  // up, and forget erases the entry again when the count returns to 0.
  Page& holder = pages_[page];
  if (holder.exchanges >= limits_.exchanges)
    return Reply::failure("too many open requests: a page may hold " + std::to_string(limits_.exchanges) +
                          " at a time; read their bodies to the end or cancel them first");
  ++holder.exchanges;
  // Ids start at 1 and grow for the bridge's life, so a forgotten id is never reused.
  const std::uint64_t id = next_id_++;
  // The scope is stored with the exchange so each redirect hop can be checked against it later.
  exchanges_[id] = std::make_shared<Exchange>(id, page, std::move(request), std::move(scope));
  return Reply::success(id);
}

std::size_t HttpBridge::buffered_bytes() const {
  std::size_t total = 0;
  for (const auto& [page, held] : pages_) total += held.buffered;
  return total;
}

std::optional<std::uint64_t> HttpBridge::decode_rid(const json& args, std::string_view command, std::string& error) {
  // Needs an object whose rid is a non-negative integer; a string such as "1" is refused. On
  // failure the argument error is written into error.
  auto rid = args.is_object() && args.contains("rid") ? as_unsigned(args["rid"]) : std::nullopt;
  if (!rid) error = arg_error("rid", command, "expected the id that fetch answered");
  return rid;
}

std::shared_ptr<HttpBridge::Exchange> HttpBridge::find(const json& args, std::string_view command, std::string& error) {
  auto rid = decode_rid(args, command, error);
  if (!rid) return nullptr;
  auto it = exchanges_.find(*rid);
  // An id that was never issued gets the same answer as one that has already been forgotten.
  if (it == exchanges_.end()) {
    error = "unknown request id " + std::to_string(*rid);
    return nullptr;
  }
  return it->second;
}

void HttpBridge::forget(Exchange& exchange) {
  // Marked first, so any callback that runs while the transfer is cancelled already sees the
  // exchange as freed.
  exchange.freed = true;
  if (exchange.transfer) transfers_.cancel(*exchange.transfer);
  exchange.transfer.reset();
  // Buffered bytes come off the page's count before the page entry can be erased below.
  take_buffered(exchange);
  auto page = pages_.find(exchange.page);
  // The page entry goes with its last exchange, so the next fetch from that page starts from zero.
  if (--page->second.exchanges == 0) pages_.erase(page);
  exchanges_.erase(exchange.id);  // may free `exchange`
}

std::string HttpBridge::take_buffered(Exchange& exchange) {
  // Subtracts the exchange's bytes from its page's count and returns them, leaving the buffer
  // empty.
  pages_[exchange.page].buffered -= exchange.buffered.size();
  return std::exchange(exchange.buffered, {});
}

bool HttpBridge::has_room(const Exchange& exchange) const {
  // A freed exchange, or one with a waiting reader, always has room, because on_piece passes a
  // piece straight to that reader. Otherwise both the exchange's bytes and its page's bytes must
  // be under their limits, 1 MiB and 8 MiB by default. The check comes before a piece arrives, and
  // the bridge test allows up to twice the page limit for that reason.
  if (exchange.freed || exchange.body_waiter) return true;
  const Page& page = pages_.at(exchange.page);
  return exchange.buffered.size() < limits_.buffered_per_exchange && page.buffered < limits_.buffered;
}

void HttpBridge::send(const json& args, Completion done) {
  std::string error;
  auto exchange = find(args, "fetch_send", error);
  if (!exchange) return done(Reply::failure(error));
  // unsent is emptied below, so a second send on the same id is refused.
  if (!exchange->unsent) return done(Reply::failure("request " + std::to_string(exchange->id) + " was already sent"));
  exchange->touched = Clock::now();
  // Answered by on_head or, if the transfer ends first, by transfer_ended.
  exchange->head_waiter = std::move(done);
  Request request = std::move(*exchange->unsent);
  exchange->unsent.reset();
  // The stored cookies go with the first request too.
  cookies_.when_loaded([this, exchange, request = std::move(request)]() mutable {
    // The closure holds the exchange alive until the jar has loaded. If the exchange was cancelled
    // or freed in the meantime, no transfer starts.
    if (exchange->freed) return;
    // The id is kept so forget can cancel the transfer and read_body can resume it.
    exchange->transfer =
        transfers_.start(std::move(request), hooks_for(exchange),
                         [this, exchange](TransferOutcome outcome) { transfer_ended(exchange, outcome); });
  });
}

void HttpBridge::read_body(const json& args, Completion done) {
  std::string error;
  auto exchange = find(args, "fetch_read_body", error);
  if (!exchange) return done(Reply::failure(error));
  exchange->touched = Clock::now();
  std::optional<Reply> reply;
  bool finished = false;
  // The checks run in order: not sent, already waiting, buffered bytes, error, end. Because bytes
  // already received come before the stored error or end, a page reads every byte before it learns
  // the outcome.
  if (exchange->unsent) {
    reply = Reply::failure("request " + std::to_string(exchange->id) + " was not sent");
  } else if (exchange->body_waiter) {
    reply = Reply::failure("a body read of request " + std::to_string(exchange->id) + " is already waiting");
  } else if (!exchange->buffered.empty()) {
    reply = Reply::success(chunk_json(take_buffered(*exchange), false));
  } else if (exchange->body_error) {
    reply = Reply::failure(*exchange->body_error);
    finished = true;
  } else if (exchange->body_ended) {
    reply = Reply::success(chunk_json("", true));
    finished = true;
  } else {
    exchange->body_waiter = std::move(done);
  }
  // Called after bytes were taken or a reader registered, since either lets a paused transfer go
  // on.
  if (exchange->transfer) transfers_.resume(*exchange->transfer);  // room again, or a reader waits
  // The exchange is freed before the answer runs, so whatever the answer does next already sees it
  // gone.
  if (finished) forget(*exchange);
  if (reply) done(std::move(*reply));
}

std::size_t HttpBridge::drop_idle(Clock::duration idle) {
  const Clock::time_point now = Clock::now();
  std::vector<std::shared_ptr<Exchange>> idle_ones;
  // Only exchanges with no waiting call qualify, and touched moves on each send and read, so an
  // idle of zero frees every exchange that nothing waits on.
  for (const auto& [id, exchange] : exchanges_)
    if (!exchange->head_waiter && !exchange->body_waiter && now - exchange->touched >= idle)
      idle_ones.push_back(exchange);
  // Collected first because forget erases from exchanges_, which would break the loop above.
  for (const auto& exchange : idle_ones) forget(*exchange);
  return idle_ones.size();
}

void HttpBridge::end_page(const std::string& page) {
  std::vector<std::shared_ptr<Exchange>> ones;
  for (const auto& [id, exchange] : exchanges_)
    if (exchange->page == page) ones.push_back(exchange);
  std::vector<Completion> waiters;
  for (const auto& exchange : ones) {
    // Waiters are moved out before forget and answered only after every exchange of the page has
    // been freed, so no answer runs while the maps are changing.
    if (exchange->head_waiter) waiters.push_back(std::move(exchange->head_waiter));
    if (exchange->body_waiter) waiters.push_back(std::move(exchange->body_waiter));
    forget(*exchange);
  }
  for (Completion& waiter : waiters) waiter(Reply::failure("request canceled"));
}

Reply HttpBridge::cancel(const json& args, std::string_view command) {
  std::string error;
  // Checked separately so that a malformed rid is an argument error, while a well-formed but
  // unknown rid succeeds below.
  if (!decode_rid(args, command, error)) return Reply::failure(error);
  auto exchange = find(args, command, error);
  if (!exchange) return Reply::success(nullptr);  // an exchange that has ended: nothing to do
  // Moved out before forget frees the exchange, then answered once it is gone.
  Completion head_waiter = std::move(exchange->head_waiter);
  Completion body_waiter = std::move(exchange->body_waiter);
  forget(*exchange);
  if (head_waiter) head_waiter(Reply::failure("request canceled"));
  if (body_waiter) body_waiter(Reply::failure("request canceled"));
  return Reply::success(nullptr);
}

TransferHooks HttpBridge::hooks_for(const std::shared_ptr<Exchange>& exchange) {
  TransferHooks hooks;
  hooks.refuse_hop = [exchange](const context::NormalizedUrl& url) -> std::optional<std::string> {
    // Every redirect target is checked against the exchange's own scope, and a refusal quotes the
    // target URL.
    if (exchange->scope.admits(url)) return std::nullopt;
    return not_allowed(url.text());
  };
  hooks.on_head = [exchange](const ResponseHead& head) {
    // Returning false tells the transfer that nobody wants it any more.
    if (exchange->freed) return false;
    exchange->bodiless = has_no_body(head.status, exchange->method);
    // The head goes to the waiting send together with the exchange id, which the page uses for
    // reads.
    if (Completion waiter = std::move(exchange->head_waiter)) waiter(Reply::success(head_json(head, exchange->id)));
    return true;
  };
  // Captures this, so the hooks must not outlive the bridge.
  hooks.has_room = [this, exchange] { return has_room(*exchange); };
  hooks.on_piece = [this, exchange](std::string_view piece) {
    if (exchange->freed) return false;
    // A waiting reader gets the piece directly, and nothing is added to the buffer or the page's
    // count.
    if (Completion waiter = std::move(exchange->body_waiter)) {
      waiter(Reply::success(chunk_json(std::string(piece), false)));
      return true;
    }
    exchange->buffered.append(piece);
    // Counted against the page so that has_room can pause this transfer and the page's other
    // transfers.
    pages_[exchange->page].buffered += piece.size();
    return true;
  };
  return hooks;
}

void HttpBridge::transfer_ended(const std::shared_ptr<Exchange>& exchange, const TransferOutcome& outcome) {
  // Cleared first so that forget below does not cancel a transfer that has already ended.
  exchange->transfer.reset();
  // The jar is saved after every transfer, so cookies set by the server reach the file.
  cookies_.save();
  Completion head_waiter = std::move(exchange->head_waiter);
  Completion body_waiter = std::move(exchange->body_waiter);
  std::optional<Reply> reply;
  bool finished = true;
  using Kind = TransferOutcome::Kind;
  if (outcome.kind == Kind::done) {
    exchange->body_ended = true;
    // else the page reads what is left
    finished = body_waiter != nullptr || exchange->bodiless;
    reply = Reply::success(chunk_json("", true));
  } else if (outcome.kind == Kind::body_failed) {
    exchange->body_error = outcome.error;
    // Only an exchange with a waiting reader is freed now; otherwise the error is kept and the
    // page gets it after reading what is buffered.
    finished = body_waiter != nullptr;
    reply = Reply::failure(outcome.error);
  } else {
    // Any other outcome, such as too many redirects or an out-of-scope hop, always frees the
    // exchange, and an empty error reads "request canceled".
    reply = Reply::failure(outcome.error.empty() ? "request canceled" : outcome.error);
  }
  if (finished) forget(*exchange);
  // The head waiter gets a copy because the body waiter may need the same reply.
  if (head_waiter) head_waiter(*reply);
  if (body_waiter) body_waiter(std::move(*reply));
}

}  // namespace orvane::http
