#pragma once
// Published application versions and the installer files behind their links.
#include <nlohmann/json.hpp>
#include <string>

#include "http_server.h"
#include "settings.h"

namespace standin {

class App;

// Where the installers are downloaded from.
inline constexpr const char* kReleasesPrefix = "/releases/";

// The installer names a published version links to, inside --releases.
std::string windows_installer_name(const std::string& version);
std::string android_package_name(const std::string& version);

// {version, notes, win_url, apk_url}, the links pointing at /releases/.
nlohmann::json app_update_json(const Settings& settings, const std::string& version, const std::string& notes);

// The installer a GET under /releases/ names, or the answer instead of it (a
// 404 for a name that is no plain file of the folder).
FileReply release_file(App& app, const RequestHead& head);

}  // namespace standin
