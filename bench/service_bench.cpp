// Benchmark of the stand-in service on a generated year of data (20 daily
// habits with a check-in every day, 2,000 plans, 1,000 notes, 3,000 focus
// sessions): median latency of GET /today and GET /stats?period=month&limit=12,
// and requests per second of GET /today from 8 concurrent clients. Then the
// service under load: writers during a storm of sign-ins, GET /today beside
// slow clients that trickle their request heads, and 16 clients on GET /today.
// Loaded and unloaded runs alternate, as the machine is shared. Prints each
// figure with its ratio to the goal (ratio <= 1 meets it) and the load average.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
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

// Sizes of the generated data; each habit gets one check-in per day, so the year holds 20 × 365 =
// 7,300 check-in rows.
constexpr int kHabits = 20, kPlans = 2000, kNotes = 1000, kFocus = 3000;

// Whole days since the epoch in UTC: duration_cast truncates the system clock's time to days.
Day utc_today() {
  return std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Fills the database file directly, so the schema and the demo user must already exist; main runs
// the service once first and only restarts it after this returns.
void generate_year(const std::string& db_path) {
  Database db(db_path);
  auto conn = db.acquire();
  // One transaction around every insert below; the rows are committed together by tx.commit() at
  // the end.
  Transaction tx(*conn, true);
  const int64_t user = conn->scalar("SELECT id FROM users WHERE user_code = 'demo'").value();
  // today - 364 makes the range inclusive of both ends: 365 days.
  const Day today = utc_today(), first = today - 364;
  // Every created_at and updated_at is today's midnight, in milliseconds since the epoch.
  const std::string now = timestamp_text(today * 86400000);
  for (int h = 0; h < kHabits; ++h) {
    conn->run("INSERT INTO habits (user_id, name, icon, category, created_at) VALUES (?, ?, '🌱', 'custom', ?)", user,
              "习惯 " + std::to_string(h + 1), now);
    const int64_t id = conn->last_insert_id();
    conn->run("INSERT INTO habit_schedules (habit_id, frequency_type, target_count, effective_from) VALUES (?, "
              "'daily', 1, ?)",
              id, day_text(first));
    for (Day d = first; d <= today; ++d)
      conn->run("INSERT INTO check_ins (habit_id, day, value, mood, created_at, updated_at) VALUES (?, ?, 1, 4, ?, ?)",
                id, day_text(d), now, now);
  }
  // Plans cycle through the 365 days, and sort_order numbers the plans that share a day. For
  // example, i = 400 lands on day first + 35 with sort_order 2. A plan is done unless i is a
  // multiple of 3, so about two thirds are done.
  for (int i = 0; i < kPlans; ++i)
    conn->run("INSERT INTO plans (user_id, title, plan_date, sort_order, done, created_at, updated_at) VALUES (?, ?, "
              "?, ?, ?, "
              "?, ?)",
              user, "计划 " + std::to_string(i), day_text(first + i % 365), i / 365 + 1, i % 3 != 0, now, now);
  for (int i = 0; i < kNotes; ++i)
    conn->run(
        "INSERT INTO notes (user_id, content, title, title_auto, mood, note_date, time_hhmm, word_count, created_at, "
        "updated_at) VALUES (?, '今天写了一点东西', '今天写了一点东西', 1, 3, ?, '20:00', 8, ?, ?)",
        user, day_text(first + i % 365), now, now);
  // Each focus session starts at 03:00 of its day: d × 86400000 + 3 × 3600000 ms.
  for (int i = 0; i < kFocus; ++i) {
    const Day d = first + i % 365;
    conn->run("INSERT INTO focus_sessions (user_id, planned_minutes, actual_seconds, started_at, started_day, "
              "completed, title, "
              "created_at) VALUES (?, 25, 1500, ?, ?, 1, '自由专注', ?)",
              user, timestamp_text(d * 86400000 + 3 * 3600000), day_text(d), now);
  }
  tx.commit();
}

// CPU time the process has used so far (user + system), in milliseconds.
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in /proc/<pid>/stat is in parentheses and may hold spaces, so parsing starts
  // after the last ')'. The + 2 skips ") ", and the stream begins at the state field.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  // Skips the eleven fields from state to cmajflt, leaving utime then stime, both counted in clock
  // ticks.
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  // Ticks become milliseconds through the tick rate. At 100 ticks per second, 250 ticks give 2500
  // ms.
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Timing {
  double median_ms;
  double cpu_ms_per_request;  // the service's own CPU time: what a busy machine does not inflate
};

Timing measure(httplib::Client& client, pid_t service, const std::string& path, const httplib::Headers& headers,
               int runs) {
  // Ten warm-up requests, outside both the timings and the CPU window.
  for (int i = 0; i < 10; ++i) client.Get(path, headers);
  const double cpu_before = cpu_ms(service);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto r = client.Get(path, headers);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Any non-200 answer or failed request ends the whole bench.
    if (!r || r->status != 200) {
      std::fprintf(stderr, "%s failed\n", path.c_str());
      std::exit(1);
    }
  }
  // The service's CPU time across the measured loop only, spread evenly over the runs.
  const double cpu = (cpu_ms(service) - cpu_before) / runs;
  std::sort(ms.begin(), ms.end());
  // Median taken as the element at size / 2 after sorting. For 300 runs that is index 150, the
  // upper of the two middle values.
  return {ms[ms.size() / 2], cpu};
}

