/*
 * Builds Settings from the built-in default JSON first, then the command-line flags, then a
 * --config file, and only then checks the test-mode host. apply_settings_json changes only the
 * keys its JSON contains, so each later source overrides earlier ones key by key. The config file
 * sets accounts, token lifetime, base URL and the pre-published update, none of which a flag sets.
 * Every error is a runtime_error whose message names the offending setting.
 */
#include "settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace standin {
namespace {

// The include expands to a string literal holding the default settings JSON.
const char* const kDefaultSettings =
#include "default_settings.inc"
    ;

using nlohmann::json;

// Returns the current account with only the given fields replaced, so a partial object keeps the
// other values. Each given field must be non-empty text.
DemoAccount read_account(const json& j, const char* key, DemoAccount current) {
  if (!j.contains(key)) return current;
  const json& a = j.at(key);
  if (!a.is_object()) throw std::runtime_error(std::string("settings: ") + key + " must be an object");
  for (auto [field, target] : {std::pair{"nickname", &current.nickname}, std::pair{"user_code", &current.user_code},
                               std::pair{"password", &current.password}}) {
    if (!a.contains(field)) continue;
    if (!a.at(field).is_string() || a.at(field).get<std::string>().empty())
      throw std::runtime_error(std::string("settings: ") + key + "." + field + " must be a non-empty text");
    *target = a.at(field).get<std::string>();
  }
  return current;
}

// Advances i past the value so the caller's loop does not read it again as a flag.
std::string flag_value(int argc, char** argv, int& i) {
  if (i + 1 >= argc) throw std::runtime_error(std::string("missing value after ") + argv[i]);
  return argv[++i];
}

std::string read_file(const std::string& path) {
  // Opened in binary mode so the text is read byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read settings file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string Settings::base_url() const {
  // public_base_url wins when set; its trailing slashes were removed on load, so appending
  // "/releases/" gives exactly one slash.
  if (!public_base_url.empty()) return public_base_url;
  return "http://" + host + ":" + std::to_string(port);
}

void apply_settings_json(Settings& s, const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("settings: not valid JSON: ") + e.what());
  }
  if (!j.is_object()) throw std::runtime_error("settings: the file must hold a JSON object");
  s.demo_user = read_account(j, "demo_user", s.demo_user);
  s.demo_admin = read_account(j, "demo_admin", s.demo_admin);
  if (j.contains("token_ttl_days")) {
    // The integer type is checked before reading, so 1.5, "7", 0 and negative values are all
    // refused.
    if (!j["token_ttl_days"].is_number_integer() || j["token_ttl_days"].get<int>() < 1)
      throw std::runtime_error("settings: token_ttl_days must be a whole number of at least 1");
    s.token_ttl_days = j["token_ttl_days"].get<int>();
  }
  // A null public_base_url leaves the earlier value in place; it does not clear it.
  if (j.contains("public_base_url") && !j["public_base_url"].is_null()) {
    if (!j["public_base_url"].is_string()) throw std::runtime_error("settings: public_base_url must be a text");
    s.public_base_url = j["public_base_url"].get<std::string>();
    while (!s.public_base_url.empty() && s.public_base_url.back() == '/') s.public_base_url.pop_back();
  }
  if (j.contains("publish_update")) {
    const json& u = j["publish_update"];
    // Here, unlike public_base_url, an explicit null clears an update set by an earlier source.
    if (u.is_null()) {
      s.publish_update.reset();
    } else if (u.is_object() && u.value("version", json()).is_string()) {
      // notes defaults to empty text when left out.
      s.publish_update = PrePublishedUpdate{u["version"].get<std::string>(), u.value("notes", std::string())};
    } else {
      throw std::runtime_error("settings: publish_update must be null or {\"version\", \"notes\"}");
    }
  }
}

void apply_default_settings(Settings& settings) { apply_settings_json(settings, kDefaultSettings); }

Settings parse_command_line(int argc, char** argv) {
  Settings s;
  apply_default_settings(s);
  std::string config_path;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--host") {
      s.host = flag_value(argc, argv, i);
    } else if (flag == "--port") {
      const std::string v = flag_value(argc, argv, i);
      try {
        size_t used = 0;
        s.port = std::stoi(v, &used);
        // used must cover the whole text, so "80x" is refused; stoi also throws on text without
        // digits, and every failure gets the same message.
        if (used != v.size() || s.port < 0 || s.port > 65535) throw std::invalid_argument(v);
      } catch (const std::exception&) {
        throw std::runtime_error("--port needs a number from 0 to 65535, got " + v);
      }
    } else if (flag == "--db") {
      s.db_path = flag_value(argc, argv, i);
    } else if (flag == "--config") {
      config_path = flag_value(argc, argv, i);
    } else if (flag == "--releases") {
      s.releases_dir = flag_value(argc, argv, i);
    } else if (flag == "--test-mode") {
      s.test_mode = true;
    } else if (flag == "--no-demo") {
      s.demo_data = false;
    } else {
      throw std::runtime_error("unknown flag " + flag);
    }
  }
  if (!config_path.empty()) apply_settings_json(s, read_file(config_path));
  // Runs after every source is applied and compares the host text only.
  if (s.test_mode && !is_loopback_host(s.host))
    throw std::runtime_error("--test-mode is only allowed on a loopback host");
  return s;
}

bool is_loopback_host(const std::string& host) {
  // The "127." prefix covers the whole 127.x.x.x block, but a bracketed "[::1]" or another
  // spelling of loopback is refused.
  return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

}  // namespace standin
