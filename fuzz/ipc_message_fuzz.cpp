// The IPC bridge's door: any text a page can post decodes to a call or a
// refusal, and the decoded arguments answer every getter with a value or an
// argument error; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/args.h"
#include "runtime/ipc_message.h"

using namespace orvane::runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string key = "0123456789abcdef0123456789abcdef";
  std::string text(reinterpret_cast<const char*>(data), size);
  // An odd first byte stands for the window's key, so most inputs reach the parser.
  if (size > 0 && (data[0] & 1)) text = key + text.substr(1);

  ipc::Decoded decoded = ipc::decode_message(text, key);
  if (!decoded.call) return 0;
  const Invocation call{"plugin:window|" + decoded.call->command,
                        std::move(decoded.call->args),
                        std::move(decoded.call->bytes),
                        "main",
                        "main",
                        true,
                        Responder([](Answer) {}),
                        {}};
  const Args args(call);
  for (const char* name : {"label", "seconds", "total", "width", "value", "url", "payload", ""}) {
    const auto decode = [&](auto getter) {
      try {
        getter();
      } catch (const ArgError&) {
      }
    };
    decode([&] { args.string(name); });
    decode([&] { args.optional_string(name); });
    decode([&] { args.u32(name); });
    decode([&] { args.optional_u64(name); });
    decode([&] { args.number(name); });
    decode([&] { args.optional_number(name); });
    decode([&] { args.boolean(name); });
    decode([&] { args.optional_boolean(name); });
    decode([&] { describe_json(args.value(name)); });
  }
  // What the shell writes back into the page.
  (void)call.args.dump(-1, ' ', false, json::error_handler_t::replace);
  return 0;
}
