#pragma once
// The front end's built files, compressed with brotli and compiled into the
// executable (the table is generated from web/dist when the program is built).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::context {

struct AssetEntry {
  const char* key;  // "/index.html", "/assets/..."
  size_t key_len;
  const unsigned char* data;  // brotli-compressed contents
  size_t data_len;

  std::string_view key_view() const { return {key, key_len}; }
};

// Read-only map over the generated table (sorted by key); exact, case-sensitive
// lookup. Safe to use from any thread.
class EmbeddedAssets {
 public:
  explicit EmbeddedAssets(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The file's decompressed bytes, or none when the key names no file (or its
  // stored bytes do not decode).
  std::optional<std::string> get(std::string_view key) const;
  const AssetEntry* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  std::span<const AssetEntry> iter() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// The table compiled into this executable.
EmbeddedAssets embedded_assets();

}  // namespace orvane::context
