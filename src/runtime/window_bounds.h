#pragma once
// Bounds of the window sizes and positions a page may ask for. A window far
// larger than any screen stalls the web process and the X server, and GTK
// turns absurd values into an invisible window; such requests are refused
// with an argument error before GTK sees them.
#include <optional>

#include "runtime/args.h"

namespace orvane::runtime {

struct PixelRange {
  double min, max;        // logical pixels
  const char* expected;   // what the argument error says is accepted
};

inline constexpr PixelRange kWindowSize{1, 16384, "a size from 1 to 16384 logical pixels"};
inline constexpr PixelRange kWindowPosition{-16384, 16384, "a position from -16384 to 16384 logical pixels"};

// The number under `key` in whole logical pixels (a physical value is divided
// by `scale`); none when absent or null. An argument error when it lies
// outside `range`.
std::optional<int> optional_pixels(const Args& args, const char* key, const PixelRange& range, double scale = 1);
int pixels(const Args& args, const char* key, const PixelRange& range, double scale = 1);

}  // namespace orvane::runtime
