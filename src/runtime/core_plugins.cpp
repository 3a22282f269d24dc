#include "runtime/core_plugins.h"

#include "runtime/args.h"
#include "runtime/window.h"
#include "runtime/window_bounds.h"

namespace orvane::runtime {

namespace {

// The window a window command addresses: `label`, else the caller's own.
Window& target_window(App& app, const Invocation& call) {
  const std::string label = Args(call).optional_string("label").value_or(call.window_label);
  Window* window = app.window(label);
  if (!window) throw std::runtime_error("window not found: " + label);
  return *window;
}

bool window_command(App& app, const std::string& command, Invocation& call) {
  if (command == "get_all_windows") {
    call.responder.resolve(app.window_labels());
    return true;
  }
  Window& window = target_window(app, call);
  GtkWindow* gtk = window.gtk_window();
  const Args args(call);
  if (command == "is_maximized") {
    call.responder.resolve(static_cast<bool>(gtk_window_is_maximized(gtk)));
  } else if (command == "toggle_maximize") {
    if (gtk_window_is_maximized(gtk)) {
      gtk_window_unmaximize(gtk);
    } else if (gtk_window_get_resizable(gtk)) {
      gtk_window_maximize(gtk);
    }
    call.responder.resolve(nullptr);
  } else if (command == "minimize") {
    gtk_window_iconify(gtk);
    call.responder.resolve(nullptr);
  } else if (command == "close") {
    // Closed once this call is answered: the page that asked may be the one going away.
    call.responder.resolve(nullptr);
    std::string label = window.label();
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* pair = static_cast<std::pair<App*, std::string>*>(data);
          if (Window* doomed = pair->first->window(pair->second)) gtk_window_close(doomed->gtk_window());
          return G_SOURCE_REMOVE;
        },
        new std::pair<App*, std::string>(&app, label),
        [](gpointer data) { delete static_cast<std::pair<App*, std::string>*>(data); });
  } else if (command == "center") {
    window.center();
    call.responder.resolve(nullptr);
  } else if (command == "show") {
    gtk_widget_show_all(GTK_WIDGET(gtk));
    call.responder.resolve(nullptr);
  } else if (command == "hide") {
    gtk_widget_hide(GTK_WIDGET(gtk));
    call.responder.resolve(nullptr);
  } else if (command == "set_focus") {
    gtk_window_present(gtk);
    call.responder.resolve(nullptr);
  } else if (command == "start_dragging") {
    const auto& press = window.last_press();
    if (!press) throw std::runtime_error("no mouse button press on the window to start dragging from");
    gtk_window_begin_move_drag(gtk, static_cast<gint>(press->button), static_cast<gint>(press->x_root),
                               static_cast<gint>(press->y_root), press->time);
    call.responder.resolve(nullptr);
  } else if (command == "inner_size") {
    // The web view fills the frameless window. The window's size is the one its last
    // configure event reported (what "window-resized" carried); the web view's
    // allocation catches up only at the next layout pass.
    gint width = 0, height = 0;
    gtk_window_get_size(gtk, &width, &height);
    const double scale = window.scale_factor();
    call.responder.resolve(
        json{{"width", static_cast<int>(width * scale)}, {"height", static_cast<int>(height * scale)}});
  } else if (command == "scale_factor") {
    call.responder.resolve(window.scale_factor());
  } else if (command == "set_size") {
    const double scale = args.optional_boolean("logical").value_or(true) ? 1 : window.scale_factor();
    const ScreenExtent screen = screen_extent();
    const int width = pixels(args, "width", window_width_range(screen), scale);
    const int height = pixels(args, "height", window_height_range(screen), scale);
    window.resize(width, height);
    call.responder.resolve(nullptr);
  } else if (command == "set_position") {
    const double scale = args.optional_boolean("logical").value_or(true) ? 1 : window.scale_factor();
    const int x = pixels(args, "x", kWindowPosition, scale);
    const int y = pixels(args, "y", kWindowPosition, scale);
    gtk_window_move(gtk, x, y);
    call.responder.resolve(nullptr);
  } else if (command == "is_always_on_top") {
    call.responder.resolve(window.always_on_top());
  } else if (command == "set_always_on_top") {
    window.set_always_on_top(args.boolean("value"));
    call.responder.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace

WindowConfig webview_window_config(const Invocation& call, const ScreenExtent& screen) {
  const Args args(call);
  WindowConfig config;
  config.label = args.string("label");
  config.url = args.optional_string("url").value_or("index.html");
  config.title = args.optional_string("title").value_or(config.label);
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

bool webview_command(App& app, const std::string& command, Invocation& call) {
  if (command != "create_webview_window") return false;
  WindowConfig config = webview_window_config(call, screen_extent());
  if (!valid_window_label(config.label)) throw std::runtime_error("invalid window label: " + config.label);
  if (app.window(config.label)) throw std::runtime_error("a window with label " + config.label + " already exists");
  if (app.window_labels().size() >= kMaxWindows) {
    throw std::runtime_error("cannot open window " + config.label + ": the application keeps at most " +
                             std::to_string(kMaxWindows) + " windows open");
  }
  // New windows show the application's own pages only.
  if (!app.is_app_url(app.app_url(config.url))) throw std::runtime_error("not an application page: " + config.url);
  app.create_window(config);
  call.responder.resolve(nullptr);
  return true;
}

bool app_command(App& app, const std::string& command, Invocation& call) {
  const auto& config = app.context().config;
  if (command == "version") {
    call.responder.resolve(config.version);
  } else if (command == "name") {
    call.responder.resolve(config.product_name);
  } else if (command == "identifier") {
    call.responder.resolve(config.identifier);
  } else {
    return false;
  }
  return true;
}

std::string event_name(const Args& args) {
  std::string event = args.string("event");
  if (!valid_event_name(event)) {
    throw std::runtime_error("invalid event name " + event +
                             ": only letters, digits, '-', '/', ':' and '_' may be used");
  }
  return event;
}

bool event_command(App& app, const std::string& command, Invocation& call) {
  const Args args(call);
  if (command == "listen") {
    call.responder.resolve(app.events().listen(call.window_label, event_name(args)));
  } else if (command == "unlisten") {
    const std::string event = event_name(args);
    app.events().unlisten(call.window_label, event, args.u32("id"));
    call.responder.resolve(nullptr);
  } else if (command == "emit") {
    const std::string event = event_name(args);
    app.emit(event, args.value("payload"));
    call.responder.resolve(nullptr);
  } else if (command == "emit_to") {
    const std::string target = args.string("target");
    const std::string event = event_name(args);
    app.emit(event, args.value("payload"), target);
    call.responder.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool valid_window_label(std::string_view label) { return valid_event_name(label); }

std::vector<Plugin> core_plugins() {
  return {{"window", nullptr, window_command},
          {"webview", nullptr, webview_command},
          {"app", nullptr, app_command},
          {"event", nullptr, event_command}};
}

}  // namespace orvane::runtime
