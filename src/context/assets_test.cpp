/*
 * Checks the embedded table against the front end's build output on disk: every built file must
 * decompress back to the same bytes, the table must hold exactly those files, and no stored entry
 * may be much larger than its source.
 */
#include "context/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using orvane::context::embedded_assets;

namespace {
// Binary mode keeps line endings as stored, so the comparison is byte for byte.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

// Every file of the front end's build output comes back byte for byte, and the
// table holds nothing else.
TEST(EmbeddedAssets, EveryBuiltFileRoundTrips) {
  const fs::path dist = ORVANE_WEB_DIST;
  std::set<std::string> expected;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    // generic_string gives '/' separators on every platform, matching the table's keys such as
    // "/index.html".
    const std::string key = "/" + entry.path().lexically_relative(dist).generic_string();
    expected.insert(key);
    auto served = embedded_assets().get(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_TRUE(*served == read_file(entry.path())) << key;
  }
  std::set<std::string> stored;
  for (const auto& entry : embedded_assets().iter()) {
    stored.insert(std::string(entry.key_view()));
    // substr(1) drops the leading '/', because appending a rooted path with / would discard dist.
    // The bound lets a stored entry exceed its source by at most 15 bytes.
    EXPECT_LT(entry.data_len, read_file(dist / entry.key_view().substr(1)).size() + 16) << entry.key;
  }
  EXPECT_EQ(stored, expected);
  EXPECT_TRUE(expected.count("/index.html"));
}
