/*
 * Builds each plugin's fixed permission manifest, resolves the application's grants into a table
 * of allowed commands, and answers the run-time check against that table. The constructor expands
 * every grant, following "default" sets down to single allow- permissions. For each expanded
 * command it files one ResolvedCommand under the full "plugin:<plugin>|<command>" name in the
 * local context. check looks the called name up and admits it when the caller's window label
 * matches a pattern of any entry, gathering the scope ids of every matching entry. The single
 * instance is built on first use and only read afterwards.
 */
#include "capability.h"

#include <algorithm>
#include <stdexcept>

#include "context/command_name.h"

namespace orvane::context {
namespace {

using Strings = std::vector<std::string>;

// The permission identifier of a command is "allow-" plus the name with '_' turned into '-', so
// "set_focus" gives "allow-set-focus". The replacement starts past the six-character prefix.
std::string allow(std::string_view command) {
  std::string id = "allow-" + std::string(command);
  std::replace(id.begin() + 6, id.end(), '_', '-');
  return id;
}

// Identifiers in the order of the given list; manifests use this as their default set.
Strings allow_all(const Strings& commands) {
  Strings ids;
  for (const auto& command : commands) ids.push_back(allow(command));
  return ids;
}

// Our framework's own version query in the "app" plugin.
constexpr const char* kToolkitVersion = "toolkit_version";

// Each manifest's commands are its default commands plus any extra ones, sorted by name. Its
// default set allows only the default commands, in the order written. The "core" manifest has no
// commands of its own; its default set names the other core manifests' default sets.
std::vector<PermissionManifest> build_manifests() {
  const Strings window_commands = {"activity_name",
                                   "available_monitors",
                                   "center",
                                   "close",
                                   "create",
                                   "current_monitor",
                                   "cursor_position",
                                   "destroy",
                                   "get_all_windows",
                                   "hide",
                                   "inner_position",
                                   "inner_size",
                                   "internal_toggle_maximize",
                                   "is_always_on_top",
                                   "is_closable",
                                   "is_decorated",
                                   "is_enabled",
                                   "is_focused",
                                   "is_fullscreen",
                                   "is_maximizable",
                                   "is_maximized",
                                   "is_minimizable",
                                   "is_minimized",
                                   "is_resizable",
                                   "is_visible",
                                   "maximize",
                                   "minimize",
                                   "monitor_from_point",
                                   "outer_position",
                                   "outer_size",
                                   "primary_monitor",
                                   "request_user_attention",
                                   "scale_factor",
                                   "scene_identifier",
                                   "set_always_on_bottom",
                                   "set_always_on_top",
                                   "set_background_color",
                                   "set_badge_count",
                                   "set_badge_label",
                                   "set_closable",
                                   "set_content_protected",
                                   "set_cursor_grab",
                                   "set_cursor_icon",
                                   "set_cursor_position",
                                   "set_cursor_visible",
                                   "set_decorations",
                                   "set_effects",
                                   "set_enabled",
                                   "set_focus",
                                   "set_focusable",
                                   "set_fullscreen",
                                   "set_fullscreen_on_monitor",
                                   "set_icon",
                                   "set_ignore_cursor_events",
                                   "set_max_size",
                                   "set_maximizable",
                                   "set_min_size",
                                   "set_minimizable",
                                   "set_overlay_icon",
                                   "set_position",
                                   "set_progress_bar",
                                   "set_resizable",
                                   "set_shadow",
                                   "set_simple_fullscreen",
                                   "set_size",
                                   "set_size_constraints",
                                   "set_skip_taskbar",
                                   "set_theme",
                                   "set_title",
                                   "set_title_bar_style",
                                   "set_visible_on_all_workspaces",
                                   "show",
                                   "start_dragging",
                                   "start_resize_dragging",
                                   "theme",
                                   "title",
                                   "toggle_maximize",
                                   "unmaximize",
                                   "unminimize"};
  // The window commands reached through core:window:default; every one is also in window_commands.
  const Strings window_default = {"get_all_windows",    "scale_factor",
                                  "inner_position",     "outer_position",
                                  "inner_size",         "outer_size",
                                  "is_fullscreen",      "is_minimized",
                                  "is_maximized",       "is_focused",
                                  "is_decorated",       "is_resizable",
                                  "is_maximizable",     "is_minimizable",
                                  "is_closable",        "is_visible",
                                  "is_enabled",         "title",
                                  "current_monitor",    "primary_monitor",
                                  "monitor_from_point", "available_monitors",
                                  "cursor_position",    "theme",
                                  "is_always_on_top",   "activity_name",
                                  "scene_identifier",   "internal_toggle_maximize"};
  // The menu, tray and notification lists serve both as the whole command list and as the default
  // set of their manifests, so a default grant admits all of their commands.
  const Strings menu_default = {"new",
                                "append",
                                "prepend",
                                "insert",
                                "remove",
                                "remove_at",
                                "items",
                                "get",
                                "popup",
                                "create_default",
                                "set_as_app_menu",
                                "set_as_window_menu",
                                "text",
                                "set_text",
                                "is_enabled",
                                "set_enabled",
                                "set_accelerator",
                                "set_as_windows_menu_for_nsapp",
                                "set_as_help_menu_for_nsapp",
                                "is_checked",
                                "set_checked",
                                "set_icon"};
  const Strings tray_default = {"new",
                                "get_by_id",
                                "remove_by_id",
                                "set_icon",
                                "set_menu",
                                "set_tooltip",
                                "set_title",
                                "set_visible",
                                "set_temp_dir_path",
                                "set_icon_as_template",
                                "set_icon_with_as_template",
                                "set_show_menu_on_left_click"};
  const Strings notification_default = {"is_permission_granted",
                                        "request_permission",
                                        "notify",
                                        "register_action_types",
                                        "register_listener",
                                        "remove_listener",
                                        "cancel",
                                        "get_pending",
                                        "remove_active",
                                        "get_active",
                                        "check_permissions",
                                        "show",
                                        "batch",
                                        "list_channels",
                                        "delete_channel",
                                        "create_channel",
                                        "permission_state"};

  // Takes its argument by value, so the caller's list keeps its written order for the default set.
  auto sorted = [](Strings commands) {
    std::sort(commands.begin(), commands.end());
    return commands;
  };
  // Commands in `extra` become permissions of the manifest but never join its default set, so only
  // a grant naming one of them admits it.
  auto manifest = [&](std::string name, const Strings& default_commands, Strings extra = {}) {
    Strings commands = default_commands;
    commands.insert(commands.end(), extra.begin(), extra.end());
    // The default set is built from the unsorted list, so the http scope numbering follows the
    // list as written.
    return PermissionManifest{std::move(name), sorted(commands), allow_all(default_commands)};
  };

  std::vector<PermissionManifest> manifests;
  // expand splits each member "core:<plugin>:default" at its last ':' into manifest
  // "core:<plugin>" and permission "default".
  manifests.push_back(
      {"core",
       {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
        "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}});
  // Only the first list is in the default set: core:app:default admits "version" but not "exit" or
  // "app_hide".
  manifests.push_back(manifest("core:app",
                               {"version", "name", kToolkitVersion, "identifier", "bundle_type", "register_listener",
                                "remove_listener", "supports_multiple_windows"},
                               {"app_hide", "app_show", "default_window_icon", "exit", "fetch_data_store_identifiers",
                                "remove_data_store", "set_app_theme", "set_dock_visibility"}));
  manifests.push_back(manifest("core:event", {"listen", "unlisten", "emit", "emit_to"}));
  manifests.push_back(manifest("core:image", {"new", "from_bytes", "from_path", "rgba", "size"}));
  manifests.push_back(manifest("core:menu", menu_default));
  manifests.push_back(manifest("core:path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
                                             "basename", "is_absolute"}));
  manifests.push_back(manifest("core:resources", {"close"}));
  manifests.push_back(manifest("core:tray", tray_default));
  // create_webview_window is one of the extras; it is admitted only because a separate grant names
  // it.
  manifests.push_back(
      manifest("core:webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
               {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
                "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
                "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}));
  // Built without manifest(): window_commands already holds every window command, including all of
  // window_default, and nothing here sorts it, so it must stay in name order as written.
  manifests.push_back({"core:window", window_commands, allow_all(window_default)});
  // All five http commands form the default set, so the scoped grant numbers them in this order,
  // from fetch as 1 to fetch_cancel_body as 5.
  manifests.push_back(
      manifest("http", {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}));
  // No grant in capability_grants reaches the log manifest, so "plugin:log|log" is refused.
  manifests.push_back(manifest("log", {"log"}));
  manifests.push_back(manifest("notification", notification_default));
  return manifests;
}

// A grant of the capability: a permission or set, optionally carrying a scope.
struct Grant {
  // The name of the manifest that holds the permission, as in "core:window" or "http".
  std::string manifest;
  // Either "default" or an identifier built by allow().
  std::string permission;
  // When set, each command that this grant expands to gets its own scope id.
  bool scoped = false;
};

// Grants are applied in this order, which fixes both the order of entries under each key and the
// scope numbering.
std::vector<Grant> capability_grants() {
  // http is the only scoped grant, so only its five commands get scope ids.
  std::vector<Grant> grants = {{"core", "default"}, {"http", "default", true}, {"notification", "default"}};
  // inner_size, is_always_on_top, is_maximized and scale_factor are also in the window default
  // set, so each of these ends up with two entries.
  for (const char* command :
       {"center", "close", "hide", "minimize", "set_always_on_top", "set_focus", "set_position", "set_size", "show",
        "start_dragging", "toggle_maximize", "inner_size", "is_always_on_top", "is_maximized", "scale_factor"})
    grants.push_back({"core:window", allow(command)});
  // All four event commands are already reached through core:default, so these grants give each a
  // second entry. With the four window duplicates, the table has 8 more entries than keys.
  for (const char* command : {"listen", "unlisten", "emit", "emit_to"})
    grants.push_back({"core:event", allow(command)});
  // The only webview command granted beyond the webview default set.
  grants.push_back({"core:webview", allow("create_webview_window")});
  return grants;
}

// Exact name search; an unknown name throws logic_error, which escapes from the first
// Capability::instance() call.
const PermissionManifest& find_manifest(const std::vector<PermissionManifest>& manifests, std::string_view name) {
  for (const auto& m : manifests)
    if (m.name == name) return m;
  throw std::logic_error("unknown permission manifest " + std::string(name));
}

// Calls `on_command(manifest, command)` for each command the permission allows,
// expanding sets to their members.
template <typename F>
void expand(const std::vector<PermissionManifest>& manifests, const std::string& manifest_name,
            const std::string& permission, F&& on_command) {
  // Recursion ends after two levels with these tables: core's default set names other default
  // sets, and their members are all allow- identifiers.
  const PermissionManifest& m = find_manifest(manifests, manifest_name);
  if (permission == "default") {
    for (const auto& member : m.default_set) {
      // Used only for set references: "core:window:default" has its last ':' at index 11, giving
      // "core:window" and "default".
      auto colon = member.rfind(':');
      // An "allow-" member is a single permission of the same manifest; the recursive call
      // resolves it through the command search below.
      if (member.starts_with("allow-")) expand(manifests, manifest_name, member, on_command);
      else expand(manifests, member.substr(0, colon), member.substr(colon + 1), on_command);
    }
    return;
  }
  // Matches by converting each command to its identifier, so "allow-toggle-maximize" finds
  // "toggle_maximize"; the first match is reported.
  for (const auto& command : m.commands)
    if (allow(command) == permission) return on_command(m, command);
  // Any identifier that is neither "default" nor allow-<command> for one of this manifest's
  // commands ends here.
  throw std::logic_error("unknown permission " + manifest_name + ":" + permission);
}

}  // namespace

// Only the literal "core:" prefix is removed; "http" stays "http".
std::string plugin_of_manifest(std::string_view manifest_name) {
  if (manifest_name.starts_with("core:")) manifest_name.remove_prefix(5);
  return std::string(manifest_name);
}

// Greedy matching that backtracks to the latest '*'. For "a*b*c" against "axxbyyc", 'a' matches,
// and 'b' fails on each 'x' until the star has taken "xx". 'b' then matches, the second star
// becomes the backtrack point and takes "yy", and 'c' matches, giving true.
bool glob_match(std::string_view pattern, std::string_view text) {
  // star stays npos until a '*' is seen; resume is where the text matched by the latest star
  // currently ends.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // A star first matches nothing; its pattern and text positions are saved for backtracking.
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star: the star takes one more text character and the pattern restarts
      // just after it.
      p = star + 1;
      t = ++resume;
    } else {
      // Mismatch with no star to fall back on, as with the '2' left over when "main" is matched
      // against "main2".
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Once the text is used up and trailing stars are skipped, "*" matches "" and "main*" matches
  // "main"; any other leftover pattern, as "main" against "mai", fails.
  return p == pattern.size();
}

// A function-local static is initialised once, even when first calls run at the same time; if the
// constructor throws, the next call tries again.
const Capability& Capability::instance() {
  static const Capability capability;
  return capability;
}

// manifests_ is declared before allowed_ and is filled before the body runs, as expand needs.
Capability::Capability() : manifests_(build_manifests()) {
  // These labels hold no wildcards, so a window label must equal one of them whole. The context's
  // main window uses "main".
  const std::vector<std::string> windows = {"focus-card", "main"};
  // Ids start at 1 and rise across scoped expansions in grant order, so no two entries share one.
  std::uint64_t next_scope_id = 1;
  for (const Grant& grant : capability_grants()) {
    expand(manifests_, grant.manifest, grant.permission, [&](const PermissionManifest& m, const std::string& command) {
      // No webview patterns, so only the window label can admit a call.
      ResolvedCommand entry{std::nullopt, windows, {}};
      if (grant.scoped) entry.scope_id = next_scope_id++;
      // Every key uses the local context, so a call from a remote page finds no key and is
      // refused.
      CommandKey key{plugin_command_name(plugin_of_manifest(m.name), command), ExecutionContext::local};
      // operator[] creates the key's list on first use; a command reached by a second grant gets a
      // second entry instead of replacing the first.
      allowed_[key].push_back(std::move(entry));
    });
  }
}

// Counts entries, not keys, so each twice-granted command counts twice.
std::size_t Capability::entry_count() const {
  std::size_t n = 0;
  for (const auto& [key, entries] : allowed_) n += entries.size();
  return n;
}

CheckResult Capability::check(std::string_view full_name, std::string_view window_label, std::string_view webview_label,
                              bool is_local) const {
  CheckResult result;
  // The name is not parsed: malformed names such as "plugin:|close" and application names simply
  // find no key.
  CommandKey key{std::string(full_name), is_local ? ExecutionContext::local : ExecutionContext::remote};
  if (auto it = allowed_.find(key); it != allowed_.end()) {
    auto matches_any = [](const std::vector<std::string>& patterns, std::string_view label) {
      return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return glob_match(p, label); });
    };
    // Every entry is visited, not just the first, so the scope ids of all matching entries are
    // collected. An entry matches when either label fits one of its patterns.
    for (const ResolvedCommand& entry : it->second) {
      if (!matches_any(entry.window_patterns, window_label) && !matches_any(entry.webview_patterns, webview_label))
        continue;
      result.admitted = true;
      if (entry.scope_id) result.scope_ids.push_back(*entry.scope_id);
    }
  }
  // The error is set only on refusal. A refused call matched nothing, so its scope ids stay empty.
  if (!result.admitted) result.error = "Command " + std::string(full_name) + " not allowed by ACL";
  return result;
}

}  // namespace orvane::context
