#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::runtime {

// $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with the
// application identifier; none when neither can be determined.
std::optional<std::filesystem::path> app_data_dir(std::string_view identifier);

// $XDG_CACHE_HOME (when absolute), else ~/.cache, joined with the identifier.
std::optional<std::filesystem::path> app_cache_dir(std::string_view identifier);

}  // namespace orvane::runtime
