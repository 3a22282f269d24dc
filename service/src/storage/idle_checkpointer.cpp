/*
 * A background thread looks at the write-ahead log file every 200 ms while holding mutex_. When
 * the log's size and modification time call for it, the thread runs a checkpoint through a pooled
 * connection, with the lock released. The destructor sets stop_ and joins the thread.
 */
#include "idle_checkpointer.h"

#include <sys/stat.h>

#include "db.h"

namespace standin {
namespace {

constexpr off_t kLargeLog = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds kTick{200};

}  // namespace

IdleCheckpointer::IdleCheckpointer(Database& db, std::string wal_path, std::chrono::milliseconds quiet)
    : db_(db), wal_path_(std::move(wal_path)), quiet_(quiet), thread_([this] { run(); }) {}

IdleCheckpointer::~IdleCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_.notify_all();
  thread_.join();
}

const char* IdleCheckpointer::mode_for_log() {
  struct stat now {};
  if (::stat(wal_path_.c_str(), &now) != 0) return nullptr;
  const bool changed = now.st_size != seen_.size || now.st_mtim.tv_sec != seen_.modified.tv_sec ||
                       now.st_mtim.tv_nsec != seen_.modified.tv_nsec;
  seen_ = {now.st_size, now.st_mtim};
  const auto at = std::chrono::steady_clock::now();
  if (changed) unchanged_since_ = at;
  // With quiet_ at 2000 ms, a non-empty log left unchanged for 2100 ms gets TRUNCATE. A log that
  // keeps changing only ever gets PASSIVE, and only once it is past 4 MiB.
  if (now.st_size > 0 && at - unchanged_since_ >= quiet_) return "TRUNCATE";
  if (now.st_size > kLargeLog) return "PASSIVE";
  return nullptr;
}

void IdleCheckpointer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_.wait_for(lock, kTick, [this] { return stop_; })) {
    const char* mode = mode_for_log();
    if (!mode) continue;
    // The lock is released so that the destructor's lock_guard is not held up while a slow
    // checkpoint runs.
    lock.unlock();
    try {
      auto conn = db_.acquire();
      conn->exec(std::string("PRAGMA wal_checkpoint(") + mode + ")");
    } catch (const DbError&) {
      // Busy after all: the next round tries again.
    }
    lock.lock();
  }
}

}  // namespace standin
