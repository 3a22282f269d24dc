#pragma once
// SQLite storage: a small pool of connections (WAL, foreign keys on), cached
// prepared statements, transactions and the schema migrations.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace standin {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The database stayed locked by another writer for the whole busy timeout.
struct DbBusy : DbError {
  using DbError::DbError;
};

class Connection;
class IdleCheckpointer;

// Write transactions take turns first come, first served: each waits until
// those before it have had theirs. (A mutex's timed lock promises no order: a
// later writer could pass one that waits and leave it to time out.)
class WriterTurn {
 public:
  // Waits for this writer's turn; false after `limit`, having left the line.
  bool take(std::chrono::milliseconds limit);
  void give_back();
  size_t waiting();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<uint64_t> line_;
  uint64_t next_ticket_ = 0;
  bool taken_ = false;
};

// One running statement; reset (and handed back to the cache) when it goes.
class Query {
 public:
  Query(Connection& conn, sqlite3_stmt* stmt, bool cached);
  Query(Query&& other) noexcept;
  Query(const Query&) = delete;
  ~Query();

  bool next();  // steps to the next row; false when done
  void run();   // steps to the end (statements without rows)

  bool is_null(int col) const;
  int64_t i64(int col) const;
  int i32(int col) const { return static_cast<int>(i64(col)); }
  bool flag(int col) const { return i64(col) != 0; }
  double real(int col) const;
  std::string text(int col) const;
  std::string_view view(int col) const;  // valid until the next step
  std::optional<std::string> opt_text(int col) const;
  std::optional<int64_t> opt_i64(int col) const;
  std::optional<double> opt_real(int col) const;

  // Binding (1-based, in argument order).
  void bind(int i, std::nullptr_t);
  void bind(int i, int64_t v);
  void bind(int i, int v) { bind(i, static_cast<int64_t>(v)); }
  void bind(int i, bool v) { bind(i, static_cast<int64_t>(v ? 1 : 0)); }
  void bind(int i, double v);
  void bind(int i, std::string_view v);
  void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
  void bind(int i, const char* v) { bind(i, std::string_view(v)); }
  template <class T>
  void bind(int i, const std::optional<T>& v) {
    if (v) bind(i, *v);
    else bind(i, nullptr);
  }

 private:
  Connection* conn_;
  sqlite3_stmt* stmt_;
  bool cached_;
};

class Connection {
 public:
  // Write transactions on connections sharing `writer_turn` take turns on it.
  explicit Connection(const std::string& path, WriterTurn* writer_turn = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;

  void exec(const std::string& sql);  // one or more statements, no parameters

  template <class... A>
  Query query(std::string_view sql, const A&... args) {
    Query q = prepare(sql);
    int i = 0;
    (q.bind(++i, args), ...);
    return q;
  }
  template <class... A>
  void run(std::string_view sql, const A&... args) {
    query(sql, args...).run();
  }
  // First column of the first row, or nullopt without a row / for NULL.
  template <class... A>
  std::optional<int64_t> scalar(std::string_view sql, const A&... args) {
    Query q = query(sql, args...);
    if (!q.next()) return std::nullopt;
    return q.opt_i64(0);
  }
  int64_t last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  sqlite3* handle() { return db_; }
  WriterTurn* writer_turn() { return writer_turn_; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  friend class Query;
  Query prepare(std::string_view sql);
  void give_back(sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  WriterTurn* writer_turn_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// BEGIN IMMEDIATE (writes) or BEGIN (reads); rolls back unless committed.
// Writers of one service wait for their turn in line, woken as soon as the
// previous write ends (SQLite's own busy wait polls with growing sleeps, and
// in no order); a writer still waiting after the busy timeout gets DbBusy.
class Transaction {
 public:
  Transaction(Connection& conn, bool write);
  ~Transaction();
  void commit();

 private:
  void give_back_turn();

  Connection& conn_;
  bool holds_turn_ = false;
  bool open_ = true;
};

inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// A schema step: applied once, in list order, recorded in PRAGMA user_version.
struct Migration {
  const char* name;
  const char* sql;
};
// The full, ordered list (migrations.cpp). Append new steps at the end only.
const std::vector<Migration>& migrations();

class Database {
 public:
  explicit Database(std::string path);
  ~Database();

  // Creates the schema or brings it up to date; run once before serving.
  void migrate();

  class Lease {
   public:
    Lease(Database& db, std::unique_ptr<Connection> conn) : db_(db), conn_(std::move(conn)) {}
    Lease(Lease&&) = default;
    ~Lease();
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }

   private:
    Database& db_;
    std::unique_ptr<Connection> conn_;
  };
  Lease acquire();

  // Empties every table (ids restart), for the test-mode reset.
  static void clear_all_tables(Connection& conn);

  // Moves checkpoints off the writers' path to an IdleCheckpointer (no commit
  // copies the log back any more); it stops with the Database.
  void checkpoint_when_idle(std::chrono::milliseconds quiet);

 private:
  std::string path_;
  WriterTurn writer_turn_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::atomic<bool> background_checkpoints_ = false;
  std::unique_ptr<IdleCheckpointer> checkpointer_;  // last: stops before the pool goes
};

}  // namespace standin
