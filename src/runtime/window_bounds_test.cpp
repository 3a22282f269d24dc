#include "runtime/window_bounds.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/core_plugins.h"

namespace orvane::runtime {
namespace {

Invocation call(const std::string& command, json args) {
  return Invocation{command, std::move(args), std::nullopt, "main", "main", true, Responder([](Answer) {}), {}};
}

using Decode = std::function<void(const Invocation&)>;

// The error text of decoding, or "" when it succeeds.
std::string error_of(const Invocation& c, const Decode& decode) {
  try {
    decode(c);
    return "";
  } catch (const ArgError& e) {
    return e.what();
  }
}

// Sizes and positions outside the bounds are argument errors, decided before
// any window is touched; physical values are judged after the scale.
TEST(WindowBounds, SizesAndPositionsTable) {
  const auto set_size = [](double scale) -> Decode {
    return [scale](const Invocation& c) {
      pixels(Args(c), "width", kWindowSize, scale);
      pixels(Args(c), "height", kWindowSize, scale);
    };
  };
  const Decode set_position = [](const Invocation& c) {
    pixels(Args(c), "x", kWindowPosition);
    pixels(Args(c), "y", kWindowPosition);
  };
  const Decode created = [](const Invocation& c) { webview_window_config(c); };
  const std::string width = "invalid args `width` for command `set_size`: invalid value: ";
  const std::string size = ", expected a size from 1 to 16384 logical pixels";
  const std::string position = ", expected a position from -16384 to 16384 logical pixels";
  struct Case {
    const char* what;
    Invocation call;
    Decode decode;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"smallest and largest", call("plugin:window|set_size", {{"width", 1}, {"height", 16384}}), set_size(1), ""},
      {"zero", call("plugin:window|set_size", {{"width", 0}, {"height", 600}}), set_size(1),
       width + "integer `0`" + size},
      {"negative", call("plugin:window|set_size", {{"width", -800}, {"height", 600}}), set_size(1),
       width + "integer `-800`" + size},
      {"just too large", call("plugin:window|set_size", {{"width", 16385}, {"height", 600}}), set_size(1),
       width + "integer `16385`" + size},
      {"1e308", call("plugin:window|set_size", {{"width", 1e308}, {"height", 600}}), set_size(1),
       width + "floating point `1e+308`" + size},
      {"height checked too", call("plugin:window|set_size", {{"width", 800}, {"height", 40000}}), set_size(1),
       "invalid args `height` for command `set_size`: invalid value: integer `40000`" + size},
      {"physical within bounds at scale 2", call("plugin:window|set_size", {{"width", 32768}, {"height", 2}}),
       set_size(2), ""},
      {"physical beyond bounds at scale 2", call("plugin:window|set_size", {{"width", 32770}, {"height", 600}}),
       set_size(2), width + "integer `32770`" + size},
      {"positions either side of the origin", call("plugin:window|set_position", {{"x", -16384}, {"y", 16384}}),
       set_position, ""},
      {"position far off", call("plugin:window|set_position", {{"x", 0}, {"y", -40000}}), set_position,
       "invalid args `y` for command `set_position`: invalid value: integer `-40000`" + position},
      {"new window within bounds",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"width", 360}, {"height", 220}, {"x", -20}}),
       created, ""},
      {"new window of width 1e308",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"width", 1e308}}), created,
       "invalid args `width` for command `create_webview_window`: invalid value: floating point `1e+308`" + size},
      {"new window far off",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"x", 1e9}, {"y", 0}}), created,
       "invalid args `x` for command `create_webview_window`: invalid value: floating point `1000000000.0`" +
           position},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call, c.decode), c.error) << c.what;
}

TEST(WindowBounds, NewWindowKeepsItsDefaultsAndRoundsToWholePixels) {
  const WindowConfig plain = webview_window_config(call("plugin:webview|create_webview_window", {{"label", "a"}}));
  EXPECT_EQ(plain.width, 800);
  EXPECT_EQ(plain.height, 600);
  EXPECT_FALSE(plain.x.has_value());
  const WindowConfig sized = webview_window_config(
      call("plugin:webview|create_webview_window", {{"label", "a"}, {"width", 359.6}, {"height", 1.2}, {"y", -3.4}}));
  EXPECT_EQ(sized.width, 360);
  EXPECT_EQ(sized.height, 1);
  EXPECT_EQ(sized.y, -3);
}

}  // namespace
}  // namespace orvane::runtime
