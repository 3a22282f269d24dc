#pragma once
// The file "widget-token.json" in the application data folder, which a desktop
// widget outside the application reads: {"token":"…"}, compact, no BOM, no
// line break at the end.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

std::string widget_token_json(std::string_view token);

// Creates the folder (and missing parents, owner-only) and replaces the file
// atomically with an owner-only one. Returns the operating system's error text
// on failure; the earlier file is then left as it was.
std::optional<std::string> write_widget_token(const std::filesystem::path& folder, std::string_view token);

}  // namespace orvane
