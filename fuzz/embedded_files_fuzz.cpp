// The custom scheme's file lookup over the real embedded table: any request
// URL answers a file or "asset not found", and the content type is decided.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "runtime/scheme.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const context::EmbeddedAssets assets = context::embedded_assets();
  const std::string url(reinterpret_cast<const char*>(data), size);
  const std::string origin = "orvane://localhost";
  (void)runtime::request_path(url, origin);
  const auto answer = runtime::serve_asset(assets, url, origin);
  if (const auto* file = std::get_if<runtime::AssetResponse>(&answer)) {
    if (!assets.contains(file->key) || file->content_type.empty()) __builtin_trap();
  }
  (void)runtime::content_type_for(url, url);
  (void)assets.get(url);
  return 0;
}
