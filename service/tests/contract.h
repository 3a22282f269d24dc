#pragma once
// The contract-test fixture: one service per test process (started on first
// use, test mode, no demo records, known passwords), reset to the seed and
// the fixed clock before every test, with clients signed in as the demo user
// and the demo administrator.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "service_process.h"

namespace standin_test {

using nlohmann::json;

inline constexpr const char* kUserPassword = "contract-user-pass";
inline constexpr const char* kAdminPassword = "contract-admin-pass";
// Default clock of every test: Wednesday 2025-03-12, 12:00 in Shanghai.
inline constexpr const char* kDefaultNow = "2025-03-12T04:00:00Z";
inline constexpr const char* kDefaultZone = "Asia/Shanghai";

struct Answer {
  int status = 0;
  json body;         // parsed JSON, or null for an empty / non-JSON body
  std::string text;  // the raw body
  httplib::Headers headers;
  std::string header(const std::string& name) const;
};

class ApiClient {
 public:
  explicit ApiClient(int port);
  void sign_in(const std::string& login, const std::string& password);
  void set_token(std::string token) { token_ = std::move(token); }
  const std::string& token() const { return token_; }

  // Paths are relative to /api/v1 unless they start with "/__test" or "/releases".
  Answer get(const std::string& path);
  Answer post(const std::string& path, const json& body);
  Answer post_raw(const std::string& path, const std::string& body, const std::string& content_type);
  Answer put(const std::string& path, const json& body);
  Answer patch(const std::string& path, const json& body);
  Answer del(const std::string& path);
  Answer options(const std::string& path, const httplib::Headers& headers);

 private:
  std::string full(const std::string& path) const;
  httplib::Headers headers() const;
  std::unique_ptr<httplib::Client> http_;
  std::string token_;
};

// The shared service of this test process.
class SharedService {
 public:
  static SharedService& get();
  int port() const { return process_->port(); }
  std::string db_path() const { return dir_.file("standin.sqlite3"); }
  void restart();  // stop and start on the same database

 private:
  SharedService();
  TempDir dir_;
  std::unique_ptr<ServiceProcess> process_;
};

class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Sets the service clock (an ISO instant) and zone.
  void set_clock(const std::string& now, const std::string& zone = kDefaultZone);
  void reset_service();
  // Runs `fn` with the clock at 12:00 Shanghai time of `day`, then puts the
  // default clock back.
  void on_day(const std::string& day, const std::function<void()>& fn);

  // Creates a habit for the demo user; answers its id.
  std::string create_habit(const json& schedule, const std::string& name = "阅读",
                           const std::string& category = "reading");
  // The demo user's check-in of `value` on `day`.
  Answer check_in_on(const std::string& day, const std::string& habit_id, double value = 1);

  std::unique_ptr<ApiClient> user;   // the demo user, signed in
  std::unique_ptr<ApiClient> admin;  // the demo administrator, signed in
  std::unique_ptr<ApiClient> anon;   // no token
};

// Asserts a 422 whose first entry names the field in its loc.
void expect_invalid(const Answer& a, const std::string& field);

}  // namespace standin_test
