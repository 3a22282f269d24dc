// The shell with test hooks, for the native end-to-end tests only (never
// installed): every page's console goes to standard output, the script named
// by ORVANE_TEST_SCRIPT runs at document end in each window's top frame, and
// ORVANE_TEST_PAGE (an HTML file) replaces the embedded front end, so a test
// can drive the bridge from a page of its own; ORVANE_TEST_HTTP_SCOPE (a URL
// pattern) replaces the HTTP bridge's scope, so that its fetches may reach a
// loopback server of the test. The command `test_hold` is answered only when
// the process receives SIGUSR2, so a test can keep calls in flight.
#include <brotli/encode.h>
#include <glib-unix.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "context/http_scope.h"
#include "lib/command_dispatcher.h"
#include "lib/run.h"
#include "runtime/window.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void add_test_hooks(orvane::runtime::Window& window) {
  WebKitSettings* settings = webkit_web_view_get_settings(window.web_view());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  const char* path = std::getenv("ORVANE_TEST_SCRIPT");
  if (!path) return;
  WebKitUserScript* script = webkit_user_script_new(read_file(path).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(window.web_view()), script);
  webkit_user_script_unref(script);
}

// A one-page table: "/index.html" is the test page (and so every route).
orvane::context::EmbeddedAssets test_page_table(const char* path) {
  static std::string packed;
  static orvane::context::AssetEntry entry;
  const std::string page = read_file(path);
  size_t size = BrotliEncoderMaxCompressedSize(page.size()) + 16;
  packed.assign(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, page.size(),
                        reinterpret_cast<const uint8_t*>(page.data()), &size,
                        reinterpret_cast<uint8_t*>(packed.data()));
  packed.resize(size);
  entry = {"/index.html", 11, reinterpret_cast<const unsigned char*>(packed.data()), packed.size()};
  return orvane::context::EmbeddedAssets({&entry, 1});
}

// The calls of `test_hold` not yet answered (main thread).
std::vector<orvane::runtime::Responder>& held_calls() {
  static std::vector<orvane::runtime::Responder> held;
  return held;
}

bool hold_or_dispatch(orvane::runtime::App& app, orvane::runtime::Invocation& call) {
  if (call.command != "test_hold") return orvane::command_dispatcher(app, call);
  held_calls().push_back(call.responder);
  return true;
}

gboolean answer_held_calls(gpointer) {
  for (const auto& responder : held_calls()) responder.resolve("released");
  held_calls().clear();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  return orvane::run_with([](orvane::runtime::Builder& builder, orvane::context::Context& context) {
    builder.on_window_created(add_test_hooks);
    builder.invoke_handler(hold_or_dispatch);
    g_unix_signal_add(SIGUSR2, answer_held_calls, nullptr);
    if (const char* page = std::getenv("ORVANE_TEST_PAGE")) context.assets = test_page_table(page);
    if (const char* pattern = std::getenv("ORVANE_TEST_HTTP_SCOPE")) {
      // Every command of the bridge gets the one pattern; the first scope id is fetch's.
      static const orvane::context::HttpCommandScopes scopes(
          std::map<std::uint64_t, orvane::context::ScopeLists>{{1, {{pattern}, {}}}});
      context.http_scopes = &scopes;
    }
  });
}
