// The HTTP bridge's URL scope: normalising any text either fails or gives a
// URL whose text normalises to itself (the decision holds for what is sent),
// the scope decides the same on the text and on the parsed form, and a URL it
// admits is one that libcurl's own URL parser reads as the same scheme, host
// and port: the place the transfer connects to is the place the scope allowed.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "context/http_scope.h"

using namespace orvane::context;

namespace {

struct Place {
  std::string scheme, host, port;
  bool operator==(const Place&) const = default;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Where libcurl would connect for this URL text; none when it refuses it.
std::optional<Place> curl_place(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  const auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK) return std::nullopt;
    std::string copy(value);
    curl_free(value);
    return copy;
  };
  const auto scheme = part(CURLUPART_SCHEME, 0);
  const auto host = part(CURLUPART_HOST, 0);
  const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return Place{lower(*scheme), lower(*host), *port};
}

std::string default_port(const std::string& scheme) { return scheme == "https" ? "443" : "80"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const UrlScope scope = HttpCommandScopes::application().for_call({1, 2, 3, 4, 5});
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)authority_of(text);
  const auto url = normalize_url(text);
  if (!url) {
    if (scope.admits(text)) __builtin_trap();
    return 0;
  }
  const std::string sent = url->text();
  const auto again = normalize_url(sent);
  if (!again || again->text() != sent) __builtin_trap();
  if (scope.admits(*url) != scope.admits(text) || scope.admits(*url) != scope.admits(*again)) __builtin_trap();
  if (scope.admits(*url)) {
    const Place ours{url->scheme, url->host, url->port.empty() ? default_port(url->scheme) : url->port};
    if (curl_place(sent) != ours) __builtin_trap();
  }
  (void)url->is_loopback();
  return 0;
}
