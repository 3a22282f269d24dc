#pragma once
// The framework's own plugins: "window", "webview", "app" and "event".
#include <vector>

#include "runtime/app.h"

namespace orvane::runtime {

std::vector<Plugin> core_plugins();

// Window labels: letters, digits, '-', '/', ':' and '_'.
bool valid_window_label(std::string_view label);

}  // namespace orvane::runtime
