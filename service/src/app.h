#pragma once
// Everything a request handler can reach: settings, storage, the clock and the
// test-mode state.
#include <map>
#include <mutex>
#include <string>

#include "clock.h"
#include "db.h"
#include "settings.h"
#include "test_mode.h"

namespace standin {

class App {
 public:
  explicit App(Settings settings) : settings(std::move(settings)), db(this->settings.db_path) {}

  Settings settings;
  Database db;
  ServiceClock clock;
  TestState test;

  // Argon2id hashes are slow on purpose; the seed's passwords are hashed once
  // per process and reused by every test-mode reset.
  std::string seed_password_hash(const std::string& password);

 private:
  std::mutex hash_mutex_;
  std::map<std::string, std::string> hash_cache_;
};

}  // namespace standin
