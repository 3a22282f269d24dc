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
void seed_demo_records(SeedContext& seed);  // habits, check-ins, plans, notes, focus sessions

}  // namespace standin
