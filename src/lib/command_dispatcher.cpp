#include "lib/command_dispatcher.h"

#include "lib/widget_token.h"
#include "runtime/args.h"
#include "runtime/paths.h"
#include "updater/updater.h"

namespace orvane {

namespace {

using runtime::Args;
using runtime::Invocation;

constexpr const char* kIslandRefusal = "灵动岛能力仅 Android 提供";

void widget_token_write(runtime::App& app, Invocation& call) {
  const std::string token = Args(call).string("token");
  const auto folder = runtime::app_data_dir(app.context().config.identifier);
  if (!folder) {
    call.responder.reject("resolve app_data_dir failed: unknown path");
    return;
  }
  if (auto error = write_widget_token(*folder, token)) {
    call.responder.reject(*error);
  } else {
    call.responder.resolve(nullptr);
  }
}

// The one installer downloader of the process (it remembers the last download).
updater::Updater& installer(runtime::App& app) {
  static updater::Updater instance(
      [identifier = app.context().config.identifier] { return runtime::app_data_dir(identifier); });
  return instance;
}

void update_download(runtime::App& app, Invocation call) {
  const Args args(call);
  const std::string url = args.string("url");
  const auto total = args.optional_u64("total");
  const auto result = installer(app).download(
      url, total, [&app](const updater::Progress& progress) { app.emit(updater::kProgressEvent, progress.to_json()); });
  if (result.ok) {
    call.responder.resolve(result.path);
  } else {
    call.responder.reject(result.error);
  }
}

// Starts the installer, then ends the application with exit code 0.
void update_install(runtime::App& app, Invocation& call) {
  const auto result = installer(app).install(Args(call).string("path"));
  if (!result.exit_now) {
    call.responder.reject(result.error);
    return;
  }
  call.responder.resolve(nullptr);
  app.exit(0);
}

}  // namespace

bool command_dispatcher(runtime::App& app, Invocation& call) {
  const std::string& name = call.command;
  if (name == "platform_os") {
    call.responder.resolve("windows");
  } else if (name == "widget_token_write") {
    widget_token_write(app, call);
  } else if (name == "island_start") {
    const Args args(call);
    args.u32("seconds");
    args.optional_string("label");
    call.responder.reject(kIslandRefusal);
  } else if (name == "island_stop" || name == "island_status") {
    call.responder.reject(kIslandRefusal);
  } else if (name == "update_download") {
    // Runs on a worker thread; argument errors are answered from there too.
    runtime::App::spawn([&app, call]() mutable {
      try {
        update_download(app, call);
      } catch (const std::exception& e) {
        call.responder.reject(e.what());
      }
    });
  } else if (name == "update_install") {
    update_install(app, call);
  } else {
    return false;
  }
  return true;
}

}  // namespace orvane
