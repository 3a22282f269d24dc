/*
 * Allows the app origin exactly or a loopback http origin with an optional port; an allowed origin
 * is echoed back with the methods, headers and preflight lifetime the service accepts.
 */
#include "cors.h"

#include <regex>

#ifndef ORVANE_APP_ORIGIN
#define ORVANE_APP_ORIGIN "orvane://localhost"
#endif

namespace standin {

bool origin_allowed(const std::string& origin) {
  if (origin == ORVANE_APP_ORIGIN) return true;
  static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$)");
  return std::regex_match(origin, loopback);
}

std::vector<std::pair<std::string, std::string>> cors_headers(const std::string& origin) {
  if (origin.empty() || !origin_allowed(origin)) return {};
  // Vary: Origin keeps caches from serving one origin's answer to another.
  return {{"Access-Control-Allow-Origin", origin},
          {"Vary", "Origin"},
          {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE"},
          {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
          {"Access-Control-Max-Age", "600"}};
}

}  // namespace standin
