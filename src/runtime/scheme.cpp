/*
 * Maps a request URL of the application's scheme to an embedded file and its content type.
 * serve_asset cuts the URL to a path with request_path and tries a fixed list of table keys. It
 * then types the answer with content_type_for from the requested path, not from the key that
 * answered, and sniffs the body when the extension is missing or unknown.
 */
#include "runtime/scheme.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace orvane::runtime {

std::string request_path(std::string_view url, std::string_view origin) {
  // Query and fragment are cut at whichever comes first: "/goal-map#x?y" and "/goal-map?q=1#frag"
  // both keep "/goal-map".
  url = url.substr(0, url.find_first_of("?#"));
  // An empty URL or one of another origin fails this prefix test and gives the empty path, which
  // serves index.html.
  if (url.substr(0, origin.size()) != origin) return {};
  return std::string(url.substr(origin.size()));
}

namespace {

std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  // Only the last segment counts, so a dot in a folder name gives no extension;
  // "layout.worker-Ef56.mjs" gives ".mjs".
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

std::string sniff(std::string_view body) {
  // Leading whitespace is skipped and the tags match in any case; a body that is empty or only
  // whitespace is octet-stream.
  const auto start = body.find_first_not_of(" \t\r\n");
  body = start == std::string_view::npos ? std::string_view{} : body.substr(start);
  for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body", "<script"}) {
    if (starts_with_ci(body, tag)) return "text/html";
  }
  return "application/octet-stream";
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view body) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
  }};
  const auto ext = extension_of(path);
  // Extensions match case-sensitively: ".JS" finds no entry and falls through to sniffing.
  if (ext.empty()) return sniff(body);
  for (const auto& [known, type] : kTypes) {
    if (known == ext) return std::string(type);
  }
  return sniff(body);
}

std::variant<AssetResponse, AssetNotFound> serve_asset(const context::EmbeddedAssets& assets, std::string_view url,
                                                       std::string_view origin) {
  std::string path = request_path(url, origin);
  if (path.empty()) {
    path = "index.html";
  } else {
    path.erase(0, 1);  // one leading "/"
  }
  // For "/" the path is empty, so "/", "/.html" and "//index.html" all miss before "/index.html"
  // answers.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    const std::string key = "/" + candidate;
    if (auto body = assets.get(key)) {
      // The type follows the requested path: "assets/missing.js" answered by "/index.html" is
      // still text/javascript.
      std::string type = content_type_for(path, *body);
      return AssetResponse{key, std::move(type), std::move(*body)};
    }
  }
  return AssetNotFound{"asset not found: " + path};
}

}  // namespace orvane::runtime
