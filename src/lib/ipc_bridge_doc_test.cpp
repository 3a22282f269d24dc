// docs/ipc_bridge.md is the page authors' list of commands: it names every command
// the shell answers, and the shell answers every command it names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "context/command_name.h"
#include "lib/command_dispatcher.h"
#include "lib/plugins.h"
#include "runtime/core_plugins.h"

namespace orvane {
namespace {

using Names = std::set<std::string>;

// By full name: the application's commands and every plugin's.
Names answered() {
  Names names;
  for (const auto& [name, handler] : application_commands()) names.insert(name);
  std::vector<runtime::Plugin> plugins = runtime::core_plugins();
  for (runtime::Plugin& plugin : application_plugins()) plugins.push_back(std::move(plugin));
  for (const runtime::Plugin& plugin : plugins) {
    for (const auto& [command, handler] : plugin.commands) {
      names.insert(context::plugin_command_name(plugin.name, command));
    }
  }
  return names;
}

// The names between backticks in the first cell of a table row
// ("| `plugin:window\|close`, `hide` | ..."), escaped bars read as bars.
std::vector<std::string> first_cell_names(const std::string& row) {
  std::string cell;
  for (std::size_t i = 1; i < row.size() && row[i] != '|'; ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') ++i;
    cell += row[i];
  }
  std::vector<std::string> names;
  const std::regex quoted("`([^`]+)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

// The doc's command tables: the first cell of a row names commands, each by
// its full name or, after a plugin command, by the part after "|" for another
// command of the same plugin.
Names documented() {
  std::ifstream doc(ORVANE_IPC_BRIDGE_DOC);
  EXPECT_TRUE(doc) << "cannot read " << ORVANE_IPC_BRIDGE_DOC;
  Names names;
  for (std::string line; std::getline(doc, line);) {
    if (!line.starts_with("| `")) continue;
    std::optional<std::string> plugin;
    for (const std::string& name : first_cell_names(line)) {
      const auto parsed = context::parse_command_name(name);
      if (parsed && parsed->plugin) plugin = parsed->plugin;
      names.insert(plugin ? context::plugin_command_name(*plugin, parsed ? parsed->command : name) : name);
    }
  }
  return names;
}

TEST(IpcBridgeDoc, NamesEveryCommandTheShellAnswers) {
  const Names doc = documented();
  for (const std::string& name : answered())
    EXPECT_TRUE(doc.count(name)) << name << " is missing from docs/ipc_bridge.md";
}

TEST(IpcBridgeDoc, EveryCommandItNamesIsAnswered) {
  const Names tables = answered();
  for (const std::string& name : documented()) {
    EXPECT_TRUE(tables.count(name)) << "docs/ipc_bridge.md names " << name << ", which the shell does not answer";
  }
}

}  // namespace
}  // namespace orvane
