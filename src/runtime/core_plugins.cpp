/*
 * Builds the command tables of the four core plugins and the window settings a create call
 * decodes. Window commands go through on_window, which picks the addressed window by its optional
 * label or the caller's own, runs the command and resolves the call with what it returns; the
 * other handlers resolve the responder themselves. Bad input is thrown rather than answered:
 * ArgError from Args, runtime_error for missing windows, bad names and refused windows.
 */
#include "runtime/core_plugins.h"

#include "runtime/args.h"
#include "runtime/window.h"
#include "runtime/window_bounds.h"

namespace orvane::runtime {

namespace {

// The window a window command addresses: `label`, else the caller's own.
Window& target_window(App& app, const Invocation& call) {
  // An absent or null label falls back to the calling window, so a page addresses itself without
  // naming it.
  const std::string label = Args(call).optional_string("label").value_or(call.window_label);
  Window* window = app.window(label);
  // No window under that label: this throws before the command runs, so nothing is resolved.
  if (!window) throw std::runtime_error("window not found: " + label);
  return *window;
}

// A window command: runs on the window the call addresses and gives the
// answer (null for none).
using WindowCommand = json (*)(Window&, const Args&);

CommandHandler on_window(WindowCommand command) {
  return [command](App& app, Invocation& call) {
    Window& window = target_window(app, call);
    // The command decodes its own arguments from a second Args over the same call; if it throws,
    // resolve is never reached.
    call.responder.resolve(command(window, Args(call)));
  };
}

json toggle_maximize(Window& window, const Args&) {
  GtkWindow* gtk = window.gtk_window();
  // Unmaximizing always happens, but maximizing only when the window is resizable; otherwise
  // nothing changes and the call still answers null.
  if (gtk_window_is_maximized(gtk)) {
    gtk_window_unmaximize(gtk);
  } else if (gtk_window_get_resizable(gtk)) {
    gtk_window_maximize(gtk);
  }
  return nullptr;
}

// Closed once this call is answered: the page that asked may be the one going away.
json close_when_answered(Window& window, const Args&) {
  // The close runs from an idle callback, after on_window has resolved this call. The callback
  // holds the App and the label rather than the Window and looks the window up again, so a window
  // already gone is skipped; the destroy notifier frees the pair.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        auto* pair = static_cast<std::pair<App*, std::string>*>(data);
        if (Window* doomed = pair->first->window(pair->second)) gtk_window_close(doomed->gtk_window());
        return G_SOURCE_REMOVE;
      },
      new std::pair<App*, std::string>(&window.app(), window.label()),
      [](gpointer data) { delete static_cast<std::pair<App*, std::string>*>(data); });
  return nullptr;
}

json start_dragging(Window& window, const Args&) {
  const auto& press = window.last_press();
  // Dragging needs the button, root position and time of a press the window recorded; with none it
  // throws.
  if (!press) throw std::runtime_error("no mouse button press on the window to start dragging from");
  gtk_window_begin_move_drag(window.gtk_window(), static_cast<gint>(press->button), static_cast<gint>(press->x_root),
                             static_cast<gint>(press->y_root), press->time);
  return nullptr;
}

json inner_size(Window& window, const Args&) {
  // The web view fills the frameless window. The window's size is the one its last
  // configure event reported (what "window-resized" carried); the web view's
  // allocation catches up only at the next layout pass.
  gint width = 0, height = 0;
  gtk_window_get_size(window.gtk_window(), &width, &height);
  const double scale = window.scale_factor();
  // Scaled to physical pixels and truncated: a window 401 wide at scale 1.5 reports 601.
  return json{{"width", static_cast<int>(width * scale)}, {"height", static_cast<int>(height * scale)}};
}

// The scale that turns the call's pixels into logical ones.
double pixel_scale(Window& window, const Args& args) {
  // logical absent, null or true gives 1; false gives the window's scale factor, for example 2.
  return args.optional_boolean("logical").value_or(true) ? 1 : window.scale_factor();
}

