#pragma once
// The rendering path applied to a web view (the WebKit side of
// rendering_path.h, for the runtime's own sources).
#include <webkit2/webkit2.h>

#include "runtime/rendering_path.h"

namespace orvane::runtime {

// Applies the path to a web view's settings.
void apply_rendering_path(RenderingPath path, WebKitSettings* settings);

}  // namespace orvane::runtime
