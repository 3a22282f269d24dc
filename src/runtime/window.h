#pragma once
// One top-level window with its one web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "runtime/window_config.h"

namespace orvane::runtime {

class App;

class Window {
 public:
  Window(App& app, const WindowConfig& config);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Loads the first page and shows the window.
  void open(const std::string& url, bool visible);

  const std::string& label() const { return label_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }

 private:
  static void on_destroy(GtkWidget*, gpointer self);

  App& app_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace orvane::runtime
