#include "db.h"

#include <algorithm>

#include "idle_checkpointer.h"

namespace standin {

Query::Query(Connection& conn, sqlite3_stmt* stmt, bool cached) : conn_(&conn), stmt_(stmt), cached_(cached) {}

// The source gives up its statement, so only this object resets and returns or finalizes it.
Query::Query(Query&& other) noexcept : conn_(other.conn_), stmt_(other.stmt_), cached_(other.cached_) {
  other.stmt_ = nullptr;
}

Query::~Query() {
  if (!stmt_) return;
  // Resetting and clearing bindings leaves a cached statement ready for the next prepare of the
  // same text, with no leftover parameters.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (cached_) conn_->give_back(stmt_);
  else sqlite3_finalize(stmt_);
}

bool Query::next() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail never returns, so every path out of this function either yields a row flag or throws.
  conn_->fail("step");
}

void Query::run() {
  while (next()) {
  }
}

bool Query::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
int64_t Query::i64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Query::real(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Query::text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // Copies using the byte length, so text holding NUL bytes is kept whole; SQL NULL comes back as
  // an empty string.
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}
std::string_view Query::view(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

std::optional<std::string> Query::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}
std::optional<int64_t> Query::opt_i64(int col) const {
  if (is_null(col)) return std::nullopt;
  return i64(col);
}
std::optional<double> Query::opt_real(int col) const {
  if (is_null(col)) return std::nullopt;
  return real(col);
}

void Query::bind(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
void Query::bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
void Query::bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
void Query::bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary that dies
  // before the statement steps.
  sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

Connection::Connection(const std::string& path, WriterTurn* writer_turn) : writer_turn_(writer_turn) {
  // NOMUTEX drops SQLite's per-connection locking; a connection is used by one holder of a Lease
  // at a time.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, and it must still be closed.
    const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DbError("cannot open database " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, static_cast<int>(kBusyTimeout.count()));
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Connection::~Connection() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Connection::fail(const std::string& what) const {
  const std::string msg = "sqlite " + what + ": " + sqlite3_errmsg(db_);
  // Masking the extended code to its low byte gives the primary code, so extended busy and locked
  // variants also map to DbBusy.
  const int code = sqlite3_errcode(db_) & 0xFF;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw DbBusy(msg);
  throw DbError(msg);
}

void Connection::exec(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const std::string msg = "sqlite exec: " + std::string(err ? err : "unknown error");
    sqlite3_free(err);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) throw DbBusy(msg);
    throw DbError(msg);
  }
}

// Each SQL text has one cache slot; null there means the statement is absent or currently lent
// out. First prepare adds a null slot and returns a cacheable statement that give_back stores on
// destruction. A later prepare takes it and nulls the slot. A nested prepare of the same text
// while it is out finds the null slot, gets a fresh statement with cacheable false, and that one
// is finalized when done.
Query Connection::prepare(std::string_view sql) {
  const std::string key(sql);
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second) {
    sqlite3_stmt* stmt = it->second;
    it->second = nullptr;  // in use: a nested query with the same text prepares its own
    return Query(*this, stmt, true);
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK)
    fail("prepare (" + key + ")");
  const bool cacheable = it == cache_.end();
  if (cacheable) cache_.emplace(key, nullptr);
  return Query(*this, stmt, cacheable);
}

void Connection::give_back(sqlite3_stmt* stmt) {
  const char* sql = sqlite3_sql(stmt);
  auto it = cache_.find(sql);
  // Fills only an empty slot; any other statement with this text is finalized.
  if (it != cache_.end() && !it->second) it->second = stmt;
  else sqlite3_finalize(stmt);
}

bool WriterTurn::take(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const uint64_t ticket = next_ticket_++;
  line_.push_back(ticket);
  // Ticket order makes writers first come, first served: with tickets 4 and 5 waiting, 5 wakes
  // only when 4 has taken and given back the turn.
  if (!changed_.wait_for(lock, limit, [&] { return !taken_ && line_.front() == ticket; })) {
    line_.erase(std::find(line_.begin(), line_.end(), ticket));
    changed_.notify_all();  // the one behind may be first now
    return false;
  }
  line_.pop_front();
  taken_ = true;
  return true;
}

