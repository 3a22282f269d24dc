/*
 * Checks the argument decoder against a table of calls. Each call is run through a decoding lambda
 * and compared on the exact ArgError text it throws, or "" when decoding succeeds. A second test
 * holds Responder to its one-answer rule: copies share one slot, the first answer wins, and a slot
 * dropped without any answer delivers an error instead.
 */
#include "runtime/args.h"

#include <gtest/gtest.h>

#include <functional>

using orvane::runtime::Answer;
using orvane::runtime::ArgError;
using orvane::runtime::Args;
using orvane::runtime::Invocation;
using orvane::runtime::json;
using orvane::runtime::Responder;

namespace {

Invocation call(const std::string& command, json args) {
  // A call from the "main" window with no bytes payload, local set and no scope ids; its responder
  // throws every answer away, including the fallback error it gives when dropped unanswered.
  return Invocation{command, std::move(args), std::nullopt, "main", "main", true, Responder([](Answer) {}), {}};
}

// The error text of decoding, or "" when it succeeds.
std::string error_of(const Invocation& c, const std::function<void(const Args&)>& decode) {
  // Only ArgError is caught: any other exception escapes and fails the test rather than reading as
  // an error text.
  try {
    decode(Args(c));
    return "";
  } catch (const ArgError& e) {
    return e.what();
  }
}

}  // namespace

TEST(Args, DecodingTable) {
  const auto seconds = [](const Args& a) { a.u32("seconds"); };
  const auto label = [](const Args& a) {
    a.u32("seconds");
    a.optional_string("label");
  };
  const auto token = [](const Args& a) { a.string("token"); };
  const auto download = [](const Args& a) {
    a.string("url");
    a.optional_u64("total");
  };
  // Every failure text starts with the key and the command name, then the reason.
  const std::string prefix_seconds = "invalid args `seconds` for command `island_start`: ";
  struct Case {
    const char* what;
    Invocation call;
    std::function<void(const Args&)> decode;
    std::string error;
  };
  // An array of arguments and a key in another letter case both read as a missing key. The u32
  // bounds are 0 and 4294967295, so -1 and 2^32 are refused as values, while 25.0 is refused as a
  // type although it is whole. update_download decodes url before total, so with url absent the
  // error names url. "plugin:window|set_size" appears as `set_size` in the text.
  const std::vector<Case> cases = {
      {"u32 present", call("island_start", {{"seconds", 5}}), seconds, ""},
      {"u32 at its largest", call("island_start", {{"seconds", 4294967295u}}), seconds, ""},
      {"missing key", call("island_start", json::object()), seconds,
       prefix_seconds + "command island_start missing required key seconds"},
      {"not an object", call("island_start", json::array({5})), seconds,
       prefix_seconds + "command island_start missing required key seconds"},
      {"key in another letter case", call("island_start", {{"Seconds", 5}}), seconds,
       prefix_seconds + "command island_start missing required key seconds"},
      {"negative", call("island_start", {{"seconds", -1}}), seconds,
       prefix_seconds + "invalid value: integer `-1`, expected u32"},
      {"2^32", call("island_start", {{"seconds", 4294967296ull}}), seconds,
       prefix_seconds + "invalid value: integer `4294967296`, expected u32"},
      {"25.0", call("island_start", {{"seconds", 25.0}}), seconds,
       prefix_seconds + "invalid type: floating point `25.0`, expected u32"},
      {"string for integer", call("island_start", {{"seconds", "5"}}), seconds,
       prefix_seconds + "invalid type: string \"5\", expected u32"},
      {"null for required", call("island_start", {{"seconds", nullptr}}), seconds,
       prefix_seconds + "invalid type: null, expected u32"},
      {"optional null", call("island_start", {{"seconds", 5}, {"label", nullptr}}), label, ""},
      {"optional absent", call("island_start", {{"seconds", 5}}), label, ""},
      {"optional wrong type", call("island_start", {{"seconds", 5}, {"label", 7}}), label,
       "invalid args `label` for command `island_start`: invalid type: integer `7`, expected a string"},
      {"string wrong type", call("widget_token_write", {{"token", 5}}), token,
       "invalid args `token` for command `widget_token_write`: invalid type: integer `5`, expected a string"},
      {"bytes payload",
       [] {
         // The arguments are an empty object here, yet the error names the bytes payload: a set
         // bytes field is reported before the key is looked for.
         auto c = call("widget_token_write", json::object());
         c.bytes = "raw";
         return c;
       }(),
       token,
       "invalid args `token` for command `widget_token_write`: command widget_token_write expected a value for key "
       "token but the IPC call used a bytes payload"},
      {"u64 null", call("update_download", {{"url", "https://x/y"}, {"total", nullptr}}), download, ""},
      {"u64 missing url first", call("update_download", {{"total", nullptr}}), download,
       "invalid args `url` for command `update_download`: command update_download missing required key url"},
      {"u64 negative", call("update_download", {{"url", "u"}, {"total", -1}}), download,
       "invalid args `total` for command `update_download`: invalid value: integer `-1`, expected u64"},
      {"u64 fraction", call("update_download", {{"url", "u"}, {"total", 1.5}}), download,
       "invalid args `total` for command `update_download`: invalid type: floating point `1.5`, expected u64"},
      {"plugin command named without its plugin", call("plugin:window|set_size", {{"width", true}}),
       [](const Args& a) { a.number("width"); },
       "invalid args `width` for command `set_size`: invalid type: boolean `true`, expected f64"},
  };
  // c.what names the failing row, since every row shares this one assertion.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call, c.decode), c.error) << c.what;
}

TEST(Responder, AnswersExactlyOnceEvenWhenDropped) {
  std::vector<Answer> answers;
  {
    Responder responder([&](Answer a) { answers.push_back(a); });
    // The copy shares this responder's slot, so copy.resolve takes the one answer and the later
    // reject is ignored; leaving the block destroys the slot, whose fallback answer is ignored
    // too.
    Responder copy = responder;
    copy.resolve("first");
    responder.reject("second");
  }
  {
    // Never answered: destroying its slot delivers ok false with "the command ended without an
    // answer", the second entry.
    Responder forgotten([&](Answer a) { answers.push_back(a); });
  }
  // Two entries, one per slot, however many answers were tried.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].value, "first");
  EXPECT_FALSE(answers[1].ok);
  EXPECT_FALSE(answers[1].error.empty());
}
