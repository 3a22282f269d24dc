#include "lib/plugins.h"

namespace orvane {

runtime::Plugin http_plugin() { return {"http", nullptr, nullptr}; }

runtime::Plugin empty_plugin(const char* name) {
  return {name, [](runtime::App&) { return true; }, nullptr};
}

}  // namespace orvane
