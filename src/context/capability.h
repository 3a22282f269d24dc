// Permission manifests and the resolved window capability: which plugin
// commands the application's windows may call. Built once, read-only after.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::context {

// One plugin's permissions: "allow-<command>" and "deny-<command>" for each of
// its commands, and a "default" set naming member permissions.
struct PermissionManifest {
  std::string name;                      // "core:window", "http", ...
  std::vector<std::string> commands;     // in name order
  std::vector<std::string> default_set;  // member permission identifiers, in set order

  std::size_t permission_count() const { return commands.size() * 2; }
};

enum class ExecutionContext { local, remote };

struct CommandKey {
  std::string name;  // "plugin:<plugin>|<command>"
  ExecutionContext context = ExecutionContext::local;
  auto operator<=>(const CommandKey&) const = default;
};

// One grant of a command.
struct ResolvedCommand {
  std::optional<std::uint64_t> scope_id;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

// The answer of the run-time check for one plugin-command call.
struct CheckResult {
  bool admitted = false;
  std::vector<std::uint64_t> scope_ids;  // of the matching entries (HTTP bridge only)
  std::string error;                     // the refusal text when not admitted
};

// The plugin name of a manifest in command names: "core:window" -> "window".
std::string plugin_of_manifest(std::string_view manifest_name);

// Whole-text glob match: '*' any run of characters, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);

class Capability {
 public:
  // The application's capability, resolved on first use.
  static const Capability& instance();

  const std::vector<PermissionManifest>& manifests() const { return manifests_; }
  const std::map<CommandKey, std::vector<ResolvedCommand>>& allowed() const { return allowed_; }
  std::size_t entry_count() const;

  // The check made before a plugin command runs. `is_local`: the calling page
  // was served by the application itself.
  CheckResult check(std::string_view full_name, std::string_view window_label, std::string_view webview_label,
                    bool is_local) const;

 private:
  Capability();

  std::vector<PermissionManifest> manifests_;
  std::map<CommandKey, std::vector<ResolvedCommand>> allowed_;
};

}  // namespace orvane::context
