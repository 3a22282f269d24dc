// orvane-standin: the stand-in REST service. Flags and settings: service/README.md.
#include <signal.h>
#include <sodium.h>

#include <iostream>
#include <thread>

#include "app.h"
#include "http_server.h"
#include "resources.h"
#include "router.h"
#include "seed.h"
#include "test_mode.h"
#include "updates.h"

using namespace standin;

namespace {

// Seeds only an empty database: a users count of zero, or no count at all, runs the seed inside
// the same transaction, which commits either way.
void seed_on_first_start(App& app) {
  auto conn = app.db.acquire();
  Transaction tx(*conn, true);
  if (conn->scalar("SELECT count(*) FROM users").value_or(0) == 0) seed_database(app, *conn);
  tx.commit();
}

// SIGINT / SIGTERM stop the server; the main thread then returns normally.
std::thread stop_on_signal(HttpServer& server, sigset_t signals) {
  return std::thread([&server, signals] {
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
  });
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = parse_command_line(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "orvane-standin: " << e.what() << "\n"
              << "usage: orvane-standin [--host H] [--port P] [--db FILE] [--config FILE] [--releases DIR] "
                 "[--test-mode] [--no-demo]\n";
    // Exit status 2 marks a bad command line; every later failure exits with 1.
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "orvane-standin: libsodium failed to start\n";
    return 1;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocking SIGINT and SIGTERM before any other thread starts means every later thread inherits
  // the mask, so the signals reach only the sigwait in the stop thread.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  App app(settings);
  HttpServer server;
  Router router(app, server);  // lives as long as the server: routes refer to it
  try {
    app.db.migrate();
    seed_on_first_start(app);
    app.db.checkpoint_when_idle(std::chrono::seconds(2));
    register_all_routes(router);
    if (settings.test_mode) register_test_routes(app, server);
    router.finish();
    // Runs on the event thread once a head announces a body, so the router can refuse it before
    // any body bytes are read.
    server.set_body_admission([&router](const RequestHead& head) { return router.admit_body(head); });
    server.serve_files(kReleasesPrefix, [&app](const RequestHead& head) { return release_file(app, head); });
  } catch (const std::exception& e) {
    std::cerr << "orvane-standin: " << e.what() << "\n";
    return 1;
  }
  // Binding comes after all routes are registered; the bound port is read back so that a requested
  // port 0 shows the real one in base_url.
  const int port = server.bind(settings.host, settings.port);
  if (port <= 0) {
    std::cerr << "orvane-standin: cannot listen on " << settings.host << ":" << settings.port << "\n";
    return 1;
  }
  app.settings.port = port;
  std::cout << "orvane-standin listening on " << app.settings.base_url() << (settings.test_mode ? " (test mode)" : "")
            << std::endl;
  // Detached: serve() returns once stop() clears the running flag, and main then exits without
  // joining.
  stop_on_signal(server, signals).detach();
  return server.serve() ? 0 : 1;
}