json set_size(Window& window, const Args& args) {
  const double scale = pixel_scale(window, args);
  const ScreenExtent screen = screen_extent();
  // Width is decoded before height, so with both wrong the error names width; both ranges come
  // from the screen's current extent.
  const int width = pixels(args, "width", window_width_range(screen), scale);
  const int height = pixels(args, "height", window_height_range(screen), scale);
  window.resize(width, height);
  return nullptr;
}

json set_position(Window& window, const Args& args) {
  const double scale = pixel_scale(window, args);
  // Positions use the fixed kWindowPosition bounds, not the screen's extent.
  const int x = pixels(args, "x", kWindowPosition, scale);
  const int y = pixels(args, "y", kWindowPosition, scale);
  gtk_window_move(window.gtk_window(), x, y);
  return nullptr;
}

CommandTable window_commands() {
  return {
      {"get_all_windows", [](App& app, Invocation& call) { call.responder.resolve(app.window_labels()); }},
      {"is_maximized", on_window([](Window& w, const Args&) -> json {
         // The cast turns GTK's gboolean into a JSON true or false rather than a number.
         return static_cast<bool>(gtk_window_is_maximized(w.gtk_window()));
       })},
      {"toggle_maximize", on_window(toggle_maximize)},
      {"minimize", on_window([](Window& w, const Args&) -> json {
         gtk_window_iconify(w.gtk_window());
         return nullptr;
       })},
      {"close", on_window(close_when_answered)},
      {"center", on_window([](Window& w, const Args&) -> json {
         w.center();
         return nullptr;
       })},
      {"show", on_window([](Window& w, const Args&) -> json {
         gtk_widget_show_all(GTK_WIDGET(w.gtk_window()));
         return nullptr;
       })},
      {"hide", on_window([](Window& w, const Args&) -> json {
         gtk_widget_hide(GTK_WIDGET(w.gtk_window()));
         return nullptr;
       })},
      {"set_focus", on_window([](Window& w, const Args&) -> json {
         gtk_window_present(w.gtk_window());
         return nullptr;
       })},
      {"start_dragging", on_window(start_dragging)},
      {"inner_size", on_window(inner_size)},
      {"scale_factor", on_window([](Window& w, const Args&) -> json { return w.scale_factor(); })},
      {"set_size", on_window(set_size)},
      {"set_position", on_window(set_position)},
      {"is_always_on_top", on_window([](Window& w, const Args&) -> json { return w.always_on_top(); })},
      {"set_always_on_top", on_window([](Window& w, const Args& args) -> json {
         // value is required: absent, null or not a boolean throws ArgError.
         w.set_always_on_top(args.boolean("value"));
         return nullptr;
       })},
  };
}

}  // namespace

WindowConfig webview_window_config(const Invocation& call, const ScreenExtent& screen) {
  // label is the only required key and is decoded first; every other key, absent or null, falls
  // back to its default, the title to the label, while x and y stay unset.
  const Args args(call);
  WindowConfig config;
  config.label = args.string("label");
  config.url = args.optional_string("url").value_or("index.html");
  config.title = args.optional_string("title").value_or(config.label);
  // Without a width or height the window is 800 by 600; a given size is held to the ranges of the
  // current screen.
  config.width = optional_pixels(args, "width", window_width_range(screen)).value_or(800);
  config.height = optional_pixels(args, "height", window_height_range(screen)).value_or(600);
  config.resizable = args.optional_boolean("resizable").value_or(true);
  config.decorations = args.optional_boolean("decorations").value_or(true);
  config.always_on_top = args.optional_boolean("alwaysOnTop").value_or(false);
  config.skip_taskbar = args.optional_boolean("skipTaskbar").value_or(false);
  config.center = args.optional_boolean("center").value_or(false);
  config.transparent = args.optional_boolean("transparent").value_or(false);
  config.focus = args.optional_boolean("focus").value_or(true);
  config.visible = args.optional_boolean("visible").value_or(true);
  config.x = optional_pixels(args, "x", kWindowPosition);
  config.y = optional_pixels(args, "y", kWindowPosition);
  return config;
}

