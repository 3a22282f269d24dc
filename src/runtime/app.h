#pragma once
// Our desktop framework layer over GTK 3 and WebKitGTK: the application
// object, its plugins and its windows, keyed by label. The rest of the shell
// sees only the runtime's own types: GTK's and WebKit's stay in its sources.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/command_name.h"
#include "context/context.h"
#include "runtime/command_table.h"
#include "runtime/events.h"
#include "runtime/invoke.h"
#include "runtime/rendering_path.h"
#include "runtime/window_config.h"

namespace orvane::runtime {

class App;
class Window;
struct WebSession;

// A plugin answers the commands "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::function<bool(App&)> setup;  // empty: nothing to set up
  // The commands it answers, by the part after "|" (the capability admits
  // each call first).
  CommandTable commands;
  // Runs when the page of a window ends (a new page replaces it, or its
  // window closes); empty: the plugin keeps nothing per page.
  std::function<void(App&, const std::string& window_label)> page_ended = nullptr;
};

// Handles application commands (names without the "plugin:" prefix); false
// when the name is not one of its commands.
using InvokeHandler = std::function<bool(App&, Invocation&)>;
using SetupHook = std::function<bool(App&)>;
// Runs for every new window before its web view loads its first page.
using WindowCreatedHook = std::function<void(Window&)>;

struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_window_created(WindowCreatedHook hook);
  const std::vector<Plugin>& plugins() const { return plugins_; }

  // Opens the display, creates the declared windows and runs the setup hooks.
  // Throws BuildError when any of this fails.
  std::unique_ptr<App> build(context::Context context);

 private:
  std::vector<Plugin> plugins_;
  InvokeHandler invoke_handler_;
  SetupHook setup_;
  WindowCreatedHook window_created_;
};

class App {
 public:
  App(context::Context context, RenderingPath rendering_path, std::vector<Plugin> plugins, InvokeHandler handler,
      WindowCreatedHook window_created = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop until the last window closes (0) or exit() is asked for.
  int run();
  void exit(int code);

  const context::Context& context() const { return context_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  RenderingPath rendering_path() const { return rendering_path_; }

  Window& create_window(const WindowConfig& config);
  Window* window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  // Shows the window and brings it to the front; a declared window that was
  // closed is created again from its configuration. False when no window has
  // that label, nor any declared one.
  bool bring_forward(const std::string& label);

  // The URL a window config's url names (application paths resolve against
  // the application's origin).
  std::string app_url(const std::string& url) const;
  bool is_app_url(const std::string& url) const;

  // Routes one call: application commands to the invoke handler, plugin
  // commands through the capability check to their plugin. Main thread. The
  // arguments stay with the caller, which may free a large value elsewhere.
  void dispatch(Invocation& call);

  // Hands an event to every page that listens to it, or only to the page of
  // the window `target`. Callable from any thread.
  void emit(const std::string& event, const json& payload, std::optional<std::string> target = std::nullopt);
  EventHub& events() { return events_; }

  // Runs a function on the main thread: at once when called from the running
  // event loop, else queued for it (dropped if the loop never runs again).
  static void on_main(std::function<void()> work);
  // Runs a function on a worker thread.
  static void spawn(std::function<void()> work);

 private:
  friend class Window;
  WebSession& web_session() const { return *web_session_; }
  void window_destroyed(const std::string& label);
  void run_application_command(Invocation& call);
  // False when no plugin of that name answers that command.
  bool run_plugin_command(const context::CommandName& name, Invocation& call);
  // What the page of a window held ends with it: its listeners and what
  // plugins keep for it.
  void page_ended(const std::string& label);

  context::Context context_;
  std::vector<Plugin> plugins_;
  InvokeHandler invoke_handler_;
  WindowCreatedHook window_created_;
  RenderingPath rendering_path_;
  std::unique_ptr<WebSession> web_session_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  std::vector<Plugin> core_plugins_;
  EventHub events_;
  int exit_code_ = 0;
  bool running_ = false;
};

}  // namespace orvane::runtime
