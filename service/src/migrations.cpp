// The schema, as an ordered list of steps. A database remembers how many steps
// it has applied (PRAGMA user_version); start-up applies the rest, each in its
// own transaction. Never edit a step that has shipped: append a new one.
#include "db.h"

namespace standin {

// Each entry pairs a step name with the SQL it runs. The function-local static is built once, on
// first call, and C++ makes that initialisation thread-safe.
const std::vector<Migration>& migrations() {
  // A step's position is its identity. A database whose user_version is N has run exactly the
  // first N entries, so inserting or reordering entries would make existing databases skip a step
  // or run one twice. Day columns hold fixed-width YYYY-MM-DD text, so comparing them as strings
  // orders them as dates. The UNIQUE pairs allow one check-in per habit per day and one schedule
  // per habit per start day.
  static const std::vector<Migration> steps = {
      {"accounts", R"SQL(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nickname TEXT NOT NULL UNIQUE,
  user_code TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  is_admin INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
)SQL"},
      {"habits and check-ins", R"SQL(
CREATE TABLE habits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  icon TEXT NOT NULL,
  color TEXT,
  category TEXT NOT NULL,
  template_id INTEGER,
  active INTEGER NOT NULL DEFAULT 1,
  paused_since TEXT,
  archived_on TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX habits_by_user ON habits(user_id);
CREATE TABLE habit_schedules (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  habit_id INTEGER NOT NULL REFERENCES habits(id) ON DELETE CASCADE,
  frequency_type TEXT NOT NULL,
  target_count INTEGER NOT NULL,
  unit TEXT,
  days_of_week TEXT,
  interval_days INTEGER,
  effective_from TEXT NOT NULL,
  UNIQUE (habit_id, effective_from)
);
CREATE TABLE check_ins (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  habit_id INTEGER NOT NULL REFERENCES habits(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  value REAL NOT NULL,
  mood INTEGER,
  note TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (habit_id, day)
);
CREATE INDEX check_ins_by_habit_day ON check_ins(habit_id, day, value);
)SQL"},
      {"plans", R"SQL(
CREATE TABLE plans (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  note TEXT,
  plan_date TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  done INTEGER NOT NULL DEFAULT 0,
  in_progress INTEGER NOT NULL DEFAULT 0,
  progress TEXT,
  mood INTEGER,
  summary TEXT,
  color TEXT,
  importance INTEGER,
  urgency INTEGER,
  done_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX plans_by_user_date ON plans(user_id, plan_date, sort_order);
)SQL"},
      {"notes", R"SQL(
CREATE TABLE notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  title TEXT,
  title_auto INTEGER NOT NULL DEFAULT 0,
  mood INTEGER,
  note_date TEXT NOT NULL,
  time_hhmm TEXT NOT NULL,
  word_count INTEGER NOT NULL,
  source TEXT NOT NULL DEFAULT 'manual',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX notes_by_user_date ON notes(user_id, note_date, time_hhmm);
)SQL"},
      {"focus sessions", R"SQL(
CREATE TABLE focus_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  planned_minutes INTEGER NOT NULL,
  actual_seconds INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  started_day TEXT NOT NULL,
  completed INTEGER NOT NULL,
  sound TEXT,
  habit_id INTEGER REFERENCES habits(id) ON DELETE SET NULL,
  plan_id INTEGER REFERENCES plans(id) ON DELETE SET NULL,
  title TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX focus_by_user_day ON focus_sessions(user_id, started_day);
)SQL"},
      {"application updates", R"SQL(
CREATE TABLE app_updates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  version TEXT NOT NULL UNIQUE,
  notes TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
)SQL"},
  };
  // Every call returns a reference to the same vector, and that vector lives until the program
  // exits.
  return steps;
}

}  // namespace standin
