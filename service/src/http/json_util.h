#pragma once
// Small JSON helpers shared by the resources. Ids are text in every answer.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

using nlohmann::json;

inline json id_json(int64_t id) { return std::to_string(id); }
inline json opt_id_json(const std::optional<int64_t>& id) { return id ? id_json(*id) : json(nullptr); }

template <class T>
json opt_json(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// A whole number stays a JSON integer (2, not 2.0); anything else a number.
inline json number_json(double v) {
  const auto whole = static_cast<int64_t>(v);
  return static_cast<double>(whole) == v ? json(whole) : json(v);
}

// Percent rounded to one decimal; 0 when nothing was required.
inline double percent(int64_t part, int64_t whole) {
  if (whole <= 0) return 0.0;
  const auto tenths = std::llround(part * 1000.0 / whole);
  return static_cast<double>(tenths) / 10.0;
}

// Appending JSON text directly, for long lists where building a json tree per
// row would cost more than the query (the plan lists of the day view).
void append_json_string(std::string& out, std::string_view text);
void append_json_int(std::string& out, int64_t value);
inline void append_json_key(std::string& out, std::string_view key) {
  out += out.back() == '{' ? "\"" : ",\"";
  out += key;
  out += "\":";
}

}  // namespace standin
