// The schema, as an ordered list of steps. A database remembers how many steps
// it has applied (PRAGMA user_version); start-up applies the rest, each in its
// own transaction. Never edit a step that has shipped: append a new one.
#include "db.h"

namespace standin {

// The list is built once, on the first call, as a function-local static; C++ runs that
// initialization only once even when several threads call. Every later call returns the same
// vector.
const std::vector<Migration>& migrations() {
  // Each entry pairs a step label with one SQL script, which may hold several statements. Rows
  // owned by a user point at users with ON DELETE CASCADE, so deleting an account takes those rows
  // with it when SQLite enforces foreign keys. Focus sessions, sub-goals and upgraded wishes use
  // SET NULL instead and outlive what they point at. goal_links and category_members name their
  // target only by entity_kind and entity_id, with no foreign key, so the database itself does not
  // remove them when the target goes.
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
      {"goals, links, wishes, countdowns and categories", R"SQL(
CREATE TABLE goals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  note TEXT,
  goal_type TEXT NOT NULL,
  color TEXT,
  parent_id INTEGER REFERENCES goals(id) ON DELETE SET NULL,
  unit TEXT,
  target_value REAL,
  start_date TEXT,
  deadline TEXT,
  deadline_is_lunar INTEGER NOT NULL DEFAULT 0,
  direction TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX goals_by_user ON goals(user_id);
CREATE TABLE goal_links (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  goal_id INTEGER NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
  entity_kind TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  role TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (goal_id, entity_kind, entity_id)
);
CREATE TABLE wishes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  note TEXT,
  color TEXT,
  upgraded_to INTEGER REFERENCES goals(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX wishes_by_user ON wishes(user_id);
CREATE TABLE countdowns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  icon TEXT NOT NULL,
  color TEXT,
  note TEXT,
  target_date TEXT NOT NULL,
  repeat_yearly INTEGER NOT NULL,
  lunar INTEGER NOT NULL,
  remind_days INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX countdowns_by_user ON countdowns(user_id);
CREATE TABLE categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  note TEXT,
  color TEXT,
  icon TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX categories_by_user ON categories(user_id);
CREATE TABLE category_members (
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  entity_kind TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  PRIMARY KEY (category_id, entity_kind, entity_id)
);
)SQL"},
      {"habit templates, ambient sounds and travel routes", R"SQL(
CREATE TABLE habit_templates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  category TEXT NOT NULL,
  icon TEXT NOT NULL,
  frequency_type TEXT NOT NULL,
  target_count INTEGER NOT NULL,
  unit TEXT,
  description TEXT,
  sort_order INTEGER NOT NULL,
  days_of_week TEXT,
  interval_days INTEGER,
  is_preset INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE ambient_sounds (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  slug TEXT NOT NULL UNIQUE,
  label TEXT NOT NULL,
  icon TEXT NOT NULL,
  hint TEXT,
  sort_order INTEGER NOT NULL,
  enabled INTEGER NOT NULL,
  credit TEXT,
  filename TEXT NOT NULL UNIQUE,
  content_type TEXT NOT NULL,
  audio BLOB NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE travel_routes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  mode TEXT NOT NULL,
  distance_m REAL,
  duration_s REAL,
  share_url TEXT NOT NULL,
  polyline TEXT NOT NULL,
  keypoints TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX travel_routes_by_user ON travel_routes(user_id, created_at);
)SQL"},
      {"open plans by day", R"SQL(
CREATE INDEX plans_open_by_user_date ON plans(user_id, done, plan_date, sort_order);
)SQL"},
      {"sub-goals by parent", R"SQL(
CREATE INDEX goals_by_parent ON goals(parent_id);
)SQL"},
      // Each pause is kept as a period, so resuming leaves the paused days as
      // they were; the pause a habit is in carries over.
      {"habit pauses", R"SQL(
CREATE TABLE habit_pauses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  habit_id INTEGER NOT NULL REFERENCES habits(id) ON DELETE CASCADE,
  paused_from TEXT NOT NULL,
  resumed_on TEXT,
  UNIQUE (habit_id, paused_from)
);
INSERT INTO habit_pauses (habit_id, paused_from) SELECT id, paused_since FROM habits WHERE paused_since IS NOT NULL;
ALTER TABLE habits DROP COLUMN paused_since;
)SQL"},
  };
  // In the habit pauses step, the INSERT must run before DROP COLUMN because it reads
  // paused_since. Every copied row gets a NULL resumed_on, so a habit that was paused then stays
  // paused. check_ins_by_habit_day also holds value, so a count over a habit's day range with a
  // minimum value can be answered from the index alone. UNIQUE (habit_id, day) allows one check-in
  // per habit and day, and habit_schedules allow one schedule per habit and start day.
  return steps;
}

}  // namespace standin
