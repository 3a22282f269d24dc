#include "runtime/ipc_message.h"

#include <gtest/gtest.h>

using orvane::runtime::json;
using namespace orvane::runtime::ipc;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

std::string outcome(const std::string& text) {
  const Decoded decoded = decode_message(text, kKey);
  if (!decoded.call) return decoded.refusal;
  return decoded.call->command + " " + decoded.call->args.dump() + (decoded.call->bytes ? " " + *decoded.call->bytes : "");
}

}  // namespace

// Whatever a page posts, decoding answers a call or a refusal and never throws.
TEST(IpcMessage, EveryTextIsACallOrARefusal) {
  const std::string sender = kRefusedSender;
  const std::string invalid = "IPC call refused: the message is not valid JSON text";
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {kKey + R"({"cmd":"platform_os","args":{"a":[1,"x"]}})", R"(platform_os {"a":[1,"x"]})"},
      {kKey + R"({"cmd":"platform_os"})", "platform_os {}"},
      {kKey + R"({"cmd":"upload","bytes":"aGk="})", "upload {} hi"},
      {"", sender},
      {R"({"cmd":"platform_os","args":{}})", sender},
      {"0123456789abcdef0123456789abcdeX" R"({"cmd":"platform_os"})", sender},
      {kKey.substr(0, 31), sender},
      {kKey + R"({"n":1e400})", "IPC call refused: a number in the arguments is out of range"},
      {kKey + R"({"cmd":"x","args":{"n":-1e400}})", "IPC call refused: a number in the arguments is out of range"},
      {kKey + "{\"cmd\":\"x\",\"args\":\"\xff\xfe\"}", invalid},
      {kKey + "{\"cmd\":\"x\",\"args\":\"\xed\xa0\x80\"}", invalid},
      {kKey + R"({"cmd":"x","args":"a\ud800"})",
       "IPC call refused: a text in the arguments holds a lone UTF-16 surrogate, which is not valid Unicode"},
      {kKey + "not json", invalid},
      {kKey + "", invalid},
      {kKey + "[1,2]", "IPC call refused: the message is not a JSON object"},
      {kKey + "5", "IPC call refused: the message is not a JSON object"},
      {kKey + R"({"cmd":5})", "IPC call refused: no command name"},
      {kKey + R"({"cmd":"x","args":)" + deep + "}", "IPC call refused: the arguments nest deeper than 128 levels"},
      {kKey + std::string(kMaxMessageBytes, ' '), "IPC call refused: the message is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.text), c.want) << c.text.substr(0, 80);
  }
}
