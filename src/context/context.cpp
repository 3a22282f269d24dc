/*
 * Assembles the application's fixed context: its config with one window, package data, build
 * settings from compile-time macros, the embedded assets and pointers to the shared permission and
 * URL-scope objects.
 */
#include "context/context.h"

#include <stdexcept>

namespace orvane::context {

namespace {

SemVer parse_version(const std::string& text) {
  SemVer v;
  char tail = 0;
  // The trailing %c catches text after the third number: "1.2.3" fills three fields, while
  // "1.2.3-x" fills four and "1.2" fills two, and both of those throw.
  if (std::sscanf(text.c_str(), "%u.%u.%u%c", &v.major, &v.minor, &v.patch, &tail) != 3) {
    throw std::invalid_argument("invalid version: " + text);
  }
  return v;
}

runtime::WindowConfig main_window() {
  runtime::WindowConfig w;
  // "main" is one of the labels the capability grants, so this window's local pages may call the
  // granted plugin commands.
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = "Kelvra Orvane";
  w.width = 800;
  w.height = 600;
  w.transparent = true;
  w.decorations = false;
  w.shadow = false;
  w.no_redirection_bitmap = true;
  return w;
}

}  // namespace

// Both values come from macros defined when the program is built.
BuildSettings build_settings() { return {ORVANE_APP_ORIGIN, ORVANE_API_BASE}; }

Context generate_context(EmbeddedAssets assets) {
  AppConfig config;
  config.product_name = "Orvane";
  config.version = "0.1.4";
  config.identifier = "com.novaquill.orvane";
  config.windows = {main_window()};
  config.build = {"http://localhost:5180/", "../dist"};
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};

  // The version is parsed here, so a malformed string throws before any window exists.
  PackageInfo package;
  package.name = "Orvane";
  package.version = parse_version("0.1.4");
  package.authors = "you";
  package.description = "The Kelvra Orvane desktop client";
  package.crate_name = "app";

  // The permission tables and the URL scope are resolved here, once, before any
  // window exists; they are read-only afterwards.
  return Context{
      std::move(config), package, build_settings(), assets, &Capability::instance(), &HttpCommandScopes::application()};
}

}  // namespace orvane::context
