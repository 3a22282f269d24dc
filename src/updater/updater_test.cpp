/*
 * Tests the progress arithmetic on its own, and the Updater against a loopback HTTP server. Each
 * server route gives one kind of answer: a fixed-length body, a chunked body, an empty body, error
 * statuses, a cut-off body, a body that blocks until released, redirect chains, and a redirect to
 * an address off this computer. Each test builds its Updater on a data folder inside a temporary
 * folder. It then checks the written installer, the progress events and the answered texts. The
 * stall route and the fixture's announce, wait and release calls use one mutex and condition
 * variable to coordinate the server thread with the test.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <sstream>

#include "http/testing/loopback_server.h"
#include "http/testing/temp_folder.h"

namespace orvane::updater {
namespace {

using Events = std::vector<Progress>;

// The events a download sends for body pieces of the given sizes.
Events events_for(const std::vector<std::uint64_t>& pieces, std::optional<std::uint64_t> content_length,
                  std::optional<std::uint64_t> requested_total) {
  // Follows the same order as download_to: one possible event per piece with the running count,
  // then the final event.
  const auto total = total_in_use(content_length, requested_total);
  Events events;
  std::uint64_t downloaded = 0;
  for (std::uint64_t piece : pieces) {
    downloaded += piece;
    if (auto e = progress_after_piece(downloaded, total)) events.push_back(*e);
  }
  if (auto e = final_progress(downloaded, total)) events.push_back(*e);
  return events;
}

TEST(Progress, FollowsThePiecesAndTheTotalInUse) {
  // In the case of three pieces of 1000, the last two events are equal because the piece reaching
  // 1000 and the final event both report 100%. With a requested total of 500, 400 bytes give 80
  // and 800 bytes already give 100. A total of 0 gives no piece events, only a final one such as
  // {10, 100, 0}.
  struct Case {
    const char* name;
    std::vector<std::uint64_t> pieces;
    std::optional<std::uint64_t> content_length, requested_total;
    Events events;
  } cases[] = {
      {"three pieces of 1000",
       {400, 400, 200},
       1000,
       std::nullopt,
       {{400, 40, 1000}, {800, 80, 1000}, {1000, 100, 1000}, {1000, 100, 1000}}},
      {"no total", {400, 600}, std::nullopt, std::nullopt, {}},
      {"total smaller than the body",
       {400, 400, 200},
       std::nullopt,
       500,
       {{400, 80, 500}, {800, 100, 500}, {1000, 100, 500}, {1000, 100, 500}}},
      {"content length wins over the total", {500}, 1000, 500, {{500, 50, 1000}, {500, 100, 1000}}},
      {"content length 0", {}, 0, std::nullopt, {{0, 100, 0}}},
      {"total 0 with a body", {10}, std::nullopt, 0, {{10, 100, 0}}},
      {"percent truncates", {1, 2}, 3, std::nullopt, {{1, 33, 3}, {3, 100, 3}, {3, 100, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(events_for(c.pieces, c.content_length, c.requested_total), c.events) << c.name;
  // Checks the key order of the payload, not only its values.
  EXPECT_EQ(Progress({1, 2, 3}).to_json().dump(), R"({"downloaded":1,"pct":2,"total":3})");
}

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder lies under a path that does not exist yet, so the download itself has to
    // create it.
    data_ = folder_ / "data" / "com.novaquill.orvane";

    auto& s = server_.server;
    s.Get("/setup/fixed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(body(100000), "application/octet-stream");
    });
    s.Get("/setup/chunked", [](const httplib::Request&, httplib::Response& res) {
      // Sends three pieces of 1000 bytes with no Content-Length, so only a requested total can
      // drive progress.
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 3000) {
          sink.done();
        } else {
          std::string piece = body(3000).substr(offset, 1000);
          sink.write(piece.data(), piece.size());
        }
        return true;
      });
    });
    s.Get("/setup/empty",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/octet-stream"); });
    s.Get("/setup/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/setup/odd-status", [](const httplib::Request&, httplib::Response& res) { res.status = 599; });
    s.Get("/setup/cut-off", [](const httplib::Request&, httplib::Response& res) {
      // Declares 1000 bytes, sends 300 and then ends the connection, which gives a body error
      // after the head was accepted.
      res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // closes the connection
        sink.write(body(300).data(), 300);
        return true;
      });
    });
    s.Get("/setup/stalls", [this](const httplib::Request&, httplib::Response& res) {
      // Blocks after the head until TearDown or the test releases it; returning false then ends
      // the connection.
      res.set_content_provider(1000, "application/octet-stream", [this](size_t, size_t, httplib::DataSink&) {
        announce_stall();  // the head has gone out
        wait_for_release();
        return false;
      });
    });
    // hop/n redirects n times before it answers, so hop/10 needs ten redirects and hop/11 needs
    // eleven, one more than kMaxRedirects allows.
    s.Get(R"(/setup/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0) return res.set_content("arrived", "application/octet-stream");
      res.set_redirect(server_.url("/setup/hop/" + std::to_string(n - 1)));
    });
    s.Get("/setup/elsewhere", [](const httplib::Request&, httplib::Response& res) {
      // A plain http target off this computer, which refuse_hop refuses.
      res.set_redirect("http://example.invalid/setup.exe");
    });
    server_.start();
  }

  // Frees any handler still blocked in the stall route so that the server can stop.
  void TearDown() override { release(); }

  static std::string body(std::size_t size) {
    std::string text(size, '\0');
    // A repeating alphabet makes a misplaced or missing piece visible when the file is compared.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
  }

  void announce_stall() {
    std::lock_guard lock(mutex_);
    stalled_ = true;
    changed_.notify_all();
  }
  void wait_for_stall() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stalled_; });
  }
  void wait_for_release() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  Updater updater(long stall_seconds = 60) {
    return Updater([this] { return std::optional(data_); }, stall_seconds);
  }

  DownloadResult download(Updater& u, const std::string& url, std::optional<std::uint64_t> total = std::nullopt) {
    events_.clear();
    // The sink appends on the calling thread. Tests that download from another thread pass their
    // own sink instead.
    return u.download(url, total, [this](const Progress& p) { events_.push_back(p); });
  }

  std::filesystem::path installer() const { return data_ / "update-setup.exe"; }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::LoopbackServer server_;
  testing::TempFolder temp_{"orvane-updater"};
  const std::filesystem::path folder_ = temp_.path();
  std::filesystem::path data_;
  Events events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stalled_ = false, released_ = false;
};

TEST_F(UpdaterTest, StreamsAFixedLengthBodyIntoAnOwnerOnlyExecutable) {
  Updater u = updater();
  DownloadResult result = download(u, server_.url("/setup/fixed"));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.path, installer().string());
  EXPECT_EQ(read(installer()), body(100000));
  struct stat info {};
  ASSERT_EQ(::stat(installer().c_str(), &info), 0);
  // Only the permission bits are compared; both the open for writing and fchmod ask for 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700);
  ASSERT_GE(events_.size(), 2u);
  // The loop stops before the last pair, which repeats the same 100% event, so strict growth is
  // checked only where it holds.
  for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
    EXPECT_GT(events_[i].downloaded, events_[i - 1].downloaded);
    EXPECT_GE(events_[i].pct, events_[i - 1].pct);
    EXPECT_EQ(events_[i].total, 100000u);
  }
  EXPECT_EQ(events_[events_.size() - 2], (Progress{100000, 100, 100000}));
  EXPECT_EQ(events_.back(), (Progress{100000, 100, 100000}));
}

TEST_F(UpdaterTest, AChunkedBodyGivesEventsOnlyWithATotal) {
  Updater u = updater();
  DownloadResult without_total = download(u, server_.url("/setup/chunked"));
  ASSERT_TRUE(without_total.ok) << without_total.error;
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(read(installer()), body(3000));

  // A requested total of 1500 is smaller than the 3000-byte body, so the percentage caps at 100
  // while downloaded keeps counting.
  DownloadResult with_total = download(u, server_.url("/setup/chunked"), 1500);
  ASSERT_TRUE(with_total.ok) << with_total.error;
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), (Progress{3000, 100, 1500}));
  for (const Progress& p : events_) EXPECT_LE(p.pct, 100u);
}

TEST_F(UpdaterTest, AnEmptyBodyGivesOneFinalEvent) {
  Updater u = updater();
  ASSERT_TRUE(download(u, server_.url("/setup/empty")).ok);
  // A Content-Length of 0 gives no piece event and one final event with a total of 0.
  EXPECT_EQ(events_, (Events{{0, 100, 0}}));
  EXPECT_EQ(read(installer()), "");
}

TEST_F(UpdaterTest, FailuresAnswerTheirTextsAndAnHttpErrorLeavesTheOlderFile) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/x";
  struct Case {
    std::string url;
    std::string error_start;
    bool older_file_kept;
  } cases[] = {
      {server_.url("/setup/missing"), "下载失败：HTTP 404 Not Found", true},
      {server_.url("/setup/odd-status"), "下载失败：HTTP 599 <unknown status code>", true},
      {closed, "下载请求失败：error sending request for url (" + closed + ")", true},
      {server_.url("/setup/hop/11"), "下载请求失败：error following redirect", true},
      {server_.url("/setup/elsewhere"), "下载请求失败：error following redirect", true},
      {"http://example.invalid/setup.exe", "下载请求失败：builder error", true},
      {"ftp://127.0.0.1/setup.exe", "下载请求失败：builder error", true},
      {"setup.exe", "下载请求失败：builder error", true},
      {server_.url("/setup/cut-off"), "下载中断：request or response body error", false},
  };
  // Each case writes an older installer first. Only the cut-off case gets past the head check and
  // truncates it. install is refused in every case because the failed download cleared the
  // recorded path.
  for (const Case& c : cases) {
    std::filesystem::create_directories(data_);
    std::ofstream(installer()) << "older installer";
    Updater u = updater();
    DownloadResult result = download(u, c.url);
    EXPECT_FALSE(result.ok) << c.url;
    EXPECT_TRUE(result.error.starts_with(c.error_start)) << c.url << ": " << result.error;
    if (c.older_file_kept) {
      EXPECT_EQ(read(installer()), "older installer") << c.url;
    }
    EXPECT_FALSE(u.install(installer().string()).exit_now) << c.url;
  }
}

TEST_F(UpdaterTest, FollowsUpToTenRedirects) {
  Updater u = updater();
  DownloadResult result = download(u, server_.url("/setup/hop/10"));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(read(installer()), "arrived");
  EXPECT_NE(download(u, server_.url("/setup/hop/11")).error.find("too many redirects"), std::string::npos);
}

TEST_F(UpdaterTest, AStalledBodyIsInterrupted) {
  // A one-second stall limit ends the blocked body. The file exists because it was opened once the
  // head arrived.
  Updater u = updater(1);
  DownloadResult result = download(u, server_.url("/setup/stalls"));
  EXPECT_TRUE(result.error.starts_with("下载中断：")) << result.error;
  EXPECT_TRUE(std::filesystem::exists(installer()));
}

TEST_F(UpdaterTest, RefusesASecondDownloadWhileOneRuns) {
  Updater u = updater();
  auto first = std::async(std::launch::async, [&] {
    return u.download(server_.url("/setup/stalls"), std::nullopt, [](const Progress&) {});
  });
  // Waiting until the server is inside the stall route means the first download holds the flag
  // when the second call arrives.
  wait_for_stall();
  DownloadResult second = u.download(server_.url("/setup/fixed"), std::nullopt, [](const Progress&) {});
  EXPECT_EQ(second.error, "下载请求失败：已有下载正在进行，请等它结束");
  release();
  // After release the stalled body ends and the first download fails. The flag is then cleared, so
  // a later download succeeds.
  EXPECT_FALSE(first.get().ok);
  EXPECT_TRUE(download(u, server_.url("/setup/fixed")).ok);
}

TEST_F(UpdaterTest, FolderErrorsAnswerTheirTexts) {
  Updater unresolved([] { return std::optional<std::filesystem::path>(); });
  EXPECT_EQ(unresolved.download(server_.url("/setup/fixed"), std::nullopt, [](const Progress&) {}).error,
            "resolve app_data_dir failed: unknown path");

  std::filesystem::create_directories(folder_);
  // A file where the data folder belongs makes folder creation fail with EEXIST, which is reported
  // with its OS text and number.
  std::ofstream(folder_ / "blocked") << "a file where the folder goes";
  Updater blocked([this] { return std::optional(folder_ / "blocked"); });
  EXPECT_EQ(blocked.download(server_.url("/setup/fixed"), std::nullopt, [](const Progress&) {}).error,
            "File exists (os error 17)");
}

TEST_F(UpdaterTest, InstallsOnlyTheLastDownloadedFile) {
  const auto marker = folder_ / "installer-ran";
  // The script becomes the installer; its 0700 mode and its shebang line let posix_spawn run it.
  server_.server.Get("/setup/script", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("#!/bin/sh\necho ran > '" + marker.string() + "'\n", "text/plain");
  });
  Updater u = updater();
  EXPECT_EQ(u.install("/bin/true").error, "启动安装程序失败：只能启动最近一次下载完成的安装程序");

  DownloadResult downloaded = download(u, server_.url("/setup/script"));
  ASSERT_TRUE(downloaded.ok) << downloaded.error;
  EXPECT_FALSE(u.install("/bin/true").exit_now);
  // Paths are compared as exact text, so the same path with a trailing slash is refused.
  EXPECT_FALSE(u.install(downloaded.path + "/").exit_now);

  InstallResult installed = u.install(downloaded.path);
  ASSERT_TRUE(installed.exit_now) << installed.error;
  // install does not wait for the child, so the marker is polled for up to 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(marker));

  std::filesystem::remove(installer());
  // The recorded path still matches after the file is removed, so the refusal comes from
  // posix_spawn with ENOENT.
  EXPECT_EQ(u.install(downloaded.path).error, "启动安装程序失败：No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvane::updater
