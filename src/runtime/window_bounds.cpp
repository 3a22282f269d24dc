/*
 * Turns numbers a page sends into whole logical pixels checked against a range, and builds the
 * size ranges from the union of all monitors. Each getter divides a physical value by the scale,
 * has Args report an argument error when the value lies outside the range, and rounds to the
 * nearest whole pixel.
 */
#include "runtime/window_bounds.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>

namespace orvane::runtime {

namespace {

int checked(const Args& args, const char* key, double value, const PixelRange& range, double scale) {
  const double logical = value / scale;
  // The negated test also rejects NaN, which fails both comparisons. Example at scale 2: a width
  // of 3842 becomes 1921, above a 1920 maximum.
  if (!(logical >= range.min && logical <= range.max)) args.invalid_value(key, range.expected);
  return static_cast<int>(std::lround(logical));
}

PixelRange side_range(int screen_side, const char* side) {
  // Keeps the range from being empty on a screen smaller than the smallest window: a 40-pixel-wide
  // screen gives 100 to 100.
  const int max = std::max(kMinWindowSide, screen_side);
  return {static_cast<double>(kMinWindowSide), static_cast<double>(max),
          std::string("a ") + side + " from " + std::to_string(kMinWindowSide) + " to " + std::to_string(max) +
              " logical pixels (the screen's " + side + ")"};
}

}  // namespace

ScreenExtent screen_extent() {
  GdkDisplay* display = gdk_display_get_default();
  GdkRectangle all{0, 0, 0, 0};
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < count; ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    if (i == 0) {
      all = area;
    } else {
      gdk_rectangle_union(&all, &area, &all);
    }
  }
  return {all.width, all.height};
}

PixelRange window_width_range(const ScreenExtent& screen) { return side_range(screen.width, "width"); }
PixelRange window_height_range(const ScreenExtent& screen) { return side_range(screen.height, "height"); }

std::optional<int> optional_pixels(const Args& args, const char* key, const PixelRange& range, double scale) {
  const std::optional<double> value = args.optional_number(key);
  if (!value) return std::nullopt;
  return checked(args, key, *value, range, scale);
}

int pixels(const Args& args, const char* key, const PixelRange& range, double scale) {
  return checked(args, key, args.number(key), range, scale);
}

}  // namespace orvane::runtime
