/*
 * Finds a command's handler by exact name and runs it, or reports false when the table has none.
 */
#include "runtime/command_table.h"

namespace orvane::runtime {

bool run_command(const CommandTable& table, std::string_view command, App& app, Invocation& call) {
  const auto entry = table.find(command);
  if (entry == table.end()) return false;
  entry->second(app, call);
  return true;
}

}  // namespace orvane::runtime
