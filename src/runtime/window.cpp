#include "runtime/window.h"

#include <atomic>
#include <tuple>

#include "runtime/app.h"
#include "runtime/ipc.h"
#include "runtime/rendering_path_webkit.h"
#include "runtime/web_session.h"

namespace orvane::runtime {

namespace {

constexpr double kResizeBorder = 5;  // logical pixels along a frameless window's edges
// A web process that dies again this soon after a reload is not reloaded
// without asking: the page may be what kills it.
constexpr gint64 kRepeatedCrash = 30 * G_USEC_PER_SEC;
enum CrashChoice { kCrashReload = 1, kCrashQuit = 2 };

std::uint64_t next_window_id() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void apply_window_config(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.visible_on_all_workspaces) gtk_window_stick(window);

  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = static_cast<int>(config.min_width.value_or(0));
    geometry.min_height = static_cast<int>(config.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
    geometry.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));

  if (config.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (config.x && config.y) {
    gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  }
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);

  if (config.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    default: return "se-resize";
  }
}

bool is_web_address(const char* url) {
  return url && (g_str_has_prefix(url, "http://") || g_str_has_prefix(url, "https://"));
}

// Opens the address of a request for a new window in the browser when the
// user's click or key made it.
void open_new_window_in_browser(WebKitNavigationAction* action) {
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
}

}  // namespace

void open_in_browser(const char* url) {
  if (!is_web_address(url)) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url, nullptr, &error)) {
    g_warning("cannot open %s in the browser: %s", url, error->message);
    g_error_free(error);
  }
}

Window::Window(App& app, const WindowConfig& config)
    : app_(app),
      label_(config.label),
      id_(next_window_id()),
      frameless_resizable_(!config.decorations && config.resizable) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_window_config(window_, config);
  set_always_on_top(config.always_on_top);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_session().context,
                                       "user-content-manager", content, nullptr));
  app.web_session().top_frame_filter.apply(content);
  g_object_unref(content);
  if (config.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  apply_rendering_path(app.rendering_path(), settings);
  ipc_channel_ = ipc::attach(*this);

  // A web view asks for no size at all, and GTK then gives a fixed-size window
  // at least 200 x 200 instead of its default size; a token request avoids that.
  gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "resource-load-started", G_CALLBACK(on_resource_load_started), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

void Window::open(const std::string& url, bool visible) {
  first_url_ = url;
  webkit_web_view_load_uri(view_, url.c_str());
  if (visible) gtk_widget_show_all(GTK_WIDGET(window_));
}

Window::~Window() {
  if (!window_) return;
  ipc::detach(*this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void Window::set_always_on_top(bool value) {
  always_on_top_ = value;
  gtk_window_set_keep_above(window_, value);
}

void Window::resize(int width, int height) {
  requested_size_ = {width, height};
  gtk_window_resize(window_, width, height);
}

void Window::center() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkMonitor* monitor =
      surface ? gdk_display_get_monitor_at_window(display, surface) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // gtk_window_get_size answers the size of the last configure event, which
  // lags behind a resize asked for just before.
  int width = 0, height = 0;
  if (requested_size_) {
    std::tie(width, height) = *requested_size_;
  } else {
    gtk_window_get_size(window_, &width, &height);
  }
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

double Window::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

void Window::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  ipc::detach(*window);
  g_signal_handlers_disconnect_by_data(window->view_, window);
  window->window_ = nullptr;  // GTK is destroying it already
  window->app_.window_destroyed(window->label_);
}

std::optional<GdkWindowEdge> Window::edge_at(double x, double y) const {
  if (!frameless_resizable_ || gtk_window_is_maximized(window_)) return std::nullopt;
  GtkAllocation size;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &size);
  const bool west = x < kResizeBorder, east = x >= size.width - kResizeBorder;
  const bool north = y < kResizeBorder, south = y >= size.height - kResizeBorder;
  if (north && west) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (north && east) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (south && west) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (south && east) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  if (west) return GDK_WINDOW_EDGE_WEST;
  if (east) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

gboolean Window::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  window->last_press_ = ButtonPress{event->button, event->x_root, event->y_root, event->time};
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (auto edge = window->edge_at(event->x, event->y)) {
    gtk_window_begin_resize_drag(window->window_, *edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
  }
  return FALSE;
}

gboolean Window::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* window = static_cast<Window*>(self);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (auto edge = window->edge_at(event->x, event->y)) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), cursor_name(*edge));
    gdk_window_set_cursor(surface, cursor);
    if (cursor) g_object_unref(cursor);
    window->edge_cursor_ = true;
    return TRUE;  // the page does not see the pointer on the resize border
  }
  if (window->edge_cursor_) {
    gdk_window_set_cursor(surface, nullptr);
    window->edge_cursor_ = false;
  }
  return FALSE;
}

gboolean Window::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (event->width != window->last_width_ || event->height != window->last_height_) {
    // The size asked for has arrived, or the window manager chose another one.
    window->requested_size_.reset();
    window->last_width_ = event->width;
    window->last_height_ = event->height;
    const double scale = window->scale_factor();
    window->app_.emit(
        "window-resized",
        json{{"width", static_cast<int>(event->width * scale)}, {"height", static_cast<int>(event->height * scale)}},
        window->label_);
  }
  return FALSE;
}

