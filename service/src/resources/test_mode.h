#pragma once
// Test mode (--test-mode, loopback only): the request log, injected faults and
// the /__test/* control endpoints (clock, faults, request log, reset).
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class App;
using nlohmann::json;

struct Fault {
  std::string method;         // "" = any method
  std::string path;           // exact request path, e.g. /api/v1/today
  int remaining = 1;          // requests still to be affected
  std::optional<int> status;  // answer with this status instead of the route
  json body;                  // JSON body (a text body is sent as text)
  int delay_ms = 0;           // wait before answering
};

class TestState {
 public:
  // Entries are kept as JSON text, so that a body is written back as it came,
  // however deeply it nests.
  void record(std::string entry);
  std::string request_log() const;  // a JSON array
  void clear_log();

  void add_fault(Fault fault);
  std::optional<Fault> take_fault(const std::string& method, const std::string& path);
  void clear_faults();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<Fault> faults_;
};

// In test mode: records the request and applies a matching fault. Returns true
// when the fault has answered the request (the route must not run).
bool intercept_for_tests(App& app, const httplib::Request& req, httplib::Response& res);

void register_test_routes(App& app, httplib::Server& server);

}  // namespace standin
