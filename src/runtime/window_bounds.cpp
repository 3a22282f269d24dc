#include "runtime/window_bounds.h"

#include <cmath>

namespace orvane::runtime {

namespace {

int checked(const Args& args, const char* key, double value, const PixelRange& range, double scale) {
  const double logical = value / scale;
  if (!(logical >= range.min && logical <= range.max)) args.invalid_value(key, range.expected);
  return static_cast<int>(std::lround(logical));
}

}  // namespace

std::optional<int> optional_pixels(const Args& args, const char* key, const PixelRange& range, double scale) {
  const std::optional<double> value = args.optional_number(key);
  if (!value) return std::nullopt;
  return checked(args, key, *value, range, scale);
}

int pixels(const Args& args, const char* key, const PixelRange& range, double scale) {
  return checked(args, key, args.number(key), range, scale);
}

}  // namespace orvane::runtime