void Window::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (event == WEBKIT_LOAD_STARTED) window->handed_to_browser_ = false;
  if (event != WEBKIT_LOAD_COMMITTED) return;
  window->app_.page_ended(window->label_);  // a new page starts with nothing of the old one's
  const char* uri = webkit_web_view_get_uri(window->view_);
  if (uri && window->app_.is_app_url(uri)) {
    window->app_uri_ = uri;
    return;
  }
  // A page that is no page of ours took the window (about:blank a script
  // navigated to; other origins are stopped before they get this far): the
  // window goes back to the application's page it showed.
  window->hand_to_browser(uri);
  webkit_web_view_load_uri(window->view_,
                           window->app_uri_.empty() ? window->first_url_.c_str() : window->app_uri_.c_str());
}

void Window::on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                      gpointer self) {
  // Our windows only ever show the application's own pages. A top-level load
  // of another web origin that no content rule blocked (there is none without
  // a cache folder, or when it cannot be compiled) goes to the browser and is
  // stopped as its request starts, mostly before its answer. (A navigation
  // action's policy decision does not tell which frame it is for, and
  // sub-frames, such as an embedded map, may show other origins.)
  auto* window = static_cast<Window*>(self);
  const char* uri = webkit_uri_request_get_uri(request);
  if (resource != webkit_web_view_get_main_resource(view) || !is_web_address(uri) || window->app_.is_app_url(uri)) {
    return;
  }
  window->hand_to_browser(uri);
  webkit_web_view_stop_loading(view);
}

gboolean Window::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self) {
  // A top-level load of another origin, blocked, stopped or turned away: it
  // goes to the browser, and the window keeps its page instead of WebKit's
  // error page.
  auto* window = static_cast<Window*>(self);
  if (!uri || window->app_.is_app_url(uri)) return FALSE;
  window->hand_to_browser(uri);
  return TRUE;
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    window->note_navigation(webkit_navigation_policy_decision_get_navigation_action(navigation));
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Links that ask for a new window go to the browser when the user clicked
    // them; pages never open windows of their own (the focus card is created
    // through the bridge).
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    open_new_window_in_browser(webkit_navigation_policy_decision_get_navigation_action(navigation));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A top-level answer of another origin whose load was not stopped in time
    // is never shown either.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) && uri && !window->app_.is_app_url(uri)) {
      window->hand_to_browser(uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void Window::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* window = static_cast<Window*>(self);
  // Without a page the window keeps its last frame and takes no input; the
  // session comes back from the stored token when the page loads again.
  g_warning("the web process of window %s ended unexpectedly (%s)", window->label_.c_str(),
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit exceeded" : "crashed");
  const gint64 now = g_get_monotonic_time();
  const bool again = window->last_crash_ && now - *window->last_crash_ < kRepeatedCrash;
  window->last_crash_ = now;
  if (again) {
    window->show_crash_message();
  } else {
    window->reload_page();
  }
}

GtkWidget* Window::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  // window.open(): the address goes to the browser when the user asked for it,
  // and no window is made either way.
  open_new_window_in_browser(action);
  return nullptr;
}

void Window::note_navigation(WebKitNavigationAction* action) {
  // The action does not say which frame it is for; a load of the main frame
  // matches it by its address when it meets a step that would hand it over.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (webkit_navigation_action_is_user_gesture(action) && is_web_address(uri)) asked_by_user_ = uri;
}

void Window::hand_to_browser(const char* uri) {
  if (handed_to_browser_) return;
  handed_to_browser_ = true;
  // Only the user's own click or key takes an address out of the window; a
  // page's script on its own is refused, and the window keeps its page.
  if (!uri || asked_by_user_ != uri) return;
  asked_by_user_.clear();
  open_in_browser(uri);
}

void Window::reload_page() {
  const char* shown = webkit_web_view_get_uri(view_);
  webkit_web_view_load_uri(view_, shown && app_.is_app_url(shown) ? shown : first_url_.c_str());
}

void Window::show_crash_message() {
  if (crash_message_) return;
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  crash_message_ = gtk_message_dialog_new(window_, flags, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "页面接连意外停止");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(crash_message_),
                                           "窗口的页面在短时间内两次意外停止运行。");
  gtk_window_set_title(GTK_WINDOW(crash_message_), gtk_window_get_title(window_));
  gtk_window_set_position(GTK_WINDOW(crash_message_), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_dialog_add_buttons(GTK_DIALOG(crash_message_), "退出", kCrashQuit, "重新加载", kCrashReload, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(crash_message_), kCrashReload);
  g_signal_connect(crash_message_, "response", G_CALLBACK(on_crash_message_response), this);
  gtk_widget_show_all(crash_message_);
}

void Window::on_crash_message_response(GtkDialog* dialog, gint response, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->crash_message_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response == kCrashQuit) {
    window->app_.exit(0);
  } else {
    window->reload_page();  // also when the message was closed without a choice
  }
}

}  // namespace orvane::runtime
