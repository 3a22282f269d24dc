#pragma once
// The application context: everything fixed at build time that the shell is
// built from (identity, the declared window, build and bundle settings,
// package information, the embedded front-end files).
#include <optional>
#include <string>
#include <vector>

#include "context/assets.h"
#include "context/capability.h"
#include "context/http_scope.h"
#include "runtime/window_config.h"

namespace orvane::context {

struct BuildConfig {
  std::string dev_url;        // kept as data; pages always come from the embedded files
  std::string frontend_dist;  // where the build takes the embedded files from
};

struct SecurityConfig {
  std::optional<std::string> csp;      // none: no policy header, HTML unchanged
  std::optional<std::string> dev_csp;  // none
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<runtime::WindowConfig> windows;
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  SecurityConfig security;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

// Build-time settings shared with the front end (config/build.json).
struct BuildSettings {
  std::string app_origin;  // "orvane://localhost"
  std::string api_base;    // the REST service's base address
};

struct Context {
  AppConfig config;
  PackageInfo package;
  BuildSettings settings;
  EmbeddedAssets assets;
  const Capability* capability;          // which plugin commands each window may call
  const HttpCommandScopes* http_scopes;  // the HTTP bridge's URL scope, by scope id
};

BuildSettings build_settings();

// Assembles the context; pure (no file, network or global state), callable on
// any thread. Throws only if one of the fixed values failed to parse.
Context generate_context(EmbeddedAssets assets);

}  // namespace orvane::context
