/*
 * Creates the demo user and the demo administrator first, because their ids fill SeedContext for
 * every later step. It then adds the optional published update, the template library and, when
 * demo_data is set, the demo records.
 */
#include "seed.h"

#include "app.h"

namespace standin {
namespace {

int64_t insert_account(Connection& db, App& app, const DemoAccount& account, bool admin, Millis now) {
  db.run("INSERT INTO users (nickname, user_code, password_hash, is_admin, created_at) VALUES (?, ?, ?, ?, ?)",
         account.nickname, account.user_code, app.seed_password_hash(account.password), admin, timestamp_text(now));
  return db.last_insert_id();
}

}  // namespace

void seed_database(App& app, Connection& db) {
  const Millis now = app.clock.now();
  // A braced list runs its initializers left to right, so the user is always inserted before the
  // administrator.
  SeedContext seed{db,
                   app.settings,
                   insert_account(db, app, app.settings.demo_user, false, now),
                   insert_account(db, app, app.settings.demo_admin, true, now),
                   app.clock.today(),
                   now};
  if (const auto& update = app.settings.publish_update)
    db.run("INSERT INTO app_updates (version, notes, created_at) VALUES (?, ?, ?)", update->version, update->notes,
           timestamp_text(now));
  seed_habit_templates(seed);
  if (app.settings.demo_data) {
    seed_demo_records(seed);
    seed_demo_personal_records(seed);
    seed_demo_routes(seed);
  }
}

}  // namespace standin
