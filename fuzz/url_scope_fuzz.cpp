// The HTTP bridge's URL scope: normalising any text either fails or gives a
// URL whose text normalises to itself (the decision holds for what is sent),
// and the scope decides the same on the text and on the parsed form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "context/http_scope.h"

using namespace orvane::context;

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
  (void)url->is_loopback();
  return 0;
}
