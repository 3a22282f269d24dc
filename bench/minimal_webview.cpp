// The floor for the shell's start-up benchmark: the smallest WebKitGTK program
// we can write that shows the same built front end, read from plain files
// (no compression, no bridge, no plugins).
//
// usage: minimal_webview <dist folder>; BENCH_SCRIPT names a script injected
// at document end, as in the shell's test build. The page has the shell's
// origin, so the service answers it as it answers the shell.
//
// It builds against GTK 3 + WebKitGTK 4.1 and against GTK 4 + WebKitGTK 6.0
// (bench_minimal_webview_gtk4); the two differ only in how the window is made
// and the main loop run.
#include <gtk/gtk.h>
#if GTK_CHECK_VERSION(4, 0, 0)
#include <webkit/webkit.h>
#else
#include <webkit2/webkit2.h>
#endif

#include <cstdlib>
#include <string>

namespace {

std::string dist;

void serve_file(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/" || path.find('.') == std::string::npos) path = "/index.html";
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents((dist + path).c_str(), &contents, &length, nullptr)) {
    g_file_get_contents((dist + "/index.html").c_str(), &contents, &length, nullptr);
    path = "/index.html";
  }
  const char* type = g_str_has_suffix(path.c_str(), ".js")    ? "text/javascript"
                     : g_str_has_suffix(path.c_str(), ".css") ? "text/css"
                                                              : "text/html";
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), type);
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  dist = argv[1];
#if GTK_CHECK_VERSION(4, 0, 0)
  gtk_init();
#else
  gtk_init(&argc, &argv);
#endif
  WebKitWebContext* context = webkit_web_context_new();
  // Mesa's shader cache, bound into the web process's sandbox (bubblewrap leaves it out): without
  // it WebKit's compositor compiles its shaders with LLVM again on every start.
  const char* mesa_cache = std::getenv("MESA_SHADER_CACHE_DIR");
  gchar* shader_cache =
      mesa_cache ? g_strdup(mesa_cache) : g_build_filename(g_get_user_cache_dir(), "mesa_shader_cache", nullptr);
  g_mkdir_with_parents(shader_cache, 0700);
  webkit_web_context_add_path_to_sandbox(context, shader_cache, FALSE);
  g_free(shader_cache);
  webkit_web_context_register_uri_scheme(context, "orvane", serve_file, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "orvane");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "orvane");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (const char* script_path = std::getenv("BENCH_SCRIPT")) {
    gchar* source = nullptr;
    if (g_file_get_contents(script_path, &source, nullptr, nullptr)) {
      WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
      g_free(source);
    }
  }
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                              TRUE);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "orvane://localhost/index.html");
#if GTK_CHECK_VERSION(4, 0, 0)
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_set_child(GTK_WINDOW(window), view);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
#else
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
#endif
  return 0;
}
