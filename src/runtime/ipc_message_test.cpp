/*
 * Tests that decode_message turns any text into either a call or a refusal text, covering the key
 * prefix, the size limit, invalid JSON, the message's shape and the nesting limit. outcome
 * flattens each result into one string, so every case compares against a single expected text.
 */
#include "runtime/ipc_message.h"

#include <gtest/gtest.h>

using orvane::runtime::json;
using namespace orvane::runtime::ipc;

namespace {

// 32 characters, so decode_message compares a message's first 32 characters with it and parses
// only the rest as JSON.
const std::string kKey = "0123456789abcdef0123456789abcdef";

// A refusal yields its text; a call yields the command, a space and the compact args, then a space
// and the decoded bytes when present. For example, bytes "aGk=" turn into "upload {} hi".
std::string outcome(const std::string& text) {
  const Decoded decoded = decode_message(text, kKey);
  if (!decoded.call) return decoded.refusal;
  return decoded.call->command + " " + decoded.call->args.dump() +
         (decoded.call->bytes ? " " + *decoded.call->bytes : "");
}

}  // namespace

// Whatever a page posts, decoding answers a call or a refusal and never throws.
TEST(IpcMessage, EveryTextIsACallOrARefusal) {
  const std::string sender = kRefusedSender;
  const std::string invalid = "IPC call refused: the message is not valid JSON text";
  // 200 levels, well past kMaxNesting's 128, placed as the args value in the nesting case.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // Empty or 31-character texts fail the key check on length alone. The last case exceeds
  // kMaxMessageBytes by the key's 32 characters, so it is refused on size before the key is looked
  // at.
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {kKey + R"({"cmd":"platform_os","args":{"a":[1,"x"]}})", R"(platform_os {"a":[1,"x"]})"},
      {kKey + R"({"cmd":"platform_os"})", "platform_os {}"},
      {kKey + R"({"cmd":"upload","bytes":"aGk="})", "upload {} hi"},
      {"", sender},
      {R"({"cmd":"platform_os","args":{}})", sender},
      {"0123456789abcdef0123456789abcdeX"
       R"({"cmd":"platform_os"})",
       sender},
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
      {kKey + std::string(kMaxMessageBytes, ' '), "IPC call refused: the message is larger than 1 MiB"},
  };
  // Only the first 80 characters are printed on failure, which keeps the 1 MiB case readable.
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.text), c.want) << c.text.substr(0, 80);
  }
}

// The limit counts the levels of the arguments themselves: the arguments value
// is the first level, the message around it is not counted.
TEST(IpcMessage, NestingLimitCountsTheArgumentsLevels) {
  // Builds a message whose args value wraps the number 1 in the given count of openers. The
  // enclosing message object is not counted toward the limit, so exactly kMaxNesting levels pass
  // and one more is refused.
  const auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string value;
    for (int i = 0; i < levels; ++i) value += open;
    value += "1";
    for (int i = 0; i < levels; ++i) value += close;
    return kKey + R"({"cmd":"platform_os","args":)" + value + "}";
  };
  const std::string refusal =
      "IPC call refused: the arguments nest deeper than " + std::to_string(kMaxNesting) + " levels";
  // Both arrays and objects are tried, since the parse callback checks object and array starts
  // alike.
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{R"({"a":)", "}"}}) {
    EXPECT_TRUE(decode_message(nested(kMaxNesting, open, close), kKey).call) << open;
    EXPECT_EQ(decode_message(nested(kMaxNesting + 1, open, close), kKey).refusal, refusal) << open;
  }
}
