#pragma once
// What every web view of the application shares: WebKit's web context (one
// data folder, the application's own scheme) and the content rule that keeps
// main frames off the web. Only the runtime's sources include this header, so
// that WebKit's types stay behind the runtime.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "runtime/top_frame_filter.h"

namespace orvane::runtime {

struct WebSession {
  // `cache`: where the content rule is compiled (none: no rule).
  explicit WebSession(const std::optional<std::filesystem::path>& cache) : top_frame_filter(cache) {}

  WebKitWebContext* context = nullptr;
  TopFrameFilter top_frame_filter;
};

}  // namespace orvane::runtime
