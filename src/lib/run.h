#pragma once
#include <functional>

#include "runtime/app.h"

namespace orvane {

// Assembles the application (plugins, command dispatcher, setup hook), builds
// the context on its own thread, builds the application and runs its event
// loop. Returns the exit code; start-up failures end the process with 101.
int run();

// The same, letting a caller add to the builder and adjust the context before
// the application is built (test builds only).
int run_with(const std::function<void(runtime::Builder&, context::Context&)>& extend);

}  // namespace orvane
