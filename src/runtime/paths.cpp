/*
 * Resolves an application's data and cache directories by the XDG base-directory rule, falling
 * back to the user's home directory.
 */
#include "runtime/paths.h"

#include <cstdlib>

namespace orvane::runtime {

namespace {

std::optional<std::filesystem::path> base_dir(const char* xdg_variable, const char* home_relative) {
  // An empty or relative XDG value is skipped, and so is a relative HOME; with neither usable the
  // caller gets nothing.
  if (const char* xdg = std::getenv(xdg_variable); xdg && *xdg == '/') return std::filesystem::path(xdg);
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    return std::filesystem::path(home) / home_relative;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir(std::string_view identifier) {
  auto base = base_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<std::filesystem::path> app_cache_dir(std::string_view identifier) {
  auto base = base_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / identifier;
}

}  // namespace orvane::runtime
