/*
 * Starts the application: registers the plugins and command handler, builds the generated context
 * on a thread with an 8 MiB stack, claims the single-instance lock on the data folder, then builds
 * and runs the App. A handed-over start exits 0; a folder in use or a failed lock exits 1 with a
 * message; thread, context or build failures exit 101 through fail_start.
 */
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "context/context.h"
#include "lib/command_dispatcher.h"
#include "lib/plugins.h"
#include "runtime/paths.h"
#include "runtime/single_instance.h"

namespace orvane {

namespace {

constexpr size_t kContextThreadStack = 8 * 1024 * 1024;

[[noreturn]] void fail_start(const std::string& line) {
  std::fprintf(stderr, "orvane: %s\n", line.c_str());
  std::fflush(stderr);
  // _Exit skips destructors and atexit handlers, so nothing half-built is torn down on the way
  // out.
  std::_Exit(101);
}

struct ContextJob {
  std::optional<context::Context> result;
  std::string panic;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "orvane-context");
  // Exceptions must not leave a thread's start routine; they are kept as text for the joining
  // thread.
  try {
    job->result.emplace(context::generate_context(context::embedded_assets()));
  } catch (const std::exception& e) {
    job->panic = e.what();
  } catch (...) {
    job->panic = "unknown error";
  }
  return nullptr;
}

// Builds the context on a thread of its own with an 8 MiB stack and joins it.
context::Context context_on_own_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error) + " (os error " +
               std::to_string(error) + ")");
  }
  pthread_join(thread, nullptr);
  // An empty result means generate_context threw; panic holds its message.
  if (!job.result) fail_start("the generated application context panicked during its creation: " + job.panic);
  return std::move(*job.result);
}

}  // namespace

int run_with(const std::function<void(runtime::Builder&, context::Context&)>& extend) {
  runtime::Builder builder;
  for (runtime::Plugin& plugin : application_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(command_dispatcher).setup([](runtime::App&) { return true; });

  context::Context context = context_on_own_thread();
  const auto folder = runtime::app_data_dir(context.config.identifier);
  runtime::InstanceClaim instance(context.config.identifier, folder);
  // handed_over ends this process with 0 before anything is built.
  if (instance.outcome() == runtime::InstanceClaim::Outcome::handed_over) return 0;
  if (instance.outcome() == runtime::InstanceClaim::Outcome::folder_in_use) {
    std::fprintf(stderr,
                 "orvane: another instance of the application is running on the data folder %s; "
                 "this one ends without starting\n",
                 folder->c_str());
    return 1;
  }
  if (instance.outcome() == runtime::InstanceClaim::Outcome::lock_failed) {
    std::fprintf(stderr,
                 "orvane: %s; without it another instance could write the same data folder, so this one ends "
                 "without starting\n",
                 instance.lock_error().c_str());
    return 1;
  }
  // Taken before context is moved into build; empty when the config lists no windows.
  const std::string main_window = context.config.windows.empty() ? "" : context.config.windows.front().label;
  // extend sees builder and context after the instance claim and before build; run passes none.
  if (extend) extend(builder, context);
  std::unique_ptr<runtime::App> app;
  try {
    app = builder.build(std::move(context));
  } catch (const std::exception& e) {
    fail_start(std::string("building the application failed: ") + e.what());
  }
  // Starting the application again brings its main window forward, made
  // again when the user closed it while another window kept the app running.
  instance.on_activated([&app, main_window] { app->bring_forward(main_window); });
  return app->run();
}

int run() { return run_with(nullptr); }

}  // namespace orvane