// Counts only 200 answers. The elapsed time starts after the threads are spawned and ends after
// they are joined, so the rate is divided by slightly more than span.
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

// Latencies of a set of clients in one window, with the count of 5xx answers
// and of failed connections.
struct Sample {
  std::mutex mutex;
  std::vector<double> ms;
  long server_errors = 0;
  long failures = 0;
  // A status of 0 stands for no response at all; run_clients passes it when the result is empty.
  void add(double latency, int status) {
    std::lock_guard lock(mutex);
    ms.push_back(latency);
    if (status >= 500) ++server_errors;
    if (status == 0) ++failures;
  }
  // Sorts in place under the lock and picks index p × size, clamped to the last element. p = 1.0
  // gives the worst latency; p = 0.99 over 1,000 samples gives index 990. An empty sample gives 0.
  double percentile(double p) {
    std::lock_guard lock(mutex);
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  }
};

// Runs `clients` loops of `request` (each with its own keep-alive client) for
// `span`; the second argument of `request` numbers the calls.
void run_clients(int port, int clients, std::chrono::seconds span, Sample& sample,
                 const std::function<httplib::Result(httplib::Client&, int)>& request) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      // A 30 s read timeout, so a stalled answer is counted as a long latency rather than left
      // hanging forever.
      client.set_read_timeout(30);
      for (int i = 0; !stop; ++i) {
        const auto start = Clock::now();
        // c × 1000000 + i numbers every call uniquely across clients, as long as no client makes a
        // million calls; write_plan uses it in plan titles.
        auto r = request(client, c * 1000000 + i);
        sample.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), r ? r->status : 0);
      }
    });
  std::this_thread::sleep_for(span);
  stop = true;
  for (auto& t : threads) t.join();
}

// Background load for one window: threads that run `body` until told to stop.
class Load {
 public:
  // Threads start at once and share stop_. stop_ is declared before threads_, so it is constructed
  // before any thread reads it.
  Load(int threads, const std::function<void(const std::atomic<bool>&)>& body) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, body] { body(stop_); });
  }
  // Stops and joins every thread, so the load lasts exactly as long as the Load object's scope.
  ~Load() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// A client that opens a connection and sends its request head one line every
