#pragma once
// Command names as pages send them: "plugin:<plugin>|<command>" addresses a
// plugin's command (checked against the capability), any other name an
// application command.
#include <optional>
#include <string>
#include <string_view>

namespace orvane::context {

struct CommandName {
  std::optional<std::string> plugin;  // none: an application command
  std::string command;                // the whole name of an application command
};

// The parts of a command name; none for a "plugin:" name that is not one
// plugin and one command, both non-empty, around one '|'.
std::optional<CommandName> parse_command_name(std::string_view name);

// "plugin:<plugin>|<command>".
std::string plugin_command_name(std::string_view plugin, std::string_view command);

}  // namespace orvane::context
