#pragma once
#include "runtime/app.h"

namespace orvane {

// The HTTP bridge plugin ("http").
runtime::Plugin http_plugin();
// Every plugin the application registers besides the framework's own.
std::vector<runtime::Plugin> application_plugins();

}  // namespace orvane
