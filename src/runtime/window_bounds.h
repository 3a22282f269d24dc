#pragma once
// Bounds of the window sizes and positions a page may ask for. A window larger
// than the screen stalls the web process and the X server for many seconds
// and is never shown whole, and a window a few pixels wide cannot be used or
// even found; such requests are refused with an argument error before GTK
// sees them, so a size that is accepted is the size the window takes.
#include <optional>
#include <string>

#include "runtime/args.h"

namespace orvane::runtime {

struct PixelRange {
  double min, max;       // logical pixels
  std::string expected;  // what the argument error says is accepted
};

// The smallest width and height of a window, in logical pixels.
inline constexpr int kMinWindowSide = 100;

// The extent of the screen (all monitors together) in logical pixels.
struct ScreenExtent {
  int width, height;
};
ScreenExtent screen_extent();

// Widths from kMinWindowSide to the screen's width; heights likewise.
PixelRange window_width_range(const ScreenExtent& screen);
PixelRange window_height_range(const ScreenExtent& screen);

inline const PixelRange kWindowPosition{-16384, 16384, "a position from -16384 to 16384 logical pixels"};

// The number under `key` in whole logical pixels (a physical value is divided
// by `scale`); none when absent or null. An argument error when it lies
// outside `range`.
std::optional<int> optional_pixels(const Args& args, const char* key, const PixelRange& range, double scale = 1);
int pixels(const Args& args, const char* key, const PixelRange& range, double scale = 1);

}  // namespace orvane::runtime
