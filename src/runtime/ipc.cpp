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
// The script world of the bridge: the page's scripts run in another one and
// share only the document with it.
constexpr const char* kWorld = "orvane-bridge";
// The document events between the page's door and the bridge.
constexpr const char* kCallEvent = "orvane-ipc-call";
constexpr const char* kAnswerEvent = "orvane-ipc-answer";

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every answer travels as the reply's message text, which the bridge script
// hands on as the answer. A reply value would have to be a JavaScript value of
// the JavaScript context WebKit keeps for script messages: WebKit reads the
// value through that context, and it replaces the context after ten idle
// seconds, so a value made in any other context (or in the one a call came
// with, answered later) is read across two JavaScript heaps and corrupts them.
void return_text(WebKitScriptMessageReply* reply, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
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

std::string door_script(const std::string& window_label, const std::string& webview_label,
                        const std::string& origin) {
  return R"JS((() => {
  if (window.top !== window || window.location.origin !== )JS" + dump(origin) + R"JS( || window.__ORVANE_IPC__) return;
  // Every built-in the door uses is taken here, before any page script runs,
  // so a page that later replaces one (JSON.stringify, Function.prototype.call,
  // dispatchEvent, ...) does not break its calls.
  const uncurry = Function.prototype.call.bind.bind(Function.prototype.call);
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const apply = uncurry(Function.prototype.apply);
  const subarray = uncurry(Object.getPrototypeOf(Uint8Array.prototype).subarray);
  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const addListener = uncurry(EventTarget.prototype.addEventListener);
  const detailOf = uncurry(Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const reportError = uncurry(console.error);
  const { stringify, parse } = JSON;
  const { freeze, defineProperty } = Object;
  const { fromCharCode } = String;
  const reject = Promise.reject.bind(Promise);
  const PromiseOf = Promise;
  const Event = CustomEvent;
  const toText = String;
  const encode = btoa;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const Buffer = ArrayBuffer;
  const consoleObject = console;
  const root = document;
  const waiting = { __proto__: null };
  let lastId = 0;
  let sink = null;
  const base64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += apply(fromCharCode, null, subarray(bytes, i, i + 0x8000));
    return encode(text);
  };
  // Answers come back as "<id> <answer JSON>" from the bridge.
  addListener(root, )JS" + dump(kAnswerEvent) + R"JS(, (event) => {
    const detail = detailOf(event);
    if (typeof detail !== 'string') return;
    const space = indexOf(detail, ' ');
    const id = slice(detail, 0, space);
    const settle = waiting[id];
    if (!settle) return;
    delete waiting[id];
    settle(slice(detail, space + 1));
  });
  const ipc = freeze({
    windowLabel: )JS" + dump(window_label) + R"JS(,
    webviewLabel: )JS" + dump(webview_label) + R"JS(,
    invoke(cmd, args) {
      const message = { __proto__: null, cmd: toText(cmd) };
      let text;
      try {
        if (args instanceof Buffer) message.bytes = base64(new Bytes(args));
        else if (isView(args)) message.bytes = base64(new Bytes(args.buffer, args.byteOffset, args.byteLength));
        else message.args = args === undefined ? {} : args;
        text = stringify(message);
      } catch (err) { return reject(toText(err)); }
      if (typeof text !== 'string') return reject('the arguments cannot be sent as JSON');
      return new PromiseOf((resolve, fail) => {
        lastId += 1;
        const id = toText(lastId);
        waiting[id] = (answer) => {
          let reply;
          try { reply = parse(answer); } catch (err) { fail(toText(err)); return; }
          if (hasOwn(reply, 'error')) fail(reply.error); else resolve(reply.ok);
        };
        // The bridge takes the call by cancelling the event; nothing took it
        // when the bridge is not there.
        const call = new Event()JS" + dump(kCallEvent) + R"JS(, { detail: id + ' ' + text, cancelable: true });
        if (dispatch(root, call)) {
          delete waiting[id];
          fail('IPC call refused: the shell bridge is not available on this page');
        }
      });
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

std::string bridge_script(const std::string& key, const std::string& origin) {
  return R"JS((() => {
  if (window.top !== window || window.location.origin !== )JS" + dump(origin) + R"JS() return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" + kHandler + R"JS(;
  if (!channel) return;
  const key = )JS" + dump(key) + R"JS(;
  // Only texts are taken: the handler never sees an object a page made.
  document.addEventListener()JS" + dump(kCallEvent) + R"JS(, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const space = detail.indexOf(' ');
    if (space < 0) return;
    event.preventDefault();
    const id = detail.slice(0, space);
    const answer = (text) => {
      document.dispatchEvent(new CustomEvent()JS" + dump(kAnswerEvent) + R"JS(, { detail: id + ' ' + text }));
    };
    // A text this long is refused here as the shell would refuse it (each
    // character is at least one byte), without copying it across.
    if (detail.length - space - 1 > )JS" + std::to_string(kMaxMessageBytes) + R"JS() {
      answer(JSON.stringify({ error: )JS" + dump(too_large_refusal()) + R"JS( }));
      return;
    }
    // The shell answers through the rejection's message (an answer text
    // always starts with "{"); anything else is WebKit's own.
    const unanswered = () => answer(JSON.stringify({ error: 'IPC call refused: the shell ended it without an answer' }));
    channel.postMessage(key + detail.slice(space + 1)).then(unanswered, (err) => {
      const text = String((err && err.message) || err);
      answer(text[0] === '{' ? text : JSON.stringify({ error: text }));
    });
  });
})();
)JS";
}

namespace {

// A script for the top frame of the application's pages, at document start,
// in the named script world (none: the page's own).
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world,
                const std::string& origin) {
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, allow, nullptr)
            : webkit_user_script_new(source.c_str(), frames, time, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

void attach(Window& window) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(window.web_view());
  const std::string origin = window.app().context().settings.app_origin;
  add_script(content, door_script(window.label(), window.label(), origin), nullptr, origin);
  add_script(content, bridge_script(window.ipc_key(), origin), kWorld, origin);
  // The handler exists only in the bridge's own script world: page and frame
  // scripts cannot post to it at all.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kWorld);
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
