#pragma once
// One top-level window with its one web view, the IPC bridge of that view,
// the edge resizing of frameless windows and the last button press (for
// dragging the window from the page).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/window_config.h"

namespace orvane::runtime {

class App;
namespace ipc {
struct Channel;
}

struct ButtonPress {
  guint button = 0;
  double x_root = 0, y_root = 0;
  guint32 time = 0;
};

class Window {
 public:
  Window(App& app, const WindowConfig& config);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Loads the first page and shows the window.
  void open(const std::string& url, bool visible);

  App& app() const { return app_; }
  const std::string& label() const { return label_; }
  std::uint64_t id() const { return id_; }  // unique for the process's life
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  const std::shared_ptr<ipc::Channel>& ipc_channel() const { return ipc_channel_; }

  // Asks for a new size in logical pixels; the window takes it once the X
  // server has answered.
  void resize(int width, int height);
  // Centres the window on the work area of its monitor, with the size it was
  // last asked to take when that has not arrived yet.
  void center();

  bool always_on_top() const { return always_on_top_; }
  void set_always_on_top(bool value);
  const std::optional<ButtonPress>& last_press() const { return last_press_; }
  double scale_factor() const;

 private:
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                       gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_crash_message_response(GtkDialog* dialog, gint response, gpointer self);

  // Remembers the address of a navigation the user's click or key started.
  void note_navigation(WebKitNavigationAction* action);
  // Opens a top-level load of another origin in the browser, once for all the
  // steps of the load that meet it (its start, answer, failure or commit), when
  // the user started it.
  void hand_to_browser(const char* uri);
  // Loads the page the window showed (or its first page) in a new web process.
  void reload_page();
  // Offers to reload the page or to quit, after the web process died twice in a row.
  void show_crash_message();

  // The edge of a frameless, resizable window under the pointer, if any.
  std::optional<GdkWindowEdge> edge_at(double x, double y) const;

  App& app_;
  std::string label_;
  std::uint64_t id_;
  std::shared_ptr<ipc::Channel> ipc_channel_;
  bool frameless_resizable_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool always_on_top_ = false;
  bool edge_cursor_ = false;
  int last_width_ = 0, last_height_ = 0;
  std::optional<std::pair<int, int>> requested_size_;  // asked for by resize(), not yet configured
  std::optional<ButtonPress> last_press_;
  std::string first_url_;
  std::string app_uri_;               // the application's page the main frame last showed
  bool handed_to_browser_ = false;    // the main frame's current load went to the browser
  std::string asked_by_user_;         // the web address the user's last click or key navigated to
  std::optional<gint64> last_crash_;  // monotonic time of the web process's last unexpected end
  GtkWidget* crash_message_ = nullptr;
};

// Opens an http or https URL in the user's browser; other schemes are ignored.
void open_in_browser(const char* url);

}  // namespace orvane::runtime
