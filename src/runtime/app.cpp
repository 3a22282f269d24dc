/*
 * Builder collects plugins, the application command handler and hooks. build() picks the rendering
 * path, starts GTK on X11, constructs the App, opens the windows marked create, then runs each
 * plugin setup and the application's setup hook. App owns its windows by label and one WebKit
 * context, whose custom scheme serves bundled assets for the application origin. It routes IPC
 * calls: application commands go to the invoke handler, and plugin commands go through the
 * capability check to core plugins and then to added ones. Work from other threads reaches the
 * main loop through on_main. The loop ends on exit() or when the last window is destroyed.
 */
#include "runtime/app.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "context/capability.h"
#include "runtime/core_plugins.h"
#include "runtime/ipc.h"
#include "runtime/paths.h"
#include "runtime/scheme.h"
#include "runtime/web_session.h"
#include "runtime/window.h"

namespace orvane::runtime {

namespace {

std::string scheme_of(const std::string& origin) { return origin.substr(0, origin.find("://")); }

void finish_with_asset(WebKitURISchemeRequest* request, AssetResponse response) {
  // The body moves to the heap and is deleted by the GBytes free function when the last reference
  // drops, so the stream can outlive this call without a copy.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  // The header list replaces what set_content_type says for fetch() callers.
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // These release only this function's own references.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* app = static_cast<const App*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A null URI is looked up as "". The result is either an AssetResponse or an AssetNotFound.
  auto result = serve_asset(app->context().assets, uri ? uri : "", app->context().settings.app_origin);
  if (auto* found = std::get_if<AssetResponse>(&result)) {
    finish_with_asset(request, std::move(*found));
    return;
  }
  const std::string& message = std::get<AssetNotFound>(result).message;
  g_warning("%s", message.c_str());
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Nothing is downloaded through a window (installers come through the
// updater): a download a page starts, by script or by a click, is cancelled
// before it has a file.
void refuse_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Returning TRUE marks the signal as handled, so no other handler picks a destination.
  g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer) { return TRUE; }),
                   nullptr);
  webkit_download_cancel(download);
  g_message("refused a download the page started: the application downloads nothing through its windows");
}

WebKitWebContext* make_web_context(const context::Context& context, App* app) {
  // One persistent data folder for every web view: local storage survives a
  // restart and both windows share it.
  const auto data = app_data_dir(context.config.identifier);
  const auto cache = app_cache_dir(context.config.identifier);
  // The pages keep the sign-in token in local storage: owner-only folders.
  if (data) g_mkdir_with_parents(data->c_str(), 0700);
  // When either folder cannot be found, an ephemeral manager is used and nothing persists.
  // Otherwise web data goes under data/webview and the cache goes in the cache folder.
  WebKitWebsiteDataManager* manager =
      data && cache ? webkit_website_data_manager_new("base-data-directory", (*data / "webview").c_str(),
                                                      "base-cache-directory", cache->c_str(), nullptr)
                    : webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  const std::string scheme = scheme_of(context.settings.app_origin);
  // The App pointer is the scheme handler's user data, so the App must outlive this context; ~App
  // unrefs it last.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_scheme_request, app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Registered as secure and CORS-enabled, so its pages can fetch assets, and the handler pairs
  // this with Access-Control-Allow-Origin *.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  g_signal_connect(web_context, "download-started", G_CALLBACK(refuse_download), nullptr);
  return web_context;
}

}  // namespace

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  // Only one handler is kept; a later call replaces the earlier one.
  invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::on_window_created(WindowCreatedHook hook) {
  window_created_ = std::move(hook);
  return *this;
}

std::unique_ptr<App> Builder::build(context::Context context) {
  // Chosen before GTK starts: the choice sets switches GTK reads at start.
  const RenderingPath rendering_path = choose_rendering_path(machine_graphics());
  apply_rendering_path_to_process(rendering_path);
  // Only X11 is allowed, so gtk_init_check fails when no X display can be opened.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) throw BuildError("cannot open the X11 display");

  // The builder's plugin list is copied, not moved.
  auto app = std::make_unique<App>(std::move(context), rendering_path, plugins_, invoke_handler_, window_created_);
  // Windows declared with create false are not opened here; bring_forward can create them later
  // from the same configuration.
  for (const WindowConfig& config : app->context().config.windows) {
    if (config.create) app->create_window(config);
  }
  // Plugin setups run in the order the plugins were added, after the windows exist. A failure
  // throws, and the unique_ptr then destroys the half-built App.
  for (const Plugin& plugin : app->plugins()) {
    if (plugin.setup && !plugin.setup(*app)) throw BuildError("setup of plugin \"" + plugin.name + "\" failed");
  }
  if (setup_ && !setup_(*app)) throw BuildError("the application's setup hook failed");
  return app;
}

App::App(context::Context context, RenderingPath rendering_path, std::vector<Plugin> plugins, InvokeHandler handler,
         WindowCreatedHook window_created)
    : context_(std::move(context)),
      plugins_(std::move(plugins)),
      invoke_handler_(std::move(handler)),
      window_created_(std::move(window_created)),
      rendering_path_(rendering_path),
      web_session_(std::make_unique<WebSession>(app_cache_dir(context_.config.identifier))),
      core_plugins_(core_plugins()) {
  // Made in the body because it needs this and web_session_, which the member initializers have
  // already built.
  web_session_->context = make_web_context(context_, this);
}

App::~App() {
  // The windows are moved out first, so windows_ is empty while each Window is destroyed. The web
  // context is unreffed only after every window is gone.
  auto windows = std::move(windows_);
  windows_.clear();
  windows.clear();
  g_object_unref(web_session_->context);
}

