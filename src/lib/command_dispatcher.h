#pragma once
#include "runtime/app.h"

namespace orvane {

// The application's invoke handler: answers the seven application commands;
// false for any other name.
bool command_dispatcher(runtime::App& app, runtime::Invocation& call);

}  // namespace orvane
