// Benchmark of the stand-in service on a generated year of data (20 daily
// habits with a check-in every day, 2,000 plans, 1,000 notes, 3,000 focus
// sessions): median latency of GET /today and GET /stats?period=month&limit=12,
// and requests per second of GET /today from 8 concurrent clients. Prints each
// figure with its ratio to the goal (ratio <= 1 meets it).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "dates.h"
#include "db.h"
#include "service_process.h"

using namespace standin;
using standin_test::ServiceProcess;
using standin_test::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHabits = 20, kPlans = 2000, kNotes = 1000, kFocus = 3000;

Day utc_today() {
  return std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void generate_year(const std::string& db_path) {
  Database db(db_path);
  auto conn = db.acquire();
  Transaction tx(*conn, true);
  const int64_t user = conn->scalar("SELECT id FROM users WHERE user_code = 'demo'").value();
  const Day today = utc_today(), first = today - 364;
  const std::string now = timestamp_text(today * 86400000);
  for (int h = 0; h < kHabits; ++h) {
    conn->run("INSERT INTO habits (user_id, name, icon, category, created_at) VALUES (?, ?, '🌱', 'custom', ?)", user,
              "习惯 " + std::to_string(h + 1), now);
    const int64_t id = conn->last_insert_id();
    conn->run(
        "INSERT INTO habit_schedules (habit_id, frequency_type, target_count, effective_from) VALUES (?, 'daily', 1, ?)",
        id, day_text(first));
    for (Day d = first; d <= today; ++d)
      conn->run("INSERT INTO check_ins (habit_id, day, value, mood, created_at, updated_at) VALUES (?, ?, 1, 4, ?, ?)",
                id, day_text(d), now, now);
  }
  for (int i = 0; i < kPlans; ++i)
    conn->run(
        "INSERT INTO plans (user_id, title, plan_date, sort_order, done, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
        "?, ?)",
        user, "计划 " + std::to_string(i), day_text(first + i % 365), i / 365 + 1, i % 3 != 0, now, now);
  for (int i = 0; i < kNotes; ++i)
    conn->run(
        "INSERT INTO notes (user_id, content, title, title_auto, mood, note_date, time_hhmm, word_count, created_at, "
        "updated_at) VALUES (?, '今天写了一点东西', '今天写了一点东西', 1, 3, ?, '20:00', 8, ?, ?)",
        user, day_text(first + i % 365), now, now);
  for (int i = 0; i < kFocus; ++i) {
    const Day d = first + i % 365;
    conn->run(
        "INSERT INTO focus_sessions (user_id, planned_minutes, actual_seconds, started_at, started_day, completed, title, "
        "created_at) VALUES (?, 25, 1500, ?, ?, 1, '自由专注', ?)",
        user, timestamp_text(d * 86400000 + 3 * 3600000), day_text(d), now);
  }
  tx.commit();
}

// CPU time the process has used so far (user + system), in milliseconds.
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Timing {
  double median_ms;
  double cpu_ms_per_request;  // the service's own CPU time: what a busy machine does not inflate
};

Timing measure(httplib::Client& client, pid_t service, const std::string& path, const httplib::Headers& headers,
               int runs) {
  for (int i = 0; i < 10; ++i) client.Get(path, headers);
  const double cpu_before = cpu_ms(service);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto r = client.Get(path, headers);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r || r->status != 200) {
      std::fprintf(stderr, "%s failed\n", path.c_str());
      std::exit(1);
    }
  }
  const double cpu = (cpu_ms(service) - cpu_before) / runs;
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], cpu};
}

double requests_per_second(int port, const httplib::Headers& headers, int clients, std::chrono::seconds span) {
  std::atomic<long> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      while (!stop) {
        auto r = client.Get("/api/v1/today", headers);
        if (r && r->status == 200) ++done;
      }
    });
  const auto start = Clock::now();
  std::this_thread::sleep_for(span);  // the measuring window itself
  stop = true;
  for (auto& t : threads) t.join();
  return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  TempDir dir;
  const std::string db = dir.file("bench.sqlite3");
  ServiceProcess service(STANDIN_EXECUTABLE, {"--db", db, "--no-demo"});
  service.start();  // creates the schema and the accounts
  service.stop();
  std::printf("generating a year of data...\n");
  generate_year(db);
  service.start();

  httplib::Client client("127.0.0.1", service.port());
  client.set_keep_alive(true);
  const auto login = client.Post("/api/v1/auth/login",
                                 R"({"login": "demo", "password": "orvane-demo-2026"})", "application/json");
  if (!login || login->status != 200) {
    std::fprintf(stderr, "sign-in failed (the bench uses the default settings)\n");
    return 1;
  }
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["access_token"].get<std::string>()}};

  const Timing floor = measure(client, service.pid(), "/api/v1/auth/me", auth, 300);
  const Timing today = measure(client, service.pid(), "/api/v1/today", auth, 300);
  const Timing stats = measure(client, service.pid(), "/api/v1/stats?period=month&limit=12", auth, 100);
  const double rps = requests_per_second(service.port(), auth, 8, std::chrono::seconds(3));

  std::printf("                               median      service CPU   goal      ratio (median/goal)\n");
  std::printf("GET /auth/me (round trip)   %8.3f ms   %8.3f ms\n", floor.median_ms, floor.cpu_ms_per_request);
  std::printf("GET /today                  %8.3f ms   %8.3f ms   < 2 ms    %.2f\n", today.median_ms,
              today.cpu_ms_per_request, today.median_ms / 2.0);
  std::printf("GET /stats month x12        %8.3f ms   %8.3f ms   < 10 ms   %.2f\n", stats.median_ms,
              stats.cpu_ms_per_request, stats.median_ms / 10.0);
  std::printf("GET /today, 8 clients       %8.0f requests/s\n", rps);
  return 0;
}
