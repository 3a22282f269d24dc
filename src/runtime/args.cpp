/*
 * Reads the typed arguments of one IPC call by key. Any problem throws ArgError with a message
 * naming the key, the command and the reason, and guarded in App turns that into the call's
 * rejection. A bytes payload fails for every key. Required getters fail on a missing key, while
 * optional ones treat a missing key or null as nullopt. A wrong type or an out-of-range value
 * fails with describe_json's text of the value.
 */
#include "runtime/args.h"

#include <cmath>
#include <sstream>

#include "context/command_name.h"

namespace orvane::runtime {

namespace {

// Argument errors name a plugin command by its own part ("set_size").
std::string command_name(const std::string& full) {
  // A name that does not parse is kept whole.
  const auto name = context::parse_command_name(full);
  return name ? name->command : full;
}

// Seventeen significant digits let a double round-trip. Text that looks like an integer gets ".0":
// 3.0 prints "3" and becomes "3.0". "1e+20", "nan" and "inf" already contain e or n and stay as
// they are.
std::string float_text(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  std::string text = out.str();
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_json(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    // The string is quoted as JSON, and invalid UTF-8 is replaced instead of throwing.
    case json::value_t::string: return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array: return "sequence";
    // Every remaining type, objects included, is described as "map".
    default: return "map";
  }
}

Args::Args(const Invocation& call) : call_(call), command_(command_name(call.command)) {}

void Args::fail(const char* key, const std::string& reason) const {
  throw ArgError(std::string("invalid args `") + key + "` for command `" + command_ + "`: " + reason);
}

const json* Args::find(const char* key) const {
  // A bytes payload fails even for optional keys, since they all pass through here.
  if (call_.bytes) {
    fail(key, "command " + command_ + " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  // When args is not an object, every key counts as missing.
  if (!call_.args.is_object()) return nullptr;
  auto it = call_.args.find(key);
  return it == call_.args.end() ? nullptr : &*it;
}

const json& Args::require(const char* key) const {
  const json* value = find(key);
  if (!value) fail(key, "command " + command_ + " missing required key " + key);
  return *value;
}

std::string Args::string(const char* key) const {
  const json& value = require(key);
  if (!value.is_string()) fail(key, "invalid type: " + describe_json(value) + ", expected a string");
  return value.get<std::string>();
}

std::optional<std::string> Args::optional_string(const char* key) const {
  const json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) fail(key, "invalid type: " + describe_json(*value) + ", expected a string");
  return value->get<std::string>();
}

std::uint32_t Args::u32(const char* key) const {
  const json& value = require(key);
  // Floats fail here even when whole, so 3.0 is an invalid type.
  if (!value.is_number_integer()) fail(key, "invalid type: " + describe_json(value) + ", expected u32");
  // Examples: 4294967296 and -1 are integers but fail as invalid values.
  if (value.is_number_unsigned() ? value.get<std::uint64_t>() > UINT32_MAX : value.get<std::int64_t>() < 0) {
    fail(key, "invalid value: " + describe_json(value) + ", expected u32");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::optional<std::uint64_t> Args::optional_u64(const char* key) const {
  const json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number_integer()) fail(key, "invalid type: " + describe_json(*value) + ", expected u64");
  if (!value->is_number_unsigned() && value->get<std::int64_t>() < 0) {
    fail(key, "invalid value: " + describe_json(*value) + ", expected u64");
  }
  return value->get<std::uint64_t>();
}

double Args::number(const char* key) const {
  const json& value = require(key);
  // Integers are accepted too and converted to double; integers above 2^53 may lose precision.
  if (!value.is_number()) fail(key, "invalid type: " + describe_json(value) + ", expected f64");
  return value.get<double>();
}

std::optional<double> Args::optional_number(const char* key) const {
  const json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number()) fail(key, "invalid type: " + describe_json(*value) + ", expected f64");
  return value->get<double>();
}

bool Args::boolean(const char* key) const {
  const json& value = require(key);
  if (!value.is_boolean()) fail(key, "invalid type: " + describe_json(value) + ", expected a boolean");
  return value.get<bool>();
}

std::optional<bool> Args::optional_boolean(const char* key) const {
  const json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) fail(key, "invalid type: " + describe_json(*value) + ", expected a boolean");
  return value->get<bool>();
}

json Args::value(const char* key) const {
  const json* found = find(key);
  // A missing key gives null, but a bytes payload still throws in find.
  return found ? *found : json(nullptr);
}

// Always throws. The message describes the value present, or null when the key is missing.
void Args::invalid_value(const char* key, const std::string& expected) const {
  fail(key, "invalid value: " + describe_json(value(key)) + ", expected " + expected);
}

}  // namespace orvane::runtime
