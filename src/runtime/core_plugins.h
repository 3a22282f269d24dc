#pragma once
// The framework's own plugins: "window", "webview", "app" and "event".
#include <vector>

#include "runtime/app.h"
#include "runtime/window_bounds.h"

namespace orvane::runtime {

std::vector<Plugin> core_plugins();

// The settings of a window that create_webview_window asks for, on a screen of
// this extent. Throws ArgError for arguments of the wrong type or out of bounds.
WindowConfig webview_window_config(const Invocation& call, const ScreenExtent& screen);

// Window labels: letters, digits, '-', '/', ':' and '_'.
bool valid_window_label(std::string_view label);

}  // namespace orvane::runtime