namespace {

// The application's windows: the main window and the focus card. Each has a
// web process of its own, some hundred MiB.
constexpr std::size_t kMaxWindows = 2;

void create_webview_window(App& app, Invocation& call) {
  WindowConfig config = webview_window_config(call, screen_extent());
  // Checks run in order: label characters, a duplicate label, the window count, then the URL; the
  // first that fails throws and no window is made.
  if (!valid_window_label(config.label)) throw std::runtime_error("invalid window label: " + config.label);
  if (app.window(config.label)) throw std::runtime_error("a window with label " + config.label + " already exists");
  // With two windows open any third is refused, whatever its label.
  if (app.window_labels().size() >= kMaxWindows) {
    throw std::runtime_error("cannot open window " + config.label + ": the application keeps at most " +
                             std::to_string(kMaxWindows) + " windows open");
  }
  // New windows show the application's own pages only.
  if (!app.is_app_url(app.app_url(config.url))) throw std::runtime_error("not an application page: " + config.url);
  app.create_window(config);
  call.responder.resolve(nullptr);
}

CommandTable app_commands() {
  return {
      {"version", [](App& app, Invocation& call) { call.responder.resolve(app.context().config.version); }},
      {"name", [](App& app, Invocation& call) { call.responder.resolve(app.context().config.product_name); }},
      {"identifier", [](App& app, Invocation& call) { call.responder.resolve(app.context().config.identifier); }},
  };
}

std::string event_name(const Args& args) {
  std::string event = args.string("event");
  // The name is checked before it reaches the event hub or an emit; a bad one throws
  // runtime_error, not ArgError.
  if (!valid_event_name(event)) {
    throw std::runtime_error("invalid event name " + event +
                             ": only letters, digits, '-', '/', ':' and '_' may be used");
  }
  return event;
}

void event_listen(App& app, Invocation& call) {
  // The page gets the new listener id, registered under the caller's window; unlisten takes it
  // back with the same window, event and id.
  call.responder.resolve(app.events().listen(call.window_label, event_name(Args(call))));
}

void event_unlisten(App& app, Invocation& call) {
  const Args args(call);
  const std::string event = event_name(args);
  // The event name is validated before id is decoded, so a bad name is reported first; an id the
  // hub does not hold changes nothing.
  app.events().unlisten(call.window_label, event, args.u32("id"));
  call.responder.resolve(nullptr);
}

void event_emit(App& app, Invocation& call) {
  const Args args(call);
  const std::string event = event_name(args);
  // payload is passed on as raw JSON and is null when absent.
  app.emit(event, args.value("payload"));
  call.responder.resolve(nullptr);
}

void event_emit_to(App& app, Invocation& call) {
  const Args args(call);
  // target is decoded before event, so its error comes first; it is passed on as given, with no
  // name check.
  const std::string target = args.string("target");
  const std::string event = event_name(args);
  app.emit(event, args.value("payload"), target);
  call.responder.resolve(nullptr);
}

}  // namespace

bool valid_window_label(std::string_view label) { return valid_event_name(label); }

std::vector<Plugin> core_plugins() {
  // Each plugin pairs its name with its command table; the second field is null for all four.
  return {{"window", nullptr, window_commands()},
          {"webview", nullptr, {{"create_webview_window", create_webview_window}}},
          {"app", nullptr, app_commands()},
          {"event",
           nullptr,
           {{"listen", event_listen}, {"unlisten", event_unlisten}, {"emit", event_emit}, {"emit_to", event_emit_to}}}};
}

}  // namespace orvane::runtime
