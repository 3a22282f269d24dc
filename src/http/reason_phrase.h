#pragma once

#include <string>
#include <string_view>

namespace orvane::http {

// The standard reason phrase of an HTTP status; empty for a status without one.
// HTTP/2 carries no phrase, so every answer takes it from this table.
std::string_view reason_phrase(long status);

// "404 Not Found"; "599 <unknown status code>" for a status without a phrase.
std::string status_line_text(long status);

}  // namespace orvane::http
