// The shell with test hooks, for the native end-to-end tests only (never
// installed): every page's console goes to standard output, and the script
// named by ORVANE_TEST_SCRIPT runs at document end in each window's top frame.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/run.h"
#include "runtime/window.h"

namespace {

void add_test_hooks(orvane::runtime::Window& window) {
  WebKitSettings* settings = webkit_web_view_get_settings(window.web_view());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  const char* path = std::getenv("ORVANE_TEST_SCRIPT");
  if (!path) return;
  std::ifstream in(path, std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(window.web_view()), script);
  webkit_user_script_unref(script);
}

}  // namespace

int main() {
  return orvane::run_with([](orvane::runtime::Builder& builder) { builder.on_window_created(add_test_hooks); });
}