void WriterTurn::give_back() {
  {
    std::lock_guard lock(mutex_);
    taken_ = false;
  }
  changed_.notify_all();
}

size_t WriterTurn::waiting() {
  std::lock_guard lock(mutex_);
  return line_.size();
}

// The turn is taken before BEGIN IMMEDIATE, so writers of this service queue here instead of in
// SQLite's busy handler.
Transaction::Transaction(Connection& conn, bool write) : conn_(conn) {
  if (write && conn_.writer_turn()) {
    if (!conn_.writer_turn()->take(kBusyTimeout))
      throw DbBusy("another write held the database for the whole busy timeout");
    holds_turn_ = true;
  }
  try {
    conn_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  } catch (...) {
    give_back_turn();
    throw;
  }
}

Transaction::~Transaction() {
  if (open_) {
    try {
      conn_.exec("ROLLBACK");
    } catch (const DbError&) {
      // Nothing more to undo: SQLite already rolled the transaction back.
    }
  }
  give_back_turn();
}

void Transaction::give_back_turn() {
  if (!holds_turn_) return;
  holds_turn_ = false;
  conn_.writer_turn()->give_back();
}

void Transaction::commit() {
  // If COMMIT throws, open_ stays true and the destructor rolls back and gives back the turn.
  conn_.exec("COMMIT");
  open_ = false;
  give_back_turn();
}

Database::Database(std::string path) : path_(std::move(path)) {}

Database::~Database() = default;

void Database::checkpoint_when_idle(std::chrono::milliseconds quiet) {
  {
    std::lock_guard lock(pool_mutex_);
    background_checkpoints_ = true;
    // Connections already pooled get automatic checkpoints turned off now; the flag makes acquire
    // do the same for connections opened later.
    for (auto& conn : idle_) conn->exec("PRAGMA wal_autocheckpoint = 0");
  }
  checkpointer_ = std::make_unique<IdleCheckpointer>(*this, path_ + "-wal", quiet);
}

Database::Lease::~Lease() {
  if (!conn_) return;
  std::lock_guard lock(db_.pool_mutex_);
  db_.idle_.push_back(std::move(conn_));
}

// A new connection is opened outside the pool lock, so opening one does not hold up other callers;
// the pool grows to the most connections ever leased at once.
Database::Lease Database::acquire() {
  {
    std::lock_guard lock(pool_mutex_);
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(conn));
    }
  }
  auto conn = std::make_unique<Connection>(path_, &writer_turn_);
  if (background_checkpoints_) conn->exec("PRAGMA wal_autocheckpoint = 0");
  return Lease(*this, std::move(conn));
}

void Database::migrate() {
  Lease conn = acquire();
  const auto& steps = migrations();
  const int64_t applied = conn->scalar("PRAGMA user_version").value_or(0);
  if (applied > static_cast<int64_t>(steps.size()))
    throw DbError("database schema is newer than this service (version " + std::to_string(applied) + ")");
  // Each step commits together with its version number, so a failure leaves the earlier steps
  // applied. With user_version 3 and five steps, only steps[3] and steps[4] run, leaving version
  // 5.
  for (size_t i = static_cast<size_t>(applied); i < steps.size(); ++i) {
    Transaction tx(*conn, true);
    try {
      conn->exec(steps[i].sql);
    } catch (const DbError& e) {
      throw DbError(std::string("migration ") + steps[i].name + " failed: " + e.what());
    }
    conn->exec("PRAGMA user_version = " + std::to_string(i + 1));
    tx.commit();
  }
}

void Database::clear_all_tables(Connection& conn) {
  std::vector<std::string> tables;
  {
    Query q = conn.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (q.next()) tables.push_back(q.text(0));
  }
  // Deferring foreign-key checks to commit lets tables be emptied in any order.
  conn.exec("PRAGMA defer_foreign_keys = ON");
  for (const auto& t : tables) conn.exec("DELETE FROM \"" + t + "\"");
  // sqlite_sequence exists only once an AUTOINCREMENT table exists; emptying it restarts those
  // ids.
  if (conn.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'").value_or(0) > 0)
    conn.exec("DELETE FROM sqlite_sequence");
}

}  // namespace standin
