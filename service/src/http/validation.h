#pragma once
// Reading request bodies and queries: every field is checked for its type,
// presence, length (in Unicode code points), range, value set or date. Errors
// are collected and thrown together as one 422 by finish().
#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dates.h"
#include "errors.h"

namespace standin {

using nlohmann::json;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view bytes);
size_t code_points(std::string_view utf8);
// Decodes the code point of valid UTF-8 at i and moves i past it.
char32_t next_code_point(std::string_view utf8, size_t& i);
// White space as the client's text trimming knows it: ASCII blanks, line and
// paragraph separators, no-break and typographic spaces, U+3000 and U+FEFF.
bool is_blank(char32_t c);
// Control characters no text of this service holds: C0 but tab, line feed
// and carriage return, DEL and C1.
bool is_control(char32_t c);
bool has_control(std::string_view utf8);
std::string trim(std::string_view text);  // blanks at both ends
std::string cut_code_points(std::string_view utf8, size_t n);

// Which optional texts become null when blank after trimming.
enum class Blank { Null, Refuse };

class BodyReader {
 public:
  // `body` must be a JSON object (checked here: anything else is a 422).
  explicit BodyReader(const json& body);

  bool has(const std::string& name) const;        // present, null included
  bool has_value(const std::string& name) const;  // present and not null

  // Required text, trimmed, 1..max code points.
  std::string text(const std::string& name, size_t max);
  // Optional text: absent or null -> nullopt; trimmed; blank -> nullopt.
  std::optional<std::string> opt_text(const std::string& name, size_t max);
  // Required whole number in [min, max] (a JSON number without fraction).
  int64_t integer(const std::string& name, int64_t min, int64_t max);
  std::optional<int64_t> opt_integer(const std::string& name, int64_t min, int64_t max);
  // A number (fraction allowed) in [min, max].
  double number(const std::string& name, double min, double max);
  bool boolean(const std::string& name);
  Day day(const std::string& name);
  std::optional<Day> opt_day(const std::string& name);
  std::string one_of(const std::string& name, std::initializer_list<const char*> values);
  std::optional<std::string> opt_color(const std::string& name);  // "#RRGGBB" or null
  // An identifier sent back by the client: a positive whole number or its text.
  std::optional<int64_t> opt_id(const std::string& name);
  Millis timestamp(const std::string& name);

  // Records an error for a field (for checks across fields).
  void error(const std::string& name, const std::string& msg);
  bool ok() const { return errors_.empty(); }
  // Throws the collected errors, if any.
  void finish() const;

  const json& raw(const std::string& name) const { return body_.at(name); }

 private:
  const json* value(const std::string& name, bool required);
  const json& body_;
  std::vector<FieldError> errors_;
};

// Query parameters, which arrive as texts (httplib::Params is this multimap).
class QueryReader {
 public:
  explicit QueryReader(const std::multimap<std::string, std::string>& params) : params_(params) {}

  std::optional<std::string> raw(const std::string& name) const;
  std::optional<Day> opt_day(const std::string& name);
  std::optional<int64_t> opt_integer(const std::string& name, int64_t min, int64_t max);
  std::optional<bool> opt_boolean(const std::string& name);
  std::optional<std::string> opt_one_of(const std::string& name, std::initializer_list<const char*> values);
  void error(const std::string& name, const std::string& msg);
  void finish() const;

 private:
  const std::multimap<std::string, std::string>& params_;
  std::vector<FieldError> errors_;
};

// The longest window one plan or focus-session list request may cover.
inline constexpr Day kMaxListWindowDays = 62;

// The start/end days of a list query. A missing end is start + max - 1, a
// missing start end - max + 1, neither today - 30 .. today + 30; an end before
// the start or a window longer than max_days is a 422.
std::pair<Day, Day> read_day_window(QueryReader& q, Day today, Day max_days);

// Parses a request body as JSON; a body that is not JSON is a 422.
json parse_json_body(const std::string& body);

// The named text parts of a multipart form as a JSON object of texts, for
// BodyReader; a part that is not UTF-8 text is a 422, as in a JSON body.
json form_text_fields(const httplib::MultipartFormDataMap& parts, std::initializer_list<const char*> names);

}  // namespace standin
