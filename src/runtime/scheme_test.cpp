/*
 * Checks serve_asset end to end over a small table: each case gives a URL and expects the key that
 * answered, the content type and the body. The Fixture turns plain files into the entries
 * EmbeddedAssets reads and Brotli-compresses each body. Because the expected bodies are the plain
 * text, each lookup is checked through decompression as well.
 */
#include "runtime/scheme.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

using orvane::context::AssetEntry;
using orvane::context::EmbeddedAssets;
using orvane::runtime::AssetNotFound;
using orvane::runtime::AssetResponse;
using orvane::runtime::serve_asset;

namespace {

constexpr const char* kOrigin = "orvane://localhost";
const std::string kPage = "<!doctype html><html><body><div id=root></div></body></html>";
const std::string kScript = "export const x = 1;\n";

// A small table built the way the generator builds the real one.
class Fixture {
 public:
  Fixture(std::vector<std::pair<std::string, std::string>> files) : files_(std::move(files)) {
    // Entries are handed over in key order.
    std::sort(files_.begin(), files_.end());
    for (auto& [key, body] : files_) {
      // The buffer is the encoder's bound plus slack; the call writes the compressed length back
      // into size, and the string is then cut to that length.
      size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
      packed_.emplace_back(size, '\0');
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const uint8_t*>(body.data()), &size,
                            reinterpret_cast<uint8_t*>(packed_.back().data()));
      packed_.back().resize(size);
    }
    // Pointers are taken in a second pass, once packed_ has stopped growing, because a
    // reallocation can move each string's characters (short strings live inside the object) and
    // leave earlier pointers dangling.
    for (size_t i = 0; i < files_.size(); ++i) {
      entries_.push_back({files_[i].first.c_str(), files_[i].first.size(),
                          reinterpret_cast<const unsigned char*>(packed_[i].data()), packed_[i].size()});
    }
  }
  // The entries point into this Fixture's files_ and packed_.
  EmbeddedAssets assets() const { return EmbeddedAssets(entries_); }

 private:
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<std::string> packed_;
  std::vector<AssetEntry> entries_;
};

}  // namespace

TEST(Scheme, PathToKeyToContentType) {
  Fixture fixture({{"/index.html", kPage},
                   {"/assets/index-Ab12.js", kScript},
                   {"/assets/index-Cd34.css", "body{}"},
                   {"/assets/layout.worker-Ef56.mjs", kScript}});
  struct Case {
    std::string url, key, type;
  };
  // In these cases "INDEX-AB12.JS" misses the case-sensitive key and its ".JS" matches no
  // extension, so the page sniffs as text/html. "missing.js" falls back to the page yet keeps the
  // type of its ".js". Another origin, "../" and the empty URL all end on the page.
  const std::vector<Case> cases = {
      {"orvane://localhost", "/index.html", "text/html"},
      {"orvane://localhost/", "/index.html", "text/html"},
      {"orvane://localhost/index.html", "/index.html", "text/html"},
      {"orvane://localhost/goal-map?q=1#frag", "/index.html", "text/html"},
      {"orvane://localhost/orvane/goal-map#x?y", "/index.html", "text/html"},
      {"orvane://localhost/assets/index-Ab12.js", "/assets/index-Ab12.js", "text/javascript"},
      {"orvane://localhost/assets/index-Ab12.js?v=2", "/assets/index-Ab12.js", "text/javascript"},
      {"orvane://localhost/assets/layout.worker-Ef56.mjs", "/assets/layout.worker-Ef56.mjs", "text/javascript"},
      {"orvane://localhost/assets/index-Cd34.css", "/assets/index-Cd34.css", "text/css"},
      {"orvane://localhost/assets/INDEX-AB12.JS", "/index.html", "text/html"},
      {"orvane://localhost/assets/missing.js", "/index.html", "text/javascript"},
      {"orvane://localhost/profile", "/index.html", "text/html"},
      {"orvane://localhost/../../etc/passwd", "/index.html", "text/html"},
      {"https://example.com/assets/index-Ab12.js", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    auto result = serve_asset(fixture.assets(), c.url, kOrigin);
    auto* found = std::get_if<AssetResponse>(&result);
    ASSERT_NE(found, nullptr) << c.url;
    EXPECT_EQ(found->key, c.key) << c.url;
    EXPECT_EQ(found->content_type, c.type) << c.url;
    // The expected body follows from key and type: the page for "/index.html", otherwise the
    // stylesheet or the script.
    EXPECT_EQ(found->body, c.key == "/index.html" ? kPage : (c.type == "text/css" ? "body{}" : kScript)) << c.url;
  }
}

TEST(Scheme, HtmlAndIndexCandidatesAreTriedBeforeThePage) {
  Fixture fixture({{"/index.html", kPage}, {"/about.html", "<html>about"}, {"/docs/index.html", "<html>docs"}});
  // "about" misses and "about.html" answers; the path has no extension, so the type comes from
  // sniffing "<html".
  auto about = std::get<AssetResponse>(serve_asset(fixture.assets(), "orvane://localhost/about", kOrigin));
  EXPECT_EQ(about.key, "/about.html");
  EXPECT_EQ(about.content_type, "text/html");
  // "docs" and "docs.html" miss before "docs/index.html" answers.
  auto docs = std::get<AssetResponse>(serve_asset(fixture.assets(), "orvane://localhost/docs", kOrigin));
  EXPECT_EQ(docs.key, "/docs/index.html");
}

TEST(Scheme, WithoutThePageAMissingPathIsNotFound) {
  Fixture fixture({{"/assets/a.js", kScript}});
  // With no "/index.html" every candidate misses; the message names the path with its query and
  // leading slash removed.
  auto result = serve_asset(fixture.assets(), "orvane://localhost/goal-map?x", kOrigin);
  ASSERT_TRUE(std::holds_alternative<AssetNotFound>(result));
  EXPECT_EQ(std::get<AssetNotFound>(result).message, "asset not found: goal-map");
}
