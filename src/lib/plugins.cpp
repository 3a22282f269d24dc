#include "lib/plugins.h"

#include <glib.h>

#include <chrono>
#include <memory>

#include "http/http_bridge.h"
#include "runtime/notification_plugin.h"
#include "runtime/paths.h"

namespace orvane {

namespace {

using BridgeSlot = std::shared_ptr<std::unique_ptr<http::HttpBridge>>;

// Exchanges a page has left alone this long are freed: its page went away or
// forgot them (the front end gives a request 15 s in all).
constexpr auto kIdleExchange = std::chrono::seconds(60);
constexpr guint kIdleSweepSeconds = 30;

// Frees idle exchanges now and then, for as long as the bridge exists.
void sweep_idle_exchanges(const BridgeSlot& bridge) {
  g_timeout_add_seconds_full(
      G_PRIORITY_LOW, kIdleSweepSeconds,
      [](gpointer data) -> gboolean {
        const BridgeSlot slot = static_cast<std::weak_ptr<BridgeSlot::element_type>*>(data)->lock();
        if (!slot || !*slot) return G_SOURCE_REMOVE;
        (*slot)->drop_idle(kIdleExchange);
        return G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<BridgeSlot::element_type>(bridge),
      [](gpointer data) { delete static_cast<std::weak_ptr<BridgeSlot::element_type>*>(data); });
}

// The bridge's commands; it tells them apart and answers them itself.
runtime::CommandTable bridge_commands(const BridgeSlot& bridge) {
  runtime::CommandTable commands;
  for (const char* command : {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}) {
    commands.emplace(command, [bridge, command](runtime::App&, runtime::Invocation& call) {
      if (!*bridge) throw std::runtime_error("the HTTP bridge is not set up");
      (*bridge)->call(command, call.args, call.scope_ids, call.window_label,
                      [responder = call.responder](http::Reply reply) {
                        if (reply.ok) {
                          responder.resolve(std::move(reply.value));
                        } else {
                          responder.reject(std::move(reply.error));
                        }
                      });
    });
  }
  return commands;
}

// Plugins of the application itself: no commands, no state; setup reports success.
runtime::Plugin empty_plugin(const char* name) {
  return {name, [](runtime::App&) { return true; }, {}};
}

}  // namespace

runtime::Plugin http_plugin() {
  // Made by the plugin's setup, once the application (and its data folder) is known.
  auto bridge = std::make_shared<std::unique_ptr<http::HttpBridge>>();
  auto setup = [bridge](runtime::App& app) {
    // Without a data folder the cookies last as long as the process.
    const auto folder = runtime::app_data_dir(app.context().config.identifier);
    *bridge = std::make_unique<http::HttpBridge>(*app.context().http_scopes,
                                                 folder ? *folder / "http-cookies.txt" : std::filesystem::path());
    sweep_idle_exchanges(bridge);
    return true;
  };
  // A window's page owns the exchanges it made: they end with it.
  auto page_ended = [bridge](runtime::App&, const std::string& window_label) {
    if (*bridge) (*bridge)->end_page(window_label);
  };
  return {"http", setup, bridge_commands(bridge), page_ended};
}

std::vector<runtime::Plugin> application_plugins() {
  return {http_plugin(), runtime::notification_plugin(), empty_plugin("updater"), empty_plugin("island")};
}

}  // namespace orvane
