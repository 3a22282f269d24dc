#include "runtime/app.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

namespace orvane::runtime {
namespace {

// Work handed over from a worker thread runs on the thread that runs the main
// loop, also while no loop runs at that moment (as during shutdown), never on
// the worker itself.
TEST(OnMain, WorkFromAWorkerWaitsForTheMainLoop) {
  std::thread::id ran_on;
  std::thread worker([&] { App::on_main([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran_on, std::thread::id());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace orvane::runtime
