#pragma once
#include "runtime/app.h"

namespace orvane {

// The application's own commands (names without the "plugin:" prefix).
const runtime::CommandTable& application_commands();

// The application's invoke handler: answers the commands of the table; false
// for any other name.
bool command_dispatcher(runtime::App& app, runtime::Invocation& call);

}  // namespace orvane
