#pragma once
// The commands the application and each plugin answer, kept by name in one
// table each, so that what the shell answers can be read (and held to the
// bridge's documentation) in one place.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "runtime/invoke.h"

namespace orvane::runtime {

class App;

// Answers the call through its responder, at once or later; throws for
// argument errors and other failures (the framework answers those).
using CommandHandler = std::function<void(App&, Invocation&)>;
using CommandTable = std::map<std::string, CommandHandler, std::less<>>;

// Runs the handler of `command`; false when the table has none.
bool run_command(const CommandTable& table, std::string_view command, App& app, Invocation& call);

}  // namespace orvane::runtime
