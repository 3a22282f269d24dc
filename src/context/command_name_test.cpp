/*
 * Checks which names count as plugin commands, which stay whole as application commands and which
 * malformed plugin names are refused, and that built names parse back into their parts.
 */
#include "context/command_name.h"

#include <gtest/gtest.h>

namespace orvane::context {
namespace {

TEST(CommandName, SplitsPluginCommandsAndRefusesMalformedOnes) {
  struct Case {
    const char* name;
    bool valid;
    std::optional<std::string> plugin;
    std::string command;
  } cases[] = {
      {"plugin:window|set_size", true, "window", "set_size"},
      {"plugin:http|fetch_cancel_body", true, "http", "fetch_cancel_body"},
      {"platform_os", true, std::nullopt, "platform_os"},
      // Only the exact prefix names a plugin; the rest are application names.
      {"Plugin:window|close", true, std::nullopt, "Plugin:window|close"},
      {"plugin", true, std::nullopt, "plugin"},
      {"window|close", true, std::nullopt, "window|close"},
      {"", true, std::nullopt, ""},
      {"plugin:", false, {}, ""},
      {"plugin:x", false, {}, ""},
      {"plugin:|y", false, {}, ""},
      {"plugin:x|", false, {}, ""},
      {"plugin:|", false, {}, ""},
      {"plugin:x|y|z", false, {}, ""},
      {"plugin:x||y", false, {}, ""},
  };
  // Every "plugin:" name without one non-empty plugin and one non-empty command around a single
  // '|' must parse to none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_command_name(c.name);
    // ASSERT ends the whole test at the first case whose validity differs; SCOPED_TRACE names that
    // case.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!parsed) continue;
    EXPECT_EQ(parsed->plugin, c.plugin);
    EXPECT_EQ(parsed->command, c.command);
  }
}

TEST(CommandName, PluginCommandNamesParseBack) {
  // The name built by plugin_command_name must parse back into the same plugin and command.
  const auto parsed = parse_command_name(plugin_command_name("event", "emit_to"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->plugin, "event");
  EXPECT_EQ(parsed->command, "emit_to");
}

}  // namespace
}  // namespace orvane::context
