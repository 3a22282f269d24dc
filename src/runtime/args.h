#pragma once
// Decoding of a command's named arguments, with the framework's error texts:
// "invalid args `KEY` for command `COMMAND`: REASON". Keys are matched exactly.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/invoke.h"

namespace orvane::runtime {

struct ArgError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  explicit Args(const Invocation& call);  // the command name is the part after "|" for plugin commands

  std::string string(const char* key) const;
  std::optional<std::string> optional_string(const char* key) const;
  std::uint32_t u32(const char* key) const;
  std::optional<std::uint64_t> optional_u64(const char* key) const;
  double number(const char* key) const;
  std::optional<double> optional_number(const char* key) const;
  bool boolean(const char* key) const;
  std::optional<bool> optional_boolean(const char* key) const;
  // The raw JSON value of a key (null when absent).
  json value(const char* key) const;
  // Refuses a decoded value that lies outside what the command accepts:
  // "invalid value: <the value>, expected <expected>".
  [[noreturn]] void invalid_value(const char* key, const std::string& expected) const;

 private:
  // The value under key; nullptr when absent. Throws for a bytes payload.
  const json* find(const char* key) const;
  const json& require(const char* key) const;
  [[noreturn]] void fail(const char* key, const std::string& reason) const;

  const Invocation& call_;
  std::string command_;
};

// "integer `5`", "string \"x\"", ...: how a JSON value is named in type errors.
std::string describe_json(const json& value);

}  // namespace orvane::runtime
