/*
 * Splits command names sent by pages into plugin and command parts, and builds the
 * "plugin:<plugin>|<command>" form that capability keys use.
 */
#include "context/command_name.h"

namespace orvane::context {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

std::optional<CommandName> parse_command_name(std::string_view name) {
  // A name without the exact, case-sensitive prefix, the empty name included, is an application
  // command kept whole.
  if (!name.starts_with(kPluginPrefix)) return CommandName{std::nullopt, std::string(name)};
  name.remove_prefix(kPluginPrefix.size());
  const auto bar = name.find('|');
  // Splits at the first '|'. It refuses a name with no bar, an empty plugin ("plugin:|y") or an
  // empty command ("plugin:x|").
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  const std::string_view command = name.substr(bar + 1);
  // A second bar, as in "plugin:x||y", refuses the name.
  if (command.find('|') != std::string_view::npos) return std::nullopt;
  return CommandName{std::string(name.substr(0, bar)), std::string(command)};
}

std::string plugin_command_name(std::string_view plugin, std::string_view command) {
  // Joins the parts as given, without checking them.
  return std::string(kPluginPrefix) + std::string(plugin) + "|" + std::string(command);
}

}  // namespace orvane::context
