#pragma once
// The seed: the demo accounts (always), the demo records (unless --no-demo) and
// a pre-published application update (when the settings name one). Runs on the
// first start (no accounts yet) and on every test-mode reset.
#include <cstdint>

#include "dates.h"
#include "db.h"
#include "settings.h"

namespace standin {

class App;

struct SeedContext {
  Connection& db;
  const Settings& settings;
  int64_t user_id;   // the demo user
  int64_t admin_id;  // the demo administrator
  Day today;
  Millis now;
};

// Inside the caller's write transaction.
void seed_database(App& app, Connection& db);

// Demo records of each part; each adds its own records for the demo user.
void seed_demo_records(SeedContext& seed);           // habits, check-ins, plans, notes, focus sessions
void seed_demo_personal_records(SeedContext& seed);  // goals and links, wishes, countdowns, categories
void seed_demo_routes(SeedContext& seed);            // travel routes

// The habit-template library (seeded with the accounts, demo data or not).
void seed_habit_templates(SeedContext& seed);

}  // namespace standin
