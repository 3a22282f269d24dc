/*
 * Tests the token file against real temporary folders; the fixture makes a fresh folder with
 * mkdtemp for each test and removes it afterwards. The checks cover the exact bytes written for
 * each kind of character, and the modes of the file and of the folders it creates. They cover the
 * OS error texts returned when a path part is a plain file or the target name is a folder. They
 * also cover the writer's coalescing, using a stub write that blocks until released, and a flood
 * of 300 real writes.
 */
#include "lib/widget_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;
using orvane::write_widget_token;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TokenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array, not a
    // literal.
    char pattern[] = "/tmp/orvane-token-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  // The result of stat is not checked: when stat fails, info stays zeroed and the mode reads as 0.
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

}  // namespace

TEST_F(TokenFile, ExactBytes) {
  const fs::path folder = root_ / "data" / "com.novaquill.orvane";
  struct Case {
    std::string token, bytes;
  };
  // The cases run in order against one folder. The last token is shorter than the ones before it,
  // so the size check below (17 bytes, the length of {"token":"short"}) shows that the file is
  // replaced and not overwritten in place.
  const std::vector<Case> cases = {
      {"", "{\"token\":\"\"}"},
      {"abc.def-ghi", "{\"token\":\"abc.def-ghi\"}"},
      {"a\"b\\c\nd", "{\"token\":\"a\\\"b\\\\c\\nd\"}"},
      {std::string("\b\t\f\r\x01\x1f/", 7), "{\"token\":\"\\b\\t\\f\\r\\u0001\\u001f/\"}"},
      {"令牌 é", "{\"token\":\"令牌 é\"}"},
      {"short", "{\"token\":\"short\"}"},  // replaces the longer file before it
  };
  for (const Case& c : cases) {
    ASSERT_EQ(write_widget_token(folder, c.token), std::nullopt) << c.token;
    EXPECT_EQ(read_file(folder / "widget-token.json"), c.bytes);
  }
  EXPECT_EQ(read_file(folder / "widget-token.json").size(), 17u);
  EXPECT_EQ(mode_of(folder / "widget-token.json"), 0600u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // Missing parents are created owner-only too, not just the last folder.
  EXPECT_EQ(mode_of(root_ / "data"), 0700u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(TokenFile, FileInTheWay) {
  std::ofstream(root_ / "plain-file") << "x";
  // Creating a folder where a plain file stands fails with EEXIST (17). When a path part under it
  // is a file, the failure is ENOTDIR (20). The error text has the form "<message> (os error N)".
  EXPECT_EQ(write_widget_token(root_ / "plain-file", "t"), "File exists (os error 17)");
  EXPECT_EQ(write_widget_token(root_ / "plain-file" / "sub", "t"), "Not a directory (os error 20)");
  EXPECT_EQ(read_file(root_ / "plain-file"), "x");

  // Here the target name is a folder, so the rename fails with EISDIR (21). The count below shows
  // that the temporary file was unlinked.
  fs::create_directories(root_ / "app" / "widget-token.json");
  EXPECT_EQ(write_widget_token(root_ / "app", "t"), "Is a directory (os error 21)");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "app"), fs::directory_iterator()), 1);
}

namespace {

// Collects the outcomes a writer hands back, and waits for a number of them.
struct Outcomes {
  void add(const std::optional<std::string>& error) {
    const std::lock_guard<std::mutex> lock(mutex);
    got.push_back(error);
    changed.notify_all();
  }
  // Returns a copy of every outcome so far, once at least count of them have arrived. There may be
  // more than count.
  std::vector<std::optional<std::string>> wait_for(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return got.size() >= count; });
    return got;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<std::string>> got;
};

}  // namespace

TEST_F(TokenFile, WritesWhileOneIsUnderWayCoalesceToTheNewest) {
  std::mutex mutex;
  std::condition_variable changed;
  bool first_started = false, release = false;
  std::vector<std::string> written;
  // The stub records each token, signals that it has started, then blocks until release. It
  // reports a failure only for "d", so that outcome can be traced to the write that produced it.
  orvane::TokenFileWriter writer([&](const fs::path&, std::string_view token) -> std::optional<std::string> {
    std::unique_lock<std::mutex> lock(mutex);
    written.emplace_back(token);
    first_started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    return token == "d" ? std::optional<std::string>("disk full") : std::nullopt;
  });
  Outcomes outcomes;
  const auto note = [&](const std::optional<std::string>& error) { outcomes.add(error); };
  writer.write(root_, "a", note);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waiting here means drain has already taken "a" before "b", "c" and "d" arrive, so those
    // three merge into one pending request.
    changed.wait(lock, [&] { return first_started; });
  }
  for (const char* token : {"b", "c", "d"}) writer.write(root_, token, note);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // release stays true, so the later write of "d" passes the stub's wait without blocking.
    release = true;
    changed.notify_all();
  }
  // Four outcomes: one for "a" and three for the merged write of "d".
  const auto got = outcomes.wait_for(4);
  EXPECT_EQ(written, (std::vector<std::string>{"a", "d"}));
  // "a" was written; "b" and "c" were replaced by "d", whose outcome all three get.
  EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::nullopt, "disk full", "disk full", "disk full"}));
}

TEST_F(TokenFile, AFloodOfWritesEndsWithTheNewestTokenWhole) {
  // A default-constructed writer uses the real write_widget_token.
  orvane::TokenFileWriter writer;
  Outcomes outcomes;
  const fs::path folder = root_ / "app";
  constexpr int kWrites = 300;
  for (int i = 0; i < kWrites; ++i) {
    writer.write(folder, "token-" + std::to_string(i), [&](const auto& error) { outcomes.add(error); });
  }
  const auto got = outcomes.wait_for(kWrites);
  // Every call gets an answer, the replaced ones included, and each answer is a success.
  EXPECT_EQ(std::count(got.begin(), got.end(), std::nullopt), kWrites);
  EXPECT_EQ(read_file(folder / "widget-token.json"), "{\"token\":\"token-299\"}");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
}
