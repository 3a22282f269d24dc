#include "runtime/ipc.h"

#include <jsc/jsc.h>

#include <random>
#include <string_view>

#include "runtime/app.h"
#include "runtime/window.h"

namespace orvane::runtime::ipc {

namespace {

constexpr const char* kHandler = "orvane_ipc";

// Copying and printing a JSON value recurse once per level: arguments nested
// deeper than this are refused, so no message can exhaust the main thread's stack.
constexpr int kMaxNesting = 128;

// What kept a message from being read as a whole.
struct ParseTrouble {
  bool too_deep = false;        // levels below kMaxNesting were dropped
  bool lone_surrogate = false;  // a text held half of a UTF-16 surrogate pair
};

// The message's JSON (discarded when it is no JSON); levels below kMaxNesting
// are dropped while parsing.
json parse_message(const char* text, ParseTrouble& trouble) {
  try {
    return json::parse(text, [&trouble](int depth, json::parse_event_t event, json&) {
      const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
      if (opens && depth > kMaxNesting) trouble.too_deep = true;
      return !(opens && depth > kMaxNesting);
    });
  } catch (const json::parse_error& error) {
    // JSON.stringify writes a lone surrogate as a "\ud800"-style escape, which
    // is no Unicode text; everything else the page's bridge sends parses.
    trouble.lone_surrogate = std::string_view(error.what()).find("surrogate") != std::string_view::npos;
    return json(json::value_t::discarded);
  }
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Answers are built in a JavaScript context of our own (main thread only);
// WebKit serialises the value for the page.
void return_text(WebKitScriptMessageReply* reply, const std::string& text) {
  static JSCContext* answers = jsc_context_new();
  JSCValue* value = jsc_value_new_string(answers, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// What a reply needs on the main thread; released there too.
struct PendingReply {
  PendingReply(Window& window, WebKitScriptMessageReply* message_reply)
      : app(&window.app()),
        label(window.label()),
        window_id(window.id()),
        reply(webkit_script_message_reply_ref(message_reply)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  App* app;
  std::string label;
  std::uint64_t window_id;
  WebKitScriptMessageReply* reply;
};

void send_answer(const PendingReply& pending, const Answer& answer) {
  const Window* window = pending.app->window(pending.label);
  if (!window || window->id() != pending.window_id) return;  // the web view is gone: drop it
  return_text(pending.reply, encode_answer(answer));
}

Responder make_responder(Window& window, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(window, reply);
  return Responder([pending](Answer answer) mutable {
    // Runs once, on any thread; the answer and the last reference go to the main thread.
    App::on_main([owned = std::move(pending), answer = std::move(answer)] { send_answer(*owned, answer); });
  });
}

void refuse(WebKitScriptMessageReply* reply, const std::string& text) {
  return_text(reply, encode_answer({false, nullptr, text}));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  json request;
  ParseTrouble trouble;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    request = parse_message(text, trouble);
    g_free(text);
  }
  if (trouble.lone_surrogate) {
    refuse(reply, "IPC call refused: a text in the arguments holds a lone UTF-16 surrogate, which is not valid Unicode");
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(window.web_view());
  const auto key = request.is_object() ? request.find("key") : request.end();
  if (key == request.end() || !key->is_string() || key->get<std::string>() != window.ipc_key()) {
    refuse(reply, "IPC call refused: it did not come from the top frame of the application's page");
    return TRUE;
  }
  if (!uri || !window.app().is_app_url(uri)) {
    refuse(reply, "IPC call refused: the page is not served by the application");
    return TRUE;
  }
  if (trouble.too_deep) {
    refuse(reply, "IPC call refused: the arguments nest deeper than " + std::to_string(kMaxNesting) + " levels");
    return TRUE;
  }
  if (!request.contains("cmd") || !request["cmd"].is_string()) {
    refuse(reply, "IPC call refused: no command name");
    return TRUE;
  }

  Invocation call{request["cmd"].get<std::string>(), request.value("args", json::object()), std::nullopt,
                  window.label(), window.label(), true, make_responder(window, reply), {}};
  if (auto bytes = request.find("bytes"); bytes != request.end() && bytes->is_string()) {
    gsize length = 0;
    guchar* decoded = g_base64_decode(bytes->get<std::string>().c_str(), &length);
    call.bytes = std::string(reinterpret_cast<char*>(decoded), length);
    g_free(decoded);
  }
  window.app().dispatch(std::move(call));
  return TRUE;
}

}  // namespace

std::string random_key() {
  std::random_device device;
  std::string key;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = device();
    for (int shift = 0; shift < 32; shift += 4) key += kHex[(word >> shift) & 0xf];
  }
  return key;
}

std::string encode_answer(const Answer& answer) {
  return answer.ok ? dump(json{{"ok", answer.value}}) : dump(json{{"error", answer.error}});
}

std::string bridge_script(const std::string& window_label, const std::string& webview_label, const std::string& key,
                          const std::string& origin) {
  return R"JS((() => {
  if (window.top !== window || window.location.origin !== )JS" + dump(origin) + R"JS( || window.__ORVANE_IPC__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" + kHandler + R"JS(;
  if (!channel) return;
  const key = )JS" + dump(key) + R"JS(;
  let sink = null;
  const base64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const ipc = Object.freeze({
    windowLabel: )JS" + dump(window_label) + R"JS(,
    webviewLabel: )JS" + dump(webview_label) + R"JS(,
    invoke(cmd, args) {
      const message = { key, cmd: String(cmd) };
      if (args instanceof ArrayBuffer) message.bytes = base64(new Uint8Array(args));
      else if (ArrayBuffer.isView(args)) message.bytes = base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      else message.args = args === undefined ? {} : args;
      let text;
      try { text = JSON.stringify(message); } catch (err) { return Promise.reject(String(err)); }
      return channel.postMessage(text).then(
        (answer) => {
          const reply = JSON.parse(answer);
          if ('error' in reply) throw reply.error;
          return reply.ok;
        },
        (err) => { throw String((err && err.message) || err); });
    },
    setEventSink(next) { sink = typeof next === 'function' ? next : null; },
    // The payload comes as JSON text: parsed as data, a key such as "__proto__"
    // stays an ordinary member.
    __deliver(event, payloadJson) {
      if (!sink) return;
      try { sink(event, JSON.parse(payloadJson)); } catch (err) { console.error(err); }
    },
  });
  Object.defineProperty(window, '__ORVANE_IPC__', { value: ipc, enumerable: false, configurable: false, writable: false });
})();
)JS";
}

void attach(Window& window) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(window.web_view());
  const std::string origin = window.app().context().settings.app_origin;
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const std::string source = bridge_script(window.label(), window.label(), window.ipc_key(), origin);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                   G_CALLBACK(on_message), &window);
}

void detach(Window& window) {
  if (WebKitWebView* view = window.web_view()) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view), &window);
  }
}

void deliver_event(Window& window, const std::string& event, const json& payload) {
  const std::string script = "window.__ORVANE_IPC__ && window.__ORVANE_IPC__.__deliver(" + dump(event) + ", " +
                             dump(json(dump(payload))) + ");";
  webkit_web_view_evaluate_javascript(window.web_view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace orvane::runtime::ipc
