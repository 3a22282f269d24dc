#pragma once
#include "runtime/app.h"

namespace orvane {

// The HTTP bridge plugin ("http").
runtime::Plugin http_plugin();
// Plugins of the application itself: no commands, no state; setup reports success.
runtime::Plugin empty_plugin(const char* name);

}  // namespace orvane