// two seconds, never finishing; it connects again when the service drops it.
void trickle_head(int port, const std::atomic<bool>& stop) {
  // Reconnects in a loop: a failed connect or a failed send closes the socket and starts over.
  while (!stop) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      std::string line = "GET /api/v1/today HTTP/1.1\r\n";
      // MSG_NOSIGNAL makes send return an error, instead of raising SIGPIPE, once the service has
      // closed the connection; that error ends the loop.
      for (int n = 0; !stop && send(fd, line.data(), line.size(), MSG_NOSIGNAL) > 0; ++n) {
        line = "X-Slow-" + std::to_string(n) + ": 1\r\n";
        // The two-second wait is split into 100 ms sleeps, so stop is noticed within about 100 ms.
        for (int tick = 0; tick < 20 && !stop; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    close(fd);
  }
}

// The kernel's count of connections dropped because a listen queue was full.
long listen_overflows() {
  // /proc/net/netstat comes in pairs of lines, a line of names followed by a line of values, which
  // are walked token by token in step. Returns -1 when no ListenOverflows field is found.
  std::ifstream in("/proc/net/netstat");
  std::string names, values;
  while (std::getline(in, names) && std::getline(in, values)) {
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value)
      if (name == "ListenOverflows") return std::stol(value);
  }
  return -1;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Two rounds, each with three parts. First, writers alone and then during a sign-in storm. Second,
// readers alone and then beside slow clients. Third, 16 readers while listen-queue overflows are
// counted.
void under_load(int port, const httplib::Headers& auth) {
  const auto window = std::chrono::seconds(4);
  auto get_today = [&](httplib::Client& c, int) { return c.Get("/api/v1/today", auth); };
  // Plans far ahead (never overdue), so that GET /today stays as it was.
  auto write_plan = [&](httplib::Client& c, int i) {
    return c.Post("/api/v1/plans", auth,
                  nlohmann::json{{"title", "压测 " + std::to_string(i)}, {"plan_date", "2099-12-31"}}.dump(),
                  "application/json");
  };
  // Each storm thread keeps its own keep-alive client and posts a failing sign-in until stopped.
  auto sign_in_storm = [port](const std::atomic<bool>& stop) {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_read_timeout(30);
    while (!stop) c.Post("/api/v1/auth/login", R"({"login": "demo", "password": "wrong"})", "application/json");
  };
  auto trickle = [port](const std::atomic<bool>& stop) { trickle_head(port, stop); };

  std::printf("\nunder load (load average %s)\n", load_average().c_str());
  std::printf("                                             p99         worst       5xx   failed   goal\n");
  for (int round = 1; round <= 2; ++round) {
    for (bool storm : {false, true}) {
      Sample writes;
      {
        // The background load is created before the writers start and destroyed at the end of the
        // block, so it has stopped before the figures are printed.
        std::unique_ptr<Load> load = storm ? std::make_unique<Load>(16, sign_in_storm) : nullptr;
        run_clients(port, 16, window, writes, write_plan);
      }
      std::printf("16 writers%-33s %8.1f ms %8.1f ms %5ld %8ld   %s\n", storm ? ", 16 sign-in loops" : "",
                  writes.percentile(0.99), writes.percentile(1.0), writes.server_errors, writes.failures,
                  storm ? "p99 < 200 ms, no 5xx" : "");
    }
    double quiet_p99 = 0;
    for (bool slow : {false, true}) {
      Sample reads;
      {
        std::unique_ptr<Load> load = slow ? std::make_unique<Load>(64, trickle) : nullptr;
        if (slow) std::this_thread::sleep_for(std::chrono::seconds(1));  // let them connect
        run_clients(port, 8, window, reads, get_today);
      }
      const double p99 = reads.percentile(0.99);
      // The quiet run comes first in the list, so quiet_p99 is already set when the slow run's
      // ratio is computed.
      if (!slow) quiet_p99 = p99;
      std::printf("8 clients GET /today%-23s %8.1f ms %8.1f ms %5ld %8ld", slow ? ", 64 slow clients" : "", p99,
                  reads.percentile(1.0), reads.server_errors, reads.failures);
      // For example, a quiet p99 of 3 ms and a slow p99 of 5 ms give 5 / 6 = 0.83, which meets the
      // goal.
      if (slow) std::printf("   p99 <= 2x alone: ratio %.2f", p99 / (2 * quiet_p99));
      std::printf("\n");
    }
    Sample many;
    // The kernel counter is read before and after the window; the printed figure is the
    // difference.
    const long overflows_before = listen_overflows();
    run_clients(port, 16, window, many, get_today);
    // The worst latency divided by the 200 ms goal; a worst of 150 ms gives 0.75.
    std::printf("16 clients GET /today                       %8.1f ms %8.1f ms %5ld %8ld   worst < 200 ms: ratio %.2f"
                "  (listen overflows +%ld)\n",
                many.percentile(0.99), many.percentile(1.0), many.server_errors, many.failures,
                many.percentile(1.0) / 200.0, listen_overflows() - overflows_before);
    std::printf("load average %s\n", load_average().c_str());
  }
}

}  // namespace

int main() {
  TempDir dir;
  const std::string db = dir.file("bench.sqlite3");
  // --no-demo, and the data comes from generate_year instead.
  ServiceProcess service(STANDIN_EXECUTABLE, {"--db", db, "--no-demo"});
  service.start();  // creates the schema and the accounts
  // Stopped so that the service is not running while generate_year writes the file.
  service.stop();
  std::printf("generating a year of data...\n");
  generate_year(db);
  service.start();

  httplib::Client client("127.0.0.1", service.port());
  client.set_keep_alive(true);
  const auto login =
      client.Post("/api/v1/auth/login", R"({"login": "demo", "password": "orvane-demo-2026"})", "application/json");
  if (!login || login->status != 200) {
    std::fprintf(stderr, "sign-in failed (the bench uses the default settings)\n");
    return 1;
  }
  // Every later request carries the access token from the sign-in answer as a Bearer header.
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["access_token"].get<std::string>()}};

  // /auth/me serves as the floor: its round trip is the baseline that the other figures can be set
  // against.
  const Timing floor = measure(client, service.pid(), "/api/v1/auth/me", auth, 300);
  const Timing today = measure(client, service.pid(), "/api/v1/today", auth, 300);
  // Fewer runs for the stats request than for the other two.
  const Timing stats = measure(client, service.pid(), "/api/v1/stats?period=month&limit=12", auth, 100);
  const double rps = requests_per_second(service.port(), auth, 8, std::chrono::seconds(3));

  std::printf("                               median      service CPU   goal      ratio (median/goal)\n");
  std::printf("GET /auth/me (round trip)   %8.3f ms   %8.3f ms\n", floor.median_ms, floor.cpu_ms_per_request);
  // Each ratio is the median divided by its goal in milliseconds, so a value of 1 or less meets
  // the goal.
  std::printf("GET /today                  %8.3f ms   %8.3f ms   < 2 ms    %.2f\n", today.median_ms,
              today.cpu_ms_per_request, today.median_ms / 2.0);
  std::printf("GET /stats month x12        %8.3f ms   %8.3f ms   < 10 ms   %.2f\n", stats.median_ms,
              stats.cpu_ms_per_request, stats.median_ms / 10.0);
  std::printf("GET /today, 8 clients       %8.0f requests/s\n", rps);
  under_load(service.port(), auth);
  return 0;
}
