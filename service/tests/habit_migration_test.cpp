// A database written before pauses were kept as periods: the service opens
// it with the pause a habit is in, and resuming keeps the paused days unasked.
#include <sodium.h>

#include "auth.h"
#include "contract.h"
#include "db.h"

namespace standin_test {
namespace {

// The schema as it stood before the named step, holding a daily habit from
// Monday 2026-02-02 checked in Monday to Wednesday and paused since Thursday,
// and a daily habit never paused, of the user "old".
void write_old_database(const std::string& path, const std::string& password) {
  const auto& steps = standin::migrations();
  size_t old = 0;
  while (old < steps.size() && std::string(steps[old].name) != "habit pauses") ++old;
  ASSERT_LT(old, steps.size());
  standin::Connection db(path);
  for (size_t i = 0; i < old; ++i) db.exec(steps[i].sql);
  db.exec("PRAGMA user_version = " + std::to_string(old));
  db.run("INSERT INTO users (id, nickname, user_code, password_hash, created_at) VALUES "
         "(1, '旧', 'old', ?, '2026-02-01T00:00:00Z')",
         standin::hash_password(password));
  db.exec("INSERT INTO habits (id, user_id, name, icon, category, active, paused_since, created_at) VALUES "
          "(1, 1, '阅读', '📖', 'reading', 0, '2026-02-05', '2026-02-02T00:00:00Z'),"
          "(2, 1, '跑步', '🏃', 'fitness', 1, NULL, '2026-02-02T00:00:00Z');"
          "INSERT INTO habit_schedules (habit_id, frequency_type, target_count, effective_from) VALUES "
          "(1, 'daily', 1, '2026-02-02'), (2, 'daily', 1, '2026-02-02');"
          "INSERT INTO check_ins (habit_id, day, value, created_at, updated_at) VALUES "
          "(1, '2026-02-02', 1, '', ''), (1, '2026-02-03', 1, '', ''), (1, '2026-02-04', 1, '', '');");
}

TEST(HabitMigration, APausedHabitKeepsItsPause) {
  ASSERT_GE(sodium_init(), 0);
  TempDir dir;
  const std::string path = dir.file("old.sqlite3");
  write_old_database(path, "old-habits-pass");
  if (HasFatalFailure()) return;
  ServiceProcess service(STANDIN_EXECUTABLE,
                         {"--db", path, "--releases", dir.file("releases"), "--test-mode", "--no-demo"});
  service.start();
  ApiClient client(service.port());
  const auto on_day = [&](const std::string& day) {
    ASSERT_EQ(client.post("/__test/clock", {{"now", day + "T04:00:00Z"}, {"tz", kDefaultZone}}).status, 200);
  };
  client.sign_in("old", "old-habits-pass");
  const std::string first_week = "/stats?period=week&anchor=2026-02-08&limit=1";

  on_day("2026-02-08");
  json habits = client.get("/habits").body;
  ASSERT_EQ(habits.size(), 2u) << habits.dump();
  EXPECT_EQ(habits[0]["active"], false);
  EXPECT_EQ(habits[0]["streak"]["current_streak"], 3);
  EXPECT_EQ(habits[1]["active"], true);
  json week = client.get(first_week).body["buckets"][0];
  EXPECT_EQ(week["habits"][0]["required"], 3) << "the pause goes on from Thursday";
  EXPECT_EQ(week["habits"][1]["required"], 7) << "no pause is made up for the other habit";
  EXPECT_EQ(client.get("/today").body["items"].size(), 1u);

  on_day("2026-02-09");
  ASSERT_EQ(client.patch("/habits/1", {{"active", true}}).status, 200);
  EXPECT_EQ(client.post("/habits/1/check-ins", {{"value", 1}, {"mood", 3}}).body["streak"]["current_streak"], 4);
  week = client.get(first_week).body["buckets"][0];
  EXPECT_EQ(week["habits"][0]["required"], 3);
  EXPECT_EQ(week["habits"][0]["done"], 3);
  EXPECT_EQ(client.get("/today").body["required_count"], 2);
}

}  // namespace
}  // namespace standin_test
