#pragma once
// Published application versions and the installer files behind their links.
#include <nlohmann/json.hpp>
#include <string>

#include "settings.h"

namespace standin {

// The installer names a published version links to, inside --releases.
std::string windows_installer_name(const std::string& version);
std::string android_package_name(const std::string& version);

// {version, notes, win_url, apk_url}, the links pointing at /releases/.
nlohmann::json app_update_json(const Settings& settings, const std::string& version, const std::string& notes);

}  // namespace standin
