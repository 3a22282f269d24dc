/*
 * Runs one HTTP request through libcurl and follows redirects itself, one hop at a time. A
 * Transfer owns the easy handle and the current Hop. set_up_hop resets the handle and points the
 * callbacks at a fresh Hop, which on_header, on_body and on_progress fill in during easy_perform.
 * After each easy_perform, hop_ended either turns the hop into a TransferOutcome or rewrites the
 * method, body, headers and URL for the next hop. perform shows the required order: begin, then
 * easy_perform and hop_ended in a loop.
 */
#include "http/transfer.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "http/curl_library.h"
#include "http/reason_phrase.h"

namespace orvane::http {
namespace {

using Kind = TransferOutcome::Kind;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> header_value(const Headers& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (equals_ignoring_case(n, name)) return v;
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts only 1 to 19 ASCII digits, so stoull cannot throw: the largest such value,
// 9999999999999999999, is below 2^64. A sign, a space or a 20th digit gives no length.
std::optional<std::uint64_t> parse_length(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 19 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(*text);
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_library().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

}  // namespace

// What one hop (one request and its answer) saw.
struct Hop {
  const TransferHooks* hooks = nullptr;
  std::string url;
  long status = 0;
  Headers headers;
  bool head_complete = false;
  bool redirect = false;
  bool head_delivered = false;
  bool stopped = false;
  bool paused = false;  // has_room said no; the piece waits in libcurl
  char error_buffer[CURL_ERROR_SIZE] = "";
  Slist header_slist;
};

namespace {

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const size_t length = size * count;
  if (hop->head_complete) return length;  // trailers
  std::string_view line = trim({data, length});
  if (line.starts_with("HTTP/")) {
    auto space = line.find(' ');
    // The three characters after the first space become the status, e.g. "HTTP/1.1 404 Not Found"
    // gives 404. A new status line also drops the headers of any earlier interim answer.
    hop->status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    hop->headers.clear();
    return length;
  }
  if (!line.empty()) {
    auto colon = line.find(':');
    if (colon != std::string_view::npos)
      hop->headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    return length;
  }
  if (hop->status < 200) return length;  // an interim answer; the final one follows
  hop->head_complete = true;
  // A redirect status without a Location header is delivered as an ordinary answer. With one,
  // returning 0 aborts the hop with a write error, which hop_ended ignores because redirect is
  // set.
  if (is_redirect_status(hop->status) && header_value(hop->headers, "location")) {
    hop->redirect = true;
    return 0;  // the target is known; its body is not wanted
  }
  ResponseHead head{hop->status, std::string(reason_phrase(hop->status)), hop->headers, hop->url,
                    parse_length(header_value(hop->headers, "content-length"))};
  hop->head_delivered = true;
  if (!hop->hooks->on_head(head)) {
    hop->stopped = true;
    return 0;
  }
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const size_t length = size * count;
  // Bytes that arrive before any head was delivered are accepted and dropped instead of being
  // passed to on_piece.
  if (!hop->head_delivered) return length;
  if (hop->hooks->has_room && !hop->hooks->has_room()) {
    // libcurl keeps the paused piece and hands it over again after resume(), so no bytes are lost
    // while there is no room.
    hop->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (!hop->hooks->on_piece({data, length})) {
    hop->stopped = true;
    return 0;
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* hop = static_cast<Hop*>(user);
  // A nonzero return aborts the hop with CURLE_ABORTED_BY_CALLBACK, which hop_ended reports as
  // cancelled. configure clears CURLOPT_NOPROGRESS so that this callback runs at all.
  return hop->hooks->cancelled && hop->hooks->cancelled() ? 1 : 0;
}

Slist header_list(const Headers& headers, bool sends_body) {
  const CurlLibrary& api = curl_library();
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers)
    list = api.slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
  // An empty Expect stops libcurl from adding "Expect: 100-continue" before a request body.
  list = api.slist_append(list, "Expect:");
  if (sends_body && !header_value(headers, "content-type"))
    list = api.slist_append(list, "Content-Type:");  // curl would add a form type
  return Slist(list);
}

// The absolute URL of a Location header, resolved against the URL that sent it.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  const CurlLibrary& api = curl_library();
  CURLU* url = api.url();
  char* resolved = nullptr;
  std::optional<std::string> result;
  // Setting the base URL and then the Location on one handle makes libcurl resolve a relative
  // location against the base. Any failure leaves result empty.
  if (api.url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      api.url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
      api.url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK)
    result = resolved;
  api.free(resolved);
  api.url_cleanup(url);
  return result;
}

bool sends_body(const std::string& method, const std::optional<std::string>& body) {
  // POST, PUT and PATCH always go through the body setup in configure, with an empty body when the
  // request has none.
  return body || method == "POST" || method == "PUT" || method == "PATCH";
}

void configure(CURL* curl, const Request& request, const std::string& method, const std::optional<std::string>& body,
               Hop& hop) {
  const CurlLibrary& api = curl_library();
  api.easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects must not be followed inside libcurl, because hop_ended checks and rewrites each hop.
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  api.easy_setopt(curl, CURLOPT_ERRORBUFFER, hop.error_buffer);
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, hop.header_slist.get());
  api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  api.easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
  api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  api.easy_setopt(curl, CURLOPT_XFERINFODATA, &hop);
  if (request.connect_timeout_ms > 0) api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
  if (request.stall_seconds > 0) {
    // A rate below 1 byte per second that lasts stall_seconds aborts the hop, so a silent
    // connection ends as an error.
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.stall_seconds);
  }
  if (request.cookies) {
    api.easy_setopt(curl, CURLOPT_SHARE, request.cookies);
    api.easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read here
  }
  if (method == "GET") {
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    api.easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (sends_body(method, body)) {
    api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    api.easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->data() : "");
    // POSTFIELDS switches libcurl to POST. Setting CUSTOMREQUEST again keeps the asked method on
    // the request line, so a GET with a body still says GET.
    if (method != "POST") api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

}  // namespace

// method_, body_, headers_ and url_ start from the request and change as redirects are followed.
// request_ keeps the limits and options used for every hop.
Transfer::Transfer(Request request, TransferHooks hooks)
    : request_(std::move(request)),
      hooks_(std::move(hooks)),
      method_(request_.method),
      body_(request_.body),
      headers_(request_.headers),
      url_(request_.url) {}

Transfer::~Transfer() {
  if (curl_) curl_library().easy_cleanup(curl_);
}

// Call this once before the first easy_perform. A returned outcome means the transfer ended
// without a handle.
std::optional<TransferOutcome> Transfer::begin() {
  try {
    curl_ = curl_library().easy_init();
  } catch (const std::exception& e) {
    return TransferOutcome{Kind::request_failed, std::string("builder error: ") + e.what()};
  }
  if (!curl_) return TransferOutcome{Kind::request_failed, "builder error: the HTTP client could not be made"};
  set_up_hop();
  return std::nullopt;
}

// Each hop gets a fresh Hop and a reset handle, so no flags, headers or options carry over from
// the previous hop.
void Transfer::set_up_hop() {
  hop_ = std::make_unique<Hop>();
  hop_->hooks = &hooks_;
  hop_->url = url_.text();
  hop_->header_slist = header_list(headers_, sends_body(method_, body_));
  curl_library().easy_reset(curl_);
  configure(curl_, request_, method_, body_, *hop_);
}

bool Transfer::paused() const { return hop_ && hop_->paused; }

void Transfer::resume() {
  if (!paused()) return;
  hop_->paused = false;
  curl_library().easy_pause(curl_, CURLPAUSE_CONT);
}

std::optional<TransferOutcome> Transfer::hop_ended(CURLcode code) {
  const Hop& hop = *hop_;
  // Without a redirect, a stop by the hooks wins, then cancellation, then errors split by whether
  // on_head already ran. For example, a reset mid-body gives body_failed, and a refused connection
  // gives request_failed.
  if (!hop.redirect) {
    if (hop.stopped) return TransferOutcome{Kind::stopped, ""};
    if (code == CURLE_ABORTED_BY_CALLBACK) return TransferOutcome{Kind::cancelled, "request canceled"};
    std::string detail = *hop.error_buffer ? hop.error_buffer : curl_library().easy_strerror(code);
    if (code != CURLE_OK && hop.head_delivered)
      return TransferOutcome{Kind::body_failed, "request or response body error for url (" + hop.url + "): " + detail};
    if (code != CURLE_OK || !hop.head_delivered)
      return TransferOutcome{Kind::request_failed, "error sending request for url (" + hop.url + "): " + detail};
    return TransferOutcome{Kind::done, ""};
  }

  auto redirect_error = [&](const std::string& reason) {
    return TransferOutcome{Kind::request_failed, "error following redirect for url (" + hop.url + "): " + reason};
  };
  // followed_ counts the redirects already taken, so with max_redirects at 0 the first redirect
  // fails.
  if (followed_ >= request_.max_redirects) return redirect_error("too many redirects");
  const std::string location = *header_value(hop.headers, "location");
  auto resolved = resolve_location(hop.url, location);
  auto target = resolved ? context::normalize_url(*resolved) : std::nullopt;
  if (!target) return redirect_error("invalid redirect location: " + location);
  if (auto refusal = hooks_.refuse_hop(*target)) return redirect_error(*refusal);

  // A 303 turns every method except HEAD into GET, and a 301 or 302 does so only for POST. A 307
  // or 308 keeps the method and body. When the body goes, its type and length headers go too.
  if (hop.status == 303 ? method_ != "HEAD" : (hop.status <= 302 && method_ == "POST")) {
    method_ = "GET";
    body_.reset();
    std::erase_if(headers_, [](const auto& h) {
      return equals_ignoring_case(h.first, "content-type") || equals_ignoring_case(h.first, "content-length");
    });
  }
  // Authorization and Cookie headers survive only while the scheme and authority stay the same,
  // e.g. they are dropped on a move from https to http on the same host.
  if (target->authority() != url_.authority() || target->scheme != url_.scheme)
    std::erase_if(headers_, [](const auto& h) {
      return equals_ignoring_case(h.first, "authorization") || equals_ignoring_case(h.first, "cookie");
    });
  url_ = std::move(*target);
  ++followed_;
  set_up_hop();
  return std::nullopt;
}

TransferOutcome perform(const Request& request, const TransferHooks& hooks) {
  Transfer transfer(request, hooks);
  if (auto outcome = transfer.begin()) return *outcome;
  // Each pass runs one hop. A redirect returns nullopt and loops, and any other result ends the
  // transfer.
  for (;;) {
    const CURLcode code = curl_library().easy_perform(transfer.handle());
    if (auto outcome = transfer.hop_ended(code)) return *outcome;
  }
}

}  // namespace orvane::http
