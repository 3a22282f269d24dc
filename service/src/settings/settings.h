#pragma once
// Service settings: command-line flags plus the small JSON settings file
// (demo accounts, token lifetime, the address installer links point at).
#include <optional>
#include <string>

namespace standin {

struct DemoAccount {
  std::string nickname;
  std::string user_code;
  std::string password;
};

struct PrePublishedUpdate {
  std::string version;
  std::string notes;
};

struct Settings {
  std::string host = "127.0.0.1";
  int port = 8765;  // 0 picks a free port (printed on start)
  std::string db_path = "standin.sqlite3";
  std::string releases_dir;  // empty: /releases/ serves nothing
  bool test_mode = false;
  bool demo_data = true;  // --no-demo turns the demo records off (accounts stay)

  DemoAccount demo_user;
  DemoAccount demo_admin;
  int token_ttl_days = 30;
  std::string public_base_url;  // empty: http://<host>:<port>
  std::optional<PrePublishedUpdate> publish_update;

  std::string base_url() const;
};

// Reads the settings file text over the built-in defaults (the committed
// settings.example.json); throws std::runtime_error with a readable message.
void apply_settings_json(Settings& settings, const std::string& json_text);
void apply_default_settings(Settings& settings);

// Parses the command line; throws std::runtime_error on a bad flag.
Settings parse_command_line(int argc, char** argv);

bool is_loopback_host(const std::string& host);

}  // namespace standin
