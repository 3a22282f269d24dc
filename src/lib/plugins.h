#pragma once
#include "runtime/app.h"

namespace orvane {

// The application's plugins, in the order they are registered.
runtime::Plugin http_plugin();
runtime::Plugin notification_plugin();
// Plugins of the application itself: no commands, no state; setup reports success.
runtime::Plugin empty_plugin(const char* name);

}  // namespace orvane
