// The longest stall of the main loop that the HTTP bridge's cookie jar causes:
// a cookie file of N cookies for the loopback server, then two exchanges in a
// row, while a 1 ms heartbeat on the loop notes every gap. Not a test.
// usage: bench_cookie_jar_stall COOKIES [VALUE_BYTES]
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "http/curl_library.h"
#include "http/http_bridge.h"
#include "http/testing/loopback_server.h"

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point last_beat;
Clock::duration longest{};

void beat() {
  const auto now = Clock::now();
  longest = std::max(longest, now - last_beat);
  last_beat = now;
}

http::Reply call(http::HttpBridge& bridge, const char* command, const nlohmann::json& args) {
  std::optional<http::Reply> reply;
  bridge.call(command, args, {1}, "main", [&](http::Reply r) { reply = std::move(r); });
  beat();  // the call itself, on the loop's thread, counts as a stall
  while (!reply) g_main_context_iteration(nullptr, TRUE);
  return *reply;
}

// One whole exchange: its longest gap and how long it took, in ms.
std::pair<double, double> one_exchange(http::HttpBridge& bridge, const std::string& url) {
  const auto start = Clock::now();
  last_beat = start;
  longest = {};
  nlohmann::json description = {{"url", url}, {"method", "GET"}, {"data", nullptr}};
  const http::Reply rid = call(bridge, "fetch", {{"clientConfig", description}});
  if (!rid.ok) std::fprintf(stderr, "fetch: %s\n", rid.error.c_str());
  call(bridge, "fetch_send", {{"rid", rid.value}});
  for (;;) {
    const http::Reply chunk = call(bridge, "fetch_read_body", {{"rid", rid.value}});
    if (!chunk.ok || chunk.value.value("done", true)) break;
  }
  using ms = std::chrono::duration<double, std::milli>;
  return {ms(longest).count(), ms(Clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const long cookies = std::stol(argv[1]);
  const std::size_t value_bytes = argc > 2 ? std::stoul(argv[2]) : 100;
  testing::LoopbackServer server;
  server.server.Get("/api/hello",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  server.start();

  const auto folder = std::filesystem::temp_directory_path() / ("orvane-cookie-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto jar = folder / "cookies.txt";
  {
    std::ofstream file(jar);
    file << "# Netscape HTTP Cookie File\n";
    const std::string value(value_bytes, 'v');
    for (long i = 0; i < cookies; ++i)
      file << "127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tname" << i << "\t" << value << "\n";
  }
  const auto file_bytes = std::filesystem::file_size(jar);

  // libcurl loads with the process's first request, jar or not: not counted here.
  http::curl_library();
  g_timeout_add(
      1,
      [](gpointer) -> gboolean {
        beat();
        return G_SOURCE_CONTINUE;
      },
      nullptr);
  const context::HttpCommandScopes scopes(
      std::map<std::uint64_t, context::ScopeLists>{{1, {{"http://" + server.authority() + "/api/*"}, {}}}});
  std::pair<double, double> first, second;
  {
    http::HttpBridge bridge(scopes, jar);
    first = one_exchange(bridge, server.url("/api/hello"));
    second = one_exchange(bridge, server.url("/api/hello"));
  }
  std::printf("%8ld cookies %6.1f MiB: first fetch stall %8.1f ms (answered %8.1f ms), "
              "second stall %7.1f ms (answered %7.1f ms); file after %6.2f MiB\n",
              cookies, file_bytes / 1048576.0, first.first, first.second, second.first, second.second,
              std::filesystem::file_size(jar) / 1048576.0);
  std::filesystem::remove_all(folder);
}
