#pragma once
// Decoding of one message the page's bridge script posts: the window's key
// followed by the JSON text {"cmd": name, "args": value} or {"cmd": name,
// "bytes": base64}. Any text at all decodes to a call or to a refusal; nothing
// here throws, so no message can end the process.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/invoke.h"

namespace orvane::runtime::ipc {

// Larger messages are refused before they are read. WebKit copies a message
// and makes it UTF-8 on the main thread, which every window shares, at some
// milliseconds per MiB. The application's own calls carry a few KiB at most;
// the largest any command takes is an HTTP bridge request body, whose bytes
// travel as JSON numbers: 1 MiB of text carries a body of 256 KiB or more,
// far more than the service's JSON requests.
inline constexpr std::size_t kMaxMessageBytes = 1u << 20;

// Copying and printing a JSON value recurse once per level: arguments nested
// deeper than this are refused, so no message can exhaust the main thread's stack.
inline constexpr int kMaxNesting = 128;

inline constexpr const char* kRefusedSender =
    "IPC call refused: it did not come from the top frame of the application's page";

struct DecodedCall {
  std::string command;
  json args = json::object();
  std::optional<std::string> bytes;
};

// The call, or the refusal text ("IPC call refused: ...").
struct Decoded {
  std::optional<DecodedCall> call;
  std::string refusal;
};

// Checks, cheapest first: the size, the key (compared in constant time), then
// the JSON text and its shape.
Decoded decode_message(std::string_view text, std::string_view key);

// The refusal of a message larger than kMaxMessageBytes.
std::string too_large_refusal();

}  // namespace orvane::runtime::ipc
