#include "lib/widget_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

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
    char pattern[] = "/tmp/orvane-token-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

}  // namespace

TEST_F(TokenFile, ExactBytes) {
  const fs::path folder = root_ / "data" / "com.novaquill.orvane";
  struct Case {
    std::string token, bytes;
  };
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
  EXPECT_EQ(mode_of(root_ / "data"), 0700u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(TokenFile, FileInTheWay) {
  std::ofstream(root_ / "plain-file") << "x";
  EXPECT_EQ(write_widget_token(root_ / "plain-file", "t"), "File exists (os error 17)");
  EXPECT_EQ(write_widget_token(root_ / "plain-file" / "sub", "t"), "Not a directory (os error 20)");
  EXPECT_EQ(read_file(root_ / "plain-file"), "x");

  fs::create_directories(root_ / "app" / "widget-token.json");
  EXPECT_EQ(write_widget_token(root_ / "app", "t"), "Is a directory (os error 21)");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "app"), fs::directory_iterator()), 1);
}
