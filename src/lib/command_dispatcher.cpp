#include "lib/command_dispatcher.h"

#include "lib/widget_token.h"
#include "runtime/args.h"
#include "runtime/paths.h"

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

// Until the installer download lands in src/updater, the two update commands
// decode their arguments and answer that the update is not available.
void update_download(runtime::App&, Invocation call) {
  const Args args(call);
  args.string("url");
  args.optional_u64("total");
  call.responder.reject("update download is not available in this build");
}

void update_install(runtime::App&, Invocation& call) {
  Args(call).string("path");
  call.responder.reject("update install is not available in this build");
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
