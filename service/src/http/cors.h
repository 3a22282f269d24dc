#pragma once
// Cross-origin access: the shell's origin and loopback http origins on any
// port may read the service's answers.
#include <string>
#include <utility>
#include <vector>

namespace standin {

bool origin_allowed(const std::string& origin);

// The headers that let `origin` read an answer: none for an origin not allowed.
std::vector<std::pair<std::string, std::string>> cors_headers(const std::string& origin);

}  // namespace standin
