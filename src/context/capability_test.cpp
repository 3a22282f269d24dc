/*
 * Pins the resolved capability: the manifest, command, key and entry counts, the numbering of HTTP
 * scopes, and which calls are admitted by window and page origin. It also covers how twice-granted
 * commands behave and the whole-text glob rules. Every test reads the one shared
 * Capability::instance().
 */
#include "context/capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace orvane::context {
namespace {

TEST(Capability, HoldsTheManifestsAndTheResolvedTable) {
  const Capability& cap = Capability::instance();
  ASSERT_EQ(cap.manifests().size(), 13u);
  std::size_t commands = 0, permissions = 0;
  for (const auto& m : cap.manifests()) {
    commands += m.commands.size();
    permissions += m.permission_count();
    EXPECT_TRUE(std::is_sorted(m.commands.begin(), m.commands.end())) << m.name;
  }
  // 376 permissions is 188 commands times two, because permission_count doubles each command. The
  // 126 keys hold 134 entries because four window and four event commands are granted twice.
  EXPECT_EQ(commands, 188u);
  EXPECT_EQ(permissions, 376u);
  EXPECT_EQ(cap.allowed().size(), 126u);
  EXPECT_EQ(cap.entry_count(), 134u);

  std::map<std::string, std::size_t> keys_by_plugin;
  for (const auto& [key, entries] : cap.allowed()) {
    // Removes the seven characters of "plugin:" and everything from '|' on, leaving the plugin
    // name.
    std::string plugin = key.name.substr(7, key.name.find('|') - 7);
    ++keys_by_plugin[plugin];
    EXPECT_EQ(key.context, ExecutionContext::local);
    for (const auto& entry : entries) {
      EXPECT_EQ(entry.window_patterns, (std::vector<std::string>{"focus-card", "main"}));
      EXPECT_TRUE(entry.webview_patterns.empty());
    }
  }
  // window's 39 is its 28 default commands plus 15 named ones, less the 4 in both. webview's 5 is
  // its 4 defaults plus create_webview_window, and app counts only its 8 default commands.
  EXPECT_EQ(keys_by_plugin, (std::map<std::string, std::size_t>{{"app", 8},
                                                                {"event", 4},
                                                                {"http", 5},
                                                                {"image", 5},
                                                                {"menu", 22},
                                                                {"notification", 17},
                                                                {"path", 8},
                                                                {"resources", 1},
                                                                {"tray", 12},
                                                                {"webview", 5},
                                                                {"window", 39}}));
}

TEST(Capability, NumbersTheHttpScopesInTheOrderOfItsDefaultSet) {
  const Capability& cap = Capability::instance();
  // The ids follow the http default set, because the scoped grant expands it in that order.
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {
      {"fetch", 1}, {"fetch_cancel", 2}, {"fetch_send", 3}, {"fetch_read_body", 4}, {"fetch_cancel_body", 5}};
  for (const auto& [command, id] : expected) {
    auto result = cap.check("plugin:http|" + command, "main", "main", true);
    EXPECT_TRUE(result.admitted) << command;
    EXPECT_EQ(result.scope_ids, std::vector<std::uint64_t>{id}) << command;
  }
  std::size_t scoped = 0;
  for (const auto& [key, entries] : cap.allowed())
    for (const auto& e : entries) scoped += e.scope_id.has_value();
  // Only the http grant is scoped, so exactly its five entries carry an id.
  EXPECT_EQ(scoped, 5u);
}

struct Call {
  const char* command;
  const char* window;
  bool local;
  bool admitted;
};

TEST(Capability, AdmitsOnlyTheGrantedCommandsFromLocalPagesOfTheTwoWindows) {
  const Call calls[] = {
      {"plugin:window|set_always_on_top", "focus-card", true, true},
      {"plugin:window|start_dragging", "focus-card", true, true},
      {"plugin:window|toggle_maximize", "main", true, true},
      {"plugin:window|is_maximized", "main", true, true},
      {"plugin:window|maximize", "main", true, false},
      {"plugin:window|unmaximize", "main", true, false},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:window|set_decorations", "main", true, false},
      {"plugin:webview|create_webview_window", "main", true, true},
      {"plugin:webview|create_webview", "main", true, false},
      {"plugin:window|create", "main", true, false},
      {"plugin:app|version", "main", true, true},
      {"plugin:app|exit", "main", true, false},
      {"plugin:app|app_hide", "main", true, false},
      {"plugin:log|log", "main", true, false},
      {"plugin:event|listen", "focus-card", true, true},
      {"plugin:http|fetch", "focus-card", true, true},
      // the label must match whole
      {"plugin:window|toggle_maximize", "main2", true, false},
      {"plugin:app|version", "xmain", true, false},
      {"plugin:app|version", "", true, false},
      // a remote page in a granted window
      {"plugin:window|toggle_maximize", "main", false, false},
      {"plugin:app|version", "focus-card", false, false},
      // names are exact
      {"plugin:window|Toggle_maximize", "main", true, false},
      {"plugin:window|toggle-maximize", "main", true, false},
      {"platform_os", "main", true, false},
      // malformed plugin names reach the check, which admits none
      {"plugin:window|close|", "main", true, false},
      {"plugin:|close", "main", true, false},
      {"plugin:", "main", true, false},
  };
  for (const Call& call : calls) {
    // The same label is passed as window and webview label; with no webview patterns in the table,
    // only the window label decides.
    auto result = Capability::instance().check(call.command, call.window, call.window, call.local);
    EXPECT_EQ(result.admitted, call.admitted) << call.command << " from " << call.window;
    if (call.admitted) {
      EXPECT_EQ(result.error, "");
    } else {
      EXPECT_EQ(result.error, std::string("Command ") + call.command + " not allowed by ACL");
      EXPECT_TRUE(result.scope_ids.empty());
    }
  }
}

TEST(Capability, ACommandGrantedTwiceIsAdmittedOnce) {
  const Capability& cap = Capability::instance();
  // One entry comes through core:default and one from the explicit listen grant; both are
  // unscoped, so the admitted call returns no ids.
  EXPECT_EQ(cap.allowed().at({"plugin:event|listen", ExecutionContext::local}).size(), 2u);
  auto result = cap.check("plugin:event|listen", "main", "main", true);
  EXPECT_TRUE(result.admitted);
  EXPECT_TRUE(result.scope_ids.empty());
}

TEST(GlobMatch, MatchesTheWholeText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true},   {"main", "main2", false},      {"main", "mai", false},
      {"main*", "main2", true}, {"*card", "focus-card", true}, {"m?in", "main", true},
      {"*", "", true},          {"a*b*c", "axxbyyc", true},    {"a*b*c", "axxbyy", false},
  };
  // "*" against "" shows that trailing stars are skipped, and "a*b*c" against "axxbyy" fails
  // because no 'c' is left after backtracking.
  for (const Case& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

}  // namespace
}  // namespace orvane::context
