#pragma once
// Folds SQLite's write-ahead log back into the database on a thread of its
// own: passively once the log grows large, and with truncation once no write
// has touched it for a quiet spell (SQLite's own checkpoints never shrink the
// file, and cannot finish while readers keep coming).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace standin {

class Database;

class IdleCheckpointer {
 public:
  IdleCheckpointer(Database& db, std::string wal_path, std::chrono::milliseconds quiet);
  ~IdleCheckpointer();  // stops the thread
  IdleCheckpointer(const IdleCheckpointer&) = delete;

 private:
  void run();
  // The checkpoint mode this look at the log calls for, or nullptr.
  const char* mode_for_log();

  Database& db_;
  std::string wal_path_;
  std::chrono::milliseconds quiet_;
  struct LogState {
    off_t size = 0;
    timespec modified{};
  } seen_;
  std::chrono::steady_clock::time_point unchanged_since_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace standin
