/*
 * Table tests for the pixel checks. Each case decodes an invocation the way a command handler
 * would and compares the argument error text, where an empty string means success. A fixed 1920 by
 * 1080 screen makes the size ranges predictable.
 */
#include "runtime/window_bounds.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/core_plugins.h"

namespace orvane::runtime {
namespace {

// Builds an invocation of `command` with `args` and a responder that drops every answer, so
// decoding can run with no page behind it.
Invocation call(const std::string& command, json args) {
  return Invocation{command, std::move(args), std::nullopt, "main", "main", true, Responder([](Answer) {}), {}};
}

using Decode = std::function<void(const Invocation&)>;

// The error text of decoding, or "" when it succeeds.
std::string error_of(const Invocation& c, const Decode& decode) {
  // Only ArgError is caught; any other exception escapes and fails the test.
  try {
    decode(c);
    return "";
  } catch (const ArgError& e) {
    return e.what();
  }
}

// Chosen so that the expected texts can spell out the 1920 and 1080 maxima.
constexpr ScreenExtent kScreen{1920, 1080};

// Sizes outside the screen or below the smallest window, and positions far
// off, are argument errors decided before any window is touched; physical
// values are judged after the scale.
TEST(WindowBounds, SizesAndPositionsTable) {
  // Width is decoded before height, so a case with both out of range, such as 16384 square,
  // reports only the width.
  const auto set_size = [](double scale) -> Decode {
    return [scale](const Invocation& c) {
      pixels(Args(c), "width", window_width_range(kScreen), scale);
      pixels(Args(c), "height", window_height_range(kScreen), scale);
    };
  };
  const Decode set_position = [](const Invocation& c) {
    pixels(Args(c), "x", kWindowPosition);
    pixels(Args(c), "y", kWindowPosition);
  };
  // Creating a window checks width, height, x and y against the same ranges; an x of 1e9 is
  // reported as `1000000000.0`.
  const Decode created = [](const Invocation& c) { webview_window_config(c, kScreen); };
  // The error names the command without its plugin prefix, so `plugin:window|set_size` is reported
  // as `set_size`.
  const std::string width = "invalid args `width` for command `set_size`: invalid value: ";
  const std::string widths = ", expected a width from 100 to 1920 logical pixels (the screen's width)";
  const std::string heights = ", expected a height from 100 to 1080 logical pixels (the screen's height)";
  const std::string position = ", expected a position from -16384 to 16384 logical pixels";
  struct Case {
    const char* what;
    Invocation call;
    Decode decode;
    std::string error;
  };
  // 1.5 fails only because it is below 100, not because it is fractional. At scale 2, 3840 gives
  // exactly 1920 and passes, while 3842 gives 1921 and fails.
  const std::vector<Case> cases = {
      {"smallest and the screen", call("plugin:window|set_size", {{"width", 100}, {"height", 1080}}), set_size(1), ""},
      {"a pixel below the smallest", call("plugin:window|set_size", {{"width", 99}, {"height", 600}}), set_size(1),
       width + "integer `99`" + widths},
      {"a fraction of a pixel", call("plugin:window|set_size", {{"width", 1.5}, {"height", 600}}), set_size(1),
       width + "floating point `1.5`" + widths},
      {"zero", call("plugin:window|set_size", {{"width", 0}, {"height", 600}}), set_size(1),
       width + "integer `0`" + widths},
      {"negative", call("plugin:window|set_size", {{"width", -800}, {"height", 600}}), set_size(1),
       width + "integer `-800`" + widths},
      {"a pixel wider than the screen", call("plugin:window|set_size", {{"width", 1921}, {"height", 600}}), set_size(1),
       width + "integer `1921`" + widths},
      {"16384 square", call("plugin:window|set_size", {{"width", 16384}, {"height", 16384}}), set_size(1),
       width + "integer `16384`" + widths},
      {"1e308", call("plugin:window|set_size", {{"width", 1e308}, {"height", 600}}), set_size(1),
       width + "floating point `1e+308`" + widths},
      {"height checked against the screen's height", call("plugin:window|set_size", {{"width", 800}, {"height", 1081}}),
       set_size(1), "invalid args `height` for command `set_size`: invalid value: integer `1081`" + heights},
      {"physical within bounds at scale 2", call("plugin:window|set_size", {{"width", 3840}, {"height", 200}}),
       set_size(2), ""},
      {"physical beyond bounds at scale 2", call("plugin:window|set_size", {{"width", 3842}, {"height", 600}}),
       set_size(2), width + "integer `3842`" + widths},
      {"positions either side of the origin", call("plugin:window|set_position", {{"x", -16384}, {"y", 16384}}),
       set_position, ""},
      {"position far off", call("plugin:window|set_position", {{"x", 0}, {"y", -40000}}), set_position,
       "invalid args `y` for command `set_position`: invalid value: integer `-40000`" + position},
      {"new window within bounds",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"width", 224}, {"height", 134}, {"x", -20}}),
       created, ""},
      {"new window 16384 square",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"width", 16384}, {"height", 16384}}), created,
       "invalid args `width` for command `create_webview_window`: invalid value: integer `16384`" + widths},
      {"new window too low",
       call("plugin:webview|create_webview_window", {{"label", "card"}, {"width", 300}, {"height", 20}}), created,
       "invalid args `height` for command `create_webview_window`: invalid value: integer `20`" + heights},
      {"new window far off", call("plugin:webview|create_webview_window", {{"label", "card"}, {"x", 1e9}, {"y", 0}}),
       created,
       "invalid args `x` for command `create_webview_window`: invalid value: floating point `1000000000.0`" + position},
  };
  // The case name is streamed into the failure message so that a failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call, c.decode), c.error) << c.what;
}

// A screen smaller than the smallest window still admits the smallest window.
TEST(WindowBounds, TinyScreenStillAdmitsTheSmallestWindow) {
  const ScreenExtent tiny{40, 30};
  // The width maximum is raised from 40 to kMinWindowSide, and the height minimum stays
  // kMinWindowSide on a 30-pixel-high screen.
  EXPECT_EQ(window_width_range(tiny).max, kMinWindowSide);
  EXPECT_EQ(window_height_range(tiny).min, kMinWindowSide);
}

TEST(WindowBounds, NewWindowKeepsItsDefaultsAndRoundsToWholePixels) {
  const WindowConfig plain =
      webview_window_config(call("plugin:webview|create_webview_window", {{"label", "a"}}), kScreen);
  // A config with no sizes keeps the 800 by 600 defaults and leaves the position unset.
  EXPECT_EQ(plain.width, 800);
  EXPECT_EQ(plain.height, 600);
  EXPECT_FALSE(plain.x.has_value());
  const WindowConfig sized = webview_window_config(
      call("plugin:webview|create_webview_window", {{"label", "a"}, {"width", 359.6}, {"height", 100.2}, {"y", -3.4}}),
      kScreen);
  // lround gives the nearest whole pixel: 359.6 becomes 360, 100.2 becomes 100 and -3.4 becomes
  // -3.
  EXPECT_EQ(sized.width, 360);
  EXPECT_EQ(sized.height, 100);
  EXPECT_EQ(sized.y, -3);
}

}  // namespace
}  // namespace orvane::runtime
