#include "runtime/ipc.h"

#include <jsc/jsc.h>

#include <optional>
#include <random>

#include "runtime/app.h"
#include "runtime/ipc_message.h"
#include "runtime/window.h"

namespace orvane::runtime::ipc {

namespace {

constexpr const char* kHandler = "orvane_ipc";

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

// The message as text; none when the page posted anything else. WebKit hands
// the value over already copied out of the page.
std::optional<std::string> message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  const std::optional<std::string> text = message_text(message);
  if (!text) {
    refuse(reply, kRefusedSender);
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(window.web_view());
  if (!uri || !window.app().is_app_url(uri)) {
    refuse(reply, "IPC call refused: the page is not served by the application");
    return TRUE;
  }
  Decoded decoded = decode_message(*text, window.ipc_key());
  if (!decoded.call) {
    refuse(reply, decoded.refusal);
    return TRUE;
  }
  DecodedCall& call = *decoded.call;
  window.app().dispatch(Invocation{std::move(call.command), std::move(call.args), std::move(call.bytes),
                                   window.label(), window.label(), true, make_responder(window, reply), {}});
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
  // Every built-in the bridge uses is taken here, before any page script runs:
  // a page that later replaces one (JSON.stringify, Function.prototype.call,
  // the handler's postMessage, ...) never sees the key or a message.
  const uncurry = Function.prototype.call.bind.bind(Function.prototype.call);
  const post = uncurry(channel.postMessage);
  const then = uncurry(Promise.prototype.then);
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const apply = uncurry(Function.prototype.apply);
  const subarray = uncurry(Object.getPrototypeOf(Uint8Array.prototype).subarray);
  const reportError = uncurry(console.error);
  const { stringify, parse } = JSON;
  const { freeze, defineProperty } = Object;
  const { fromCharCode } = String;
  const reject = Promise.reject.bind(Promise);
  const toText = String;
  const encode = btoa;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const Buffer = ArrayBuffer;
  const consoleObject = console;
  const key = )JS" + dump(key) + R"JS(;
  let sink = null;
  const base64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += apply(fromCharCode, null, subarray(bytes, i, i + 0x8000));
    return encode(text);
  };
  const ipc = freeze({
    windowLabel: )JS" + dump(window_label) + R"JS(,
    webviewLabel: )JS" + dump(webview_label) + R"JS(,
    invoke(cmd, args) {
      // The key travels only as the prefix of the posted text, never inside an object.
      const message = { __proto__: null, cmd: toText(cmd) };
      let text;
      try {
        if (args instanceof Buffer) message.bytes = base64(new Bytes(args));
        else if (isView(args)) message.bytes = base64(new Bytes(args.buffer, args.byteOffset, args.byteLength));
        else message.args = args === undefined ? {} : args;
        text = stringify(message);
      } catch (err) { return reject(toText(err)); }
      if (typeof text !== 'string') return reject('the arguments cannot be sent as JSON');
      return then(post(channel, key + text),
        (answer) => {
          const reply = parse(answer);
          if (hasOwn(reply, 'error')) throw reply.error;
          return reply.ok;
        },
        (err) => { throw toText((err && err.message) || err); });
    },
    setEventSink(next) { sink = typeof next === 'function' ? next : null; },
    // The payload comes as JSON text: parsed as data, a key such as "__proto__"
    // stays an ordinary member.
    __deliver(event, payloadJson) {
      if (!sink) return;
      try { sink(event, parse(payloadJson)); } catch (err) { reportError(consoleObject, err); }
    },
  });
  defineProperty(window, '__ORVANE_IPC__', { value: ipc, enumerable: false, configurable: false, writable: false });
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
