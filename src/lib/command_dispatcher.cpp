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
  // Off the main thread: a page's flood of writes (each with an fsync) would
  // stall every window's calls.
  static TokenFileWriter& writer = *new TokenFileWriter();  // lives as long as its last write
  writer.write(*folder, token, [responder = call.responder](const std::optional<std::string>& error) {
    if (error) {
      responder.reject(*error);
    } else {
      responder.resolve(nullptr);
    }
  });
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

void island_start(runtime::App&, Invocation& call) {
  const Args args(call);
  args.u32("seconds");
  args.optional_string("label");
  call.responder.reject(kIslandRefusal);
}

void island_refusal(runtime::App&, Invocation& call) { call.responder.reject(kIslandRefusal); }

// Runs on a worker thread; argument errors are answered from there too.
void update_download_later(runtime::App& app, Invocation& call) {
  runtime::App::spawn([&app, call]() mutable {
    try {
      update_download(app, call);
    } catch (const std::exception& e) {
      call.responder.reject(e.what());
    }
  });
}

}  // namespace

const runtime::CommandTable& application_commands() {
  static const runtime::CommandTable table = {
      {"platform_os", [](runtime::App&, Invocation& call) { call.responder.resolve("windows"); }},
      {"widget_token_write", widget_token_write},
      {"island_start", island_start},
      {"island_stop", island_refusal},
      {"island_status", island_refusal},
      {"update_download", update_download_later},
      {"update_install", update_install},
  };
  return table;
}

bool command_dispatcher(runtime::App& app, Invocation& call) {
  return runtime::run_command(application_commands(), call.command, app, call);
}

}  // namespace orvane
