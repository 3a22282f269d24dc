#include "lib/plugins.h"

#include <memory>

#include "http/http_bridge.h"
#include "runtime/paths.h"

namespace orvane {

runtime::Plugin http_plugin() {
  // Made by the plugin's setup, once the application (and its data folder) is known.
  auto bridge = std::make_shared<std::unique_ptr<http::HttpBridge>>();
  auto setup = [bridge](runtime::App& app) {
    const auto folder = runtime::app_data_dir(app.context().config.identifier);
    if (!folder) return false;
    *bridge = std::make_unique<http::HttpBridge>(*app.context().http_scopes, *folder / "http-cookies.txt");
    return true;
  };
  auto handle = [bridge](runtime::App&, const std::string& command, runtime::Invocation& call) {
    if (!*bridge) return false;
    (*bridge)->call(command, call.args, call.scope_ids, [responder = call.responder](http::Reply reply) {
      if (reply.ok) {
        responder.resolve(std::move(reply.value));
      } else {
        responder.reject(std::move(reply.error));
      }
    });
    return true;
  };
  return {"http", setup, handle};
}

runtime::Plugin empty_plugin(const char* name) {
  return {name, [](runtime::App&) { return true; }, nullptr};
}

}  // namespace orvane
