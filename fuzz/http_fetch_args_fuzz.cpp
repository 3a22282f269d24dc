// The HTTP bridge's argument decoding: any JSON arguments of fetch, the body
// reads and the cancels are answered with a value or an error, before any
// connection (nothing here is ever sent).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/http_bridge.h"

using nlohmann::json;
using orvane::http::HttpBridge;
using orvane::http::Reply;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvane::context::HttpCommandScopes scopes("api.example.test");
  static HttpBridge bridge(scopes, std::filesystem::temp_directory_path() / "orvane-fuzz-cookies.txt");
  if (size == 0) return 0;
  static const char* const kCommands[] = {"fetch", "fetch_read_body", "fetch_cancel", "fetch_cancel_body", "nope"};
  const char* command = kCommands[data[0] % 5];
  const json args = json::parse(data + 1, data + size, nullptr, false);
  if (args.is_discarded()) return 0;

  Reply answer;
  bridge.call(command, args, {1}, "main", [&answer](Reply reply) { answer = std::move(reply); });
  if (answer.ok && std::string_view(command) == "fetch") {
    // Registered, never sent: drop it again so the fuzzer's memory stays flat.
    bridge.call("fetch_cancel", json{{"rid", answer.value}}, {2}, "main", [](Reply) {});
  }
  if (bridge.open_exchanges() != 0) __builtin_trap();
  return 0;
}
