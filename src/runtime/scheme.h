#pragma once
// The custom URL scheme that serves the embedded front-end files.
#include <string>
#include <string_view>
#include <variant>

#include "context/assets.h"

namespace orvane::runtime {

struct AssetResponse {
  std::string key;  // the table key that answered ("/index.html" for client routes)
  std::string content_type;
  std::string body;
};

struct AssetNotFound {
  std::string message;  // "asset not found: PATH"
};

// The path part of a request URL: query and fragment dropped, the origin
// removed (a URL of another origin gives the empty path).
std::string request_path(std::string_view url, std::string_view origin);

// Looks the request up: the path, PATH.html, PATH/index.html, then index.html.
std::variant<AssetResponse, AssetNotFound> serve_asset(const context::EmbeddedAssets& assets, std::string_view url,
                                                       std::string_view origin);

// Content type from the requested path's extension; paths without one get the
// type their content sniffs as.
std::string content_type_for(std::string_view path, std::string_view body);

}  // namespace orvane::runtime
