#pragma once
// Failures a handler throws; the router turns them into the service's error
// bodies: {"detail": "text"} or, for validation, 422 {"detail": [{msg, loc}]}.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

struct ApiError : std::runtime_error {
  ApiError(int status, const std::string& detail) : std::runtime_error(detail), status(status) {}
  int status;
};

struct FieldError {
  std::vector<std::string> loc;  // e.g. {"body", "title"}
  std::string msg;
};

struct ValidationError : std::runtime_error {
  explicit ValidationError(std::vector<FieldError> errors)
      : std::runtime_error("validation failed"), errors(std::move(errors)) {}
  std::vector<FieldError> errors;
  nlohmann::json detail() const;
};

// Shorthands for the common answers.
[[noreturn]] inline void not_found(const std::string& what) { throw ApiError(404, what + "不存在"); }
[[noreturn]] inline void invalid(std::vector<std::string> loc, std::string msg) {
  throw ValidationError({FieldError{std::move(loc), std::move(msg)}});
}

}  // namespace standin
