#pragma once
// Settings of one window with its web view, as the configuration or the page
// that opens it states them. Unset optional values take the platform default.
#include <optional>
#include <string>

namespace orvane::runtime {

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url = "index.html";  // an application path, or an absolute URL
  std::string title = "Orvane";
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool no_redirection_bitmap = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool use_https_scheme = false;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool browser_extensions_enabled = false;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
};

}  // namespace orvane::runtime