int App::run() {
  // With no window the loop is not started, and the exit code (0 unless exit() set it) is returned
  // at once.
  if (windows_.empty()) return exit_code_;
  running_ = true;
  gtk_main();
  running_ = false;
  return exit_code_;
}

void App::exit(int code) {
  exit_code_ = code;
  for (auto& [label, window] : windows_) gtk_widget_hide(GTK_WIDGET(window->gtk_window()));
  // Windows are hidden at once. The loop is quit only when it is running.
  if (running_) gtk_main_quit();
}

Window& App::create_window(const WindowConfig& config) {
  // Labels are unique; a duplicate throws std::invalid_argument.
  if (windows_.count(config.label))
    throw std::invalid_argument("a window with label " + config.label + " already exists");
  auto window = std::make_unique<Window>(*this, config);
  Window& ref = *window;
  // Stored before the hook runs and the page opens, so the window can be found by its label while
  // its first page loads.
  windows_.emplace(config.label, std::move(window));
  if (window_created_) window_created_(ref);
  ref.open(app_url(config.url), config.visible);
  return ref;
}

Window* App::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool App::bring_forward(const std::string& label) {
  Window* window = this->window(label);
  if (!window) {
    const auto& declared = context_.config.windows;
    const auto config =
        std::find_if(declared.begin(), declared.end(), [&label](const WindowConfig& c) { return c.label == label; });
    if (config == declared.end()) return false;
    // A declared window that was closed is recreated from its configuration; an undeclared label
    // gives false.
    window = &create_window(*config);
  }
  gtk_widget_show_all(GTK_WIDGET(window->gtk_window()));
  gtk_window_present(window->gtk_window());
  return true;
}

std::vector<std::string> App::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::string App::app_url(const std::string& url) const {
  // Example: "index.html" becomes origin + "/index.html", "/a" becomes origin + "/a", and ""
  // becomes origin + "/".
  if (url.find("://") != std::string::npos) return url;
  return context_.settings.app_origin + (url.empty() || url[0] != '/' ? "/" : "") + url;
}

bool App::is_app_url(const std::string& url) const {
  const std::string& origin = context_.settings.app_origin;
  return url.compare(0, origin.size(), origin) == 0 &&
         (url.size() == origin.size() || std::strchr("/?#", url[origin.size()]) != nullptr);
}

namespace {

// Runs a command handler; argument errors and any other failure become the
// call's error instead of ending the process.
template <typename Handler>
bool guarded(Invocation& call, Handler&& handler) {
  // Returning true after a rejection stops the caller from adding its own "not found" or "not
  // available" rejection. Exceptions not derived from std::exception propagate.
  try {
    return handler();
  } catch (const std::exception& e) {
    call.responder.reject(e.what());
    return true;
  }
}

}  // namespace

void App::dispatch(Invocation& call) {
  const auto name = context::parse_command_name(call.command);
  // Application commands skip the capability check entirely.
  if (name && !name->plugin) return run_application_command(call);
  // Malformed "plugin:" names get here too: the capability admits none of them.
  const context::CheckResult check =
      context_.capability->check(call.command, call.window_label, call.webview_label, call.local);
  if (!check.admitted) {
    call.responder.reject(check.error);
    return;
  }
  // The admitted scopes go on to the plugin command through the call.
  call.scope_ids = check.scope_ids;
  if (!name || !run_plugin_command(*name, call)) {
    call.responder.reject("Command " + call.command + " is not available in this application");
  }
}

void App::run_application_command(Invocation& call) {
  // A missing handler, or a handler that returns false, both give "not found".
  if (!guarded(call, [&] { return invoke_handler_ && invoke_handler_(*this, call); })) {
    call.responder.reject("Command " + call.command + " not found");
  }
}

bool App::run_plugin_command(const context::CommandName& name, Invocation& call) {
  // Core plugins are searched first. If a core plugin with the same name does not answer the
  // command, the added plugins are still tried.
  for (const auto* list : {&core_plugins_, &plugins_}) {
    for (const Plugin& plugin : *list) {
      if (plugin.name != *name.plugin) continue;
      if (guarded(call, [&] { return run_command(plugin.commands, name.command, *this, call); })) return true;
    }
  }
  return false;
}

void App::emit(const std::string& event, const json& payload, std::optional<std::string> target) {
  // The values are captured by copy because the work may run later on the main thread. windows_
  // and events_ are read only there.
  on_main([this, event, payload, target] {
    for (auto& [label, window] : windows_) {
      if (target && *target != label) continue;
      // Without a target every window is considered, but a window gets the event only if its page
      // listens to it.
      if (events_.listens(label, event)) ipc::deliver_event(*window, event, payload);
    }
  });
}

void App::on_main(std::function<void()> work) {
  // Not g_main_context_invoke: while no loop runs (shutdown), it would run the
  // work on the calling worker thread.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  // The function is copied to the heap, run once, and deleted by the destroy notify. If the loop
  // never iterates again, it is dropped without running.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Detached, so nothing can join it: the work must not rely on anything that may be destroyed
// before it ends.
void App::spawn(std::function<void()> work) { std::thread(std::move(work)).detach(); }

void App::page_ended(const std::string& label) {
  // The page's listeners are forgotten before the plugins are told the page ended.
  events_.forget(label);
  for (const auto* list : {&core_plugins_, &plugins_})
    for (const Plugin& plugin : *list)
      if (plugin.page_ended) plugin.page_ended(*this, label);
}

void App::window_destroyed(const std::string& label) {
  // Runs even when no window has that label.
  page_ended(label);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // Erased before destruction, so lookups made while the Window is being destroyed no longer find
  // it.
  auto doomed = std::move(it->second);
  windows_.erase(it);
  doomed.reset();
  // Closing the last window ends run(), which returns exit_code_.
  if (windows_.empty() && running_) gtk_main_quit();
}

}  // namespace orvane::runtime
